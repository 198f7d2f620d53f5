#pragma once
#include <string>

#include "engine/core/time.h"

namespace tf {

// The player's progress counters, each under its own key of the preference store.
class PlayerDataStorage {
 public:
  static constexpr const char* kCurrentMaxLevelKey = "CurrentMaxLevelKey";
  static constexpr const char* kFirstStartGameKey = "FirstStartGameKey";
  static constexpr const char* kFirstLoginKey = "FirstLogin";
  static constexpr const char* kUserTypeKey = "UserTypeKey";
  static constexpr const char* kLevelStarKey = "LevelStarKey";

  static int GetCurrentMaxLevel();
  static void SetCurrentMaxLevel(int level);
  // Written with the current time on the first read, so it marks the first start.
  static int GetFirstStartGameTimestamp();
  static bool IsFirstLogin();
  static void SetFirstLogin();
  static int GetUserType();
  static int GetLevelStars(int level);
  // Stars never go down.
  static void SetLevelStars(int level, int stars);
  static std::string LevelStarKey(int level);
};

// The balances and the lives refill clock.
class SimulaterDataStorage {
 public:
  static constexpr const char* kCoinCountKey = "CoinCountKey";
  static constexpr const char* kDiamondCountKey = "DiamondCountKey";
  static constexpr const char* kCatCoinCountKey = "CatCoinCountKey";
  static constexpr const char* kHealthCountKey = "HealthCountKey";
  static constexpr const char* kHealthRefreshTimeKey = "HealthRefreshTimeKey";

  static int GetCoinCount();
  static void SetCoinCount(int v);
  static int GetDiamondCount();
  static void SetGemCount(int v);
  static int CatCoinCount();
  static void SetCatCoinCount(int v);
  static int GetHealthCount();
  static void SetHealthCount(int v);
  // Local date-time of the last refill step; an absent or unreadable value becomes "now" (stored).
  static eng::LocalDateTime LastHealthRefreshTime();
  static void SetLastHealthRefreshTime(const eng::LocalDateTime& time);
};

}  // namespace tf
