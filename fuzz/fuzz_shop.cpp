// The shop page's configuration: any bytes give a list of entries (broken ones left out), and
// every entry kept is one the page can show and pay out.
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_common.h"
#include "game/shop/shop_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tf::fuzz::QuietLog();
  // Read as the game reads a configuration asset: comments allowed, no exceptions.
  auto json = nlohmann::json::parse(std::string((const char*)data, size), nullptr, false, true);
  if (json.is_discarded()) return 0;
  tf::ShopConfig c = tf::ShopConfig::Read(json, "fuzz.json");
  for (const tf::ShopEntry& e : c.entries) {
    if (e.kind == "advert" && e.rewards.empty()) std::abort();  // an advert that gives nothing
    for (const tf::Reward& r : e.rewards) {
      if (r.count <= 0) std::abort();
      if ((int)r.type < (int)tf::RewardType::Coin || (int)r.type > (int)tf::RewardType::CatCoin) std::abort();
    }
  }
  for (const tf::ShopEntry& e : c.Adverts())
    if (e.kind != "advert") std::abort();
  return 0;
}
