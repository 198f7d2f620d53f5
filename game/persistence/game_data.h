#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/shared_enums.h"

namespace tf {

// One stored quest of the quest list.
struct Quest {
  int ID = 0;
  RewardType rewardType = RewardType::Coin;
  QuestType questType = QuestType::PassLevel;
  QuestStatus status = QuestStatus::Pendding;
  int rewardCount = 0;
  int targetCount = 0;
  int finishedCount = 0;
  std::string description;
  std::string date;
  bool operator==(const Quest&) const = default;
};

// The player's stock of one booster.
struct BoosterData {
  BoostType type = BoostType::None;
  int count = 0;
  bool operator==(const BoosterData&) const = default;
};

// The level-progress record kept in "gamesave.dat".
struct GameData {
  int currentLevelIndex = 1;
  int highestLevelIndex = 1;
  int currentTaskIndex = 0;
  int coin = 0;  // unused: balances live in the preference store
  int life = 0;  // unused
  bool disableShowNumberHit = false;
  bool disableMusic = false;
  bool disableSound = false;
  bool disableVibrate = false;
  std::vector<Quest> quests;
  std::vector<BoosterData> boosterData;
  int themeIndex = 1;
  int themeBGIndex = 1;
  bool selectedTheme = false;
  int lastIntertialLevel = 0;
  int64_t lastIntertialTime = 0;  // local ticks (100 ns since 0001-01-01)
  int64_t lastRewardedTime = 0;
  // 1 = Mahjong, 2 = Ravelle. It follows the tile theme, so a new game (theme 1) plays the
  // Mahjong rules; a save without it takes its theme's.
  int gameMode = 1;

  // Tile theme 1 plays the Mahjong rules (1); every other theme the Ravelle rules (2).
  static int GameModeForTheme(int theme) { return theme == 1 ? 1 : 2; }

  // A new game: the advert times start now.
  static GameData New();
  bool operator==(const GameData&) const = default;
};

// JSON in the file's field order. Reading is strict about types (a wrong type throws) and
// lenient about absence (a missing field keeps its default).
void to_json(nlohmann::ordered_json& j, const Quest& q);
void to_json(nlohmann::ordered_json& j, const BoosterData& b);
void to_json(nlohmann::ordered_json& j, const GameData& g);
void from_json(const nlohmann::json& j, Quest& q);
void from_json(const nlohmann::json& j, BoosterData& b);
void from_json(const nlohmann::json& j, GameData& g);

}  // namespace tf
