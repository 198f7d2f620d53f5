#pragma once
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/meta/reward.h"

namespace tf {

// One entry of the home screen's shop page.
struct ShopEntry {
  std::string kind;     // "advert": a bundle of rewards for watching a rewarded advert
  std::string title;    // localization tag
  std::string picture;  // the description picture's resource path
  bool discount = false;
  int discountRate = 0;  // percent, shown as "-%{0}"
  bool timeLimited = false;
  std::vector<Reward> rewards;
};

// The shop page's entries, from the configuration asset "Configs/ShopConfig". A broken file
// or entry is logged and left out; the rest still loads.
struct ShopConfig {
  static constexpr const char* kPath = "Configs/ShopConfig";
  std::vector<ShopEntry> entries;
  static ShopConfig Load();
  // The entries of an asset's JSON; what is broken is logged under `source` and left out.
  static ShopConfig Read(const nlohmann::json& json, const std::string& source);
  // Only the advert entries, in configuration order.
  std::vector<ShopEntry> Adverts() const;
};

}  // namespace tf
