#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tf {

// Stored as their numbers in the save file, so the values are fixed.
enum class BoostType : int {
  None = 0, Hammer = 1, MissileH = 2, MissileV = 3, MissileHH = 4, MissileHV = 5, MissileVV = 6,
  Bomb = 7, BombMissileH = 9, BombMissileV = 10, BigBomb = 14, MagicBall = 16,
};
enum class RewardType : int {
  Coin = 0, Life = 1, Booster_Bomb = 2, Booster_MissileH = 3, Booster_MissileV = 4, Booster_Hammer = 5, CatCoin = 6,
};
enum class QuestType : int { PassLevel = 0, CollectStar = 1, UseBooster = 2 };
enum class QuestStatus : int { Pendding = 0, Finished = 1, Claimed = 2 };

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
  int gameMode = 2;  // 1 = Mahjong, 2 = Ravelle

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
