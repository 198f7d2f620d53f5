/*
 * Reads the shop page's entries from JSON into ShopConfig. Load fetches the asset and passes it to
 * Read, which checks one entry at a time and turns any failure into a log line, so one bad entry
 * does not cost the others. Adverts then filters the result by kind.
 */
#include "game/shop/shop_config.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/core/json_int.h"
#include "game/toolkit/resources/resources_manager.h"

namespace tf {

namespace {

// A reward type by number (as the other configuration assets store it) or by name.
bool ReadRewardType(const nlohmann::json& j, RewardType& out) {
  // Walks the enum from Coin to CatCoin, so a type outside that range is rejected until these
  // bounds are widened.
  for (int i = (int)RewardType::Coin; i <= (int)RewardType::CatCoin; ++i) {
    auto t = (RewardType)i;
    if ((j.is_number_integer() && j.get<int>() == i) || (j.is_string() && j.get<std::string>() == RewardTypeName(t))) {
      out = t;
      return true;
    }
  }
  return false;
}

// A count or rate: a whole number that fits, never a wrapped or truncated one.
int WholeNumber(const nlohmann::json& j, const char* what) {
  if (std::optional<int> v = JsonInt(j)) return *v;
  throw std::runtime_error(std::string(what) + " must be a whole number in range, not " + j.dump());
}

}  // namespace

ShopConfig ShopConfig::Load() {
  auto json = ResourcesManager::LoadConfig(kPath);
  if (!json) {
    eng::Log::Error(std::string(kPath) + " is missing; the shop page has no entries");
    return {};
  }
  return Read(*json, kPath);
}

ShopConfig ShopConfig::Read(const nlohmann::json& json, const std::string& source) {
  ShopConfig c;
  // The object test comes first, so a root that is a list or a number ends in the log message
  // below and not in an exception.
  const nlohmann::json* list = json.is_object() && json.contains("entries") ? &json.at("entries") : nullptr;
  if (!list || !list->is_array()) {
    eng::Log::Error(source + ": \"entries\" must be a list; the shop page has no entries");
    return c;
  }
  int index = 0;
  for (const auto& e : *list) {
    // Counts from 0 and advances before parsing, so broken entries keep their place: if the second
    // of three fails, the log says entry 1.
    const std::string where = source + " entry " + std::to_string(index++);
    try {
      ShopEntry s;
      // The kind is required and throws when absent, while the fields read with value() fall back
      // to a default. A field that is present with the wrong type still throws.
      s.kind = e.at("kind").get<std::string>();
      s.title = e.value("title", std::string());
      s.picture = e.value("picture", std::string());
      s.discount = e.value("discount", false);
      if (auto it = e.find("discountRate"); it != e.end()) s.discountRate = WholeNumber(*it, "discountRate");
      s.timeLimited = e.value("timeLimited", false);
      for (const auto& r : e.value("rewards", nlohmann::json::array())) {
        Reward reward;
        if (!ReadRewardType(r.at("type"), reward.type)) throw std::runtime_error("unknown reward type " + r.at("type").dump());
        reward.count = WholeNumber(r.at("count"), "a reward count");
        if (reward.count <= 0) throw std::runtime_error("a reward count must be above 0");
        s.rewards.push_back(reward);
      }
      if (s.kind == "advert" && s.rewards.empty()) throw std::runtime_error("an advert entry needs a reward");
      // The entry is added only after every check has passed, so a half-read one never reaches the
      // list.
      c.entries.push_back(std::move(s));
    } catch (const std::exception& ex) {
      eng::Log::Error(where + " is left out: " + ex.what());
    }
  }
  return c;
}

std::vector<ShopEntry> ShopConfig::Adverts() const {
  std::vector<ShopEntry> out;
  for (const auto& e : entries)
    if (e.kind == "advert") out.push_back(e);
  return out;
}

}  // namespace tf
