#pragma once
#include "game/core/event_manager.h"

// Events that the meta-game (rewards, quests) and the interface both emit or handle.
namespace tf::events {
inline constexpr const char* kAddShopItem = "add-shop-item";
inline constexpr const char* kUseBooster = "use-booster";
}  // namespace tf::events
