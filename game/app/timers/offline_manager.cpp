/*
 * Counts the times the game goes away and measures how long the last absence was. Waking is
 * treated as a return, so the time spent closed is measured at start-up; afterwards a pause or a
 * quit goes to Leave and a resume goes to Return.
 */
#include "game/app/timers/offline_manager.h"

#include "game/core/ldebug.h"
#include "game/app/timers/time_item.h"

namespace tf {

OfflineManagerModel::OfflineManagerModel()
    : OfflineTime("OfflineManager_OfflineTime", 0), LastOffLineTimeStamp("OfflineManager_LastOffLineTimeStamp", TimeItem::Now()) {}

void OfflineManager::HandleWake() {
  model_ = std::make_unique<OfflineManagerModel>();
  Return();
}

void OfflineManager::OnApplicationPause(bool paused) {
  if (!model_) return;
  if (paused)
    Leave();
  else
    Return();
}

void OfflineManager::HandleApplicationQuit() {
  if (model_) Leave();
}

void OfflineManager::Leave() {
  // A pause and then a quit are one time away, counted from the pause.
  if (away_) return;
  away_ = true;
  model_->OfflineTime.SetValue(model_->OfflineTime.Value() + 1);
  model_->LastOffLineTimeStamp.SetValue(TimeItem::Now());
  LDebug::Log("OfflineManager", "OfflineManager: Add off line.");
}

void OfflineManager::Return() {
  away_ = false;
  int now = TimeItem::Now();
  model_->LastBackTimeStamp = now;
  // Widened to 64 bits so the subtraction cannot overflow. A leave at 1000 and a return at 1060
  // give 60.
  model_->LastOffLineDuration = (int)((long long)now - model_->LastOffLineTimeStamp.Value());
  LDebug::Log("OfflineManager", "OfflineManager: back offline duration " + std::to_string(model_->LastOffLineDuration));
}

}  // namespace tf
