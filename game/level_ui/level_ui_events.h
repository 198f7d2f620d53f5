#pragma once
#include "game/core/event_manager.h"

// Events of the level's interface and the home screen: menus, shop and task buttons.
namespace tf::events {
inline constexpr const char* kSettingMenu = "setting-menu";
inline constexpr const char* kShowThemeDialog = "show-theme-dialog";
inline constexpr const char* kBuyBooster = "buy-booster";
inline constexpr const char* kBuyHealth = "buy-health";
inline constexpr const char* kDoTask = "do-task";
inline constexpr const char* kPlayGame = "play-game";
// Also emitted and handled by the meta-game (rewards, quests).
inline constexpr const char* kAddShopItem = "add-shop-item";
inline constexpr const char* kUseBooster = "use-booster";
}  // namespace tf::events
