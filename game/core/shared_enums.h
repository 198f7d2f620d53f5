#pragma once

// The enumerations several game libraries share: the board's boosts, the rewards and the quests.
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

}  // namespace tf
