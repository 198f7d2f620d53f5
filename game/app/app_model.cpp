/*
 * Restores the maximum level and first start time from the player store; afterwards an equal or
 * lower level is ignored, so nothing is stored or announced.
 */
#include "game/app/app_model.h"

#include "game/persistence/player_data_storage.h"

namespace tf {

AppModel::AppModel() {
  SetCurrentMaxLevel(PlayerDataStorage::GetCurrentMaxLevel());
  FirstStartGameTimestamp = PlayerDataStorage::GetFirstStartGameTimestamp();
}

void AppModel::SetCurrentMaxLevel(int level) {
  if (level <= currentMaxLevel_) return;
  currentMaxLevel_ = level;
  PlayerDataStorage::SetCurrentMaxLevel(level);
  OnCurrentMaxLevelChanged.Invoke(level);
}

}  // namespace tf
