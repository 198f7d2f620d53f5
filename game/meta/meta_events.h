#pragma once
// The events that the meta-game (rewards, quests) and the level's interface both emit or
// handle are named with the interface's ("add-shop-item", "use-booster").
#include "game/level_ui/level_ui_events.h"
