/*
 * Picks a haptics device at start, initialises it and releases it on destroy; the player's switch
 * is read at each Play, so a change applies to the next vibration.
 */
#include "game/services/vibration_controller.h"

#include "engine/core/engine.h"
#include "game/persistence/game_data_manager.h"
#include "platform/platform.h"

namespace tf {

void VibrationController::Start() {
  instance_ = this;
  if (!haptics)
    if (Platform* p = Platform::Current()) haptics = p->haptics;
  if (!haptics) haptics = std::make_shared<NoHaptics>();
  haptics->Init();
}

void VibrationController::OnDestroy() {
  if (haptics) haptics->Release();
  // A controller that is no longer the registered one leaves the newer registration alone.
  if (instance_.get() == this) instance_.reset();
}

bool VibrationController::Play(HapticKind kind) {
  GameDataManager* data = GameDataManager::Instance();
  if (data && data->gameData.disableVibrate) return false;
  return haptics && haptics->Play(kind);
}

}  // namespace tf
