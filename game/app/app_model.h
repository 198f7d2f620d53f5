#pragma once
#include "engine/core/event.h"

namespace tf {

// Application-wide progress values.
class AppModel {
 public:
  AppModel();

  int CurrentMaxLevel() const { return currentMaxLevel_; }
  // Only ever rises: a higher value is stored at once, then announced.
  void SetCurrentMaxLevel(int level);

  int FirstStartGameTimestamp = 0;
  int DailyPassStage = 0;
  eng::Event<int> OnCurrentMaxLevelChanged;
  eng::Event<int> OnHeadIconChanged;

 private:
  int currentMaxLevel_ = 0;
};

// Switches that remote configuration may change.
struct AppRemoteConfig {
  bool IsGameContinueEnable = true;
};

}  // namespace tf
