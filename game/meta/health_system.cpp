#include "game/meta/health_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/core/ldebug.h"
#include "game/app/player_tip.h"
#include "game/persistence/player_data_storage.h"

namespace tf {

HealthModel::HealthModel() : healthCount_(SimulaterDataStorage::GetHealthCount()) {}

void HealthModel::SetHealthCount(int value) {
  if (value == healthCount_) return;
  int old = healthCount_;
  healthCount_ = value;
  SimulaterDataStorage::SetHealthCount(value);
  OnHealthChange.Invoke(old, value);
}

void HealthSystem::Init() { model_ = std::make_unique<HealthModel>(); }

// Nothing runs on its own: the counters drive the refills.
void HealthSystem::Destroy() {}

bool HealthSystem::ConsumeHealth(int value) {
  int lives = model_->HealthCount();
  if (value < 0) {  // taking a negative number of lives would hand some out
    LDebug::LogError("HealthSystem", "refused to consume " + std::to_string(value) + " lives");
    return false;
  }
  if ((int64_t)lives - value < 0) {
    PlayerTip::Show("out_of_health_tip");
    return false;
  }
  model_->SetHealthCount(lives - value);
  // The clock starts when the stock drops below full, also when it drops by more than one.
  if (lives >= HealthModel::MaxHealthCount && lives - value < HealthModel::MaxHealthCount)
    SimulaterDataStorage::SetLastHealthRefreshTime(eng::Engine::Get().clock().Local());
  return true;
}

void HealthSystem::RecoverHealth() { model_->SetHealthCount(model_->HealthCount() + RecoverHealthCount); }

std::chrono::milliseconds HealthSystem::GetRefreshHealthTimeSpan() {
  const eng::WallClock& clock = eng::Engine::Get().clock();
  int64_t nowMs = clock.UnixMillis();
  int64_t refill = clock.FromLocal(SimulaterDataStorage::LastHealthRefreshTime());
  // Whole seconds, truncated toward zero; a clock in the future gives a negative span and no refill.
  int64_t elapsed = (nowMs - refill * 1000) / 1000;
  int64_t due = std::min<int64_t>(HealthModel::MaxHealthCount - model_->HealthCount(), elapsed / HealthRefreshInterval);
  if (due > 0) {
    model_->SetHealthCount(model_->HealthCount() + (int)due);
    // Forward by whole intervals, not to now: the part of an interval already run still counts.
    refill += due * HealthRefreshInterval;
    SimulaterDataStorage::SetLastHealthRefreshTime(clock.ToLocal(refill * 1000));
  }
  return std::chrono::milliseconds((refill + HealthRefreshInterval) * 1000 - nowMs);
}

}  // namespace tf
