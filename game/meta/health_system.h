#pragma once
#include <chrono>

#include "engine/core/event.h"
#include "game/app/system_group.h"

namespace tf {

// The stock of lives.
class HealthModel {
 public:
  static constexpr int MaxHealthCount = 5;
  // Reads the stored count (5 when absent).
  HealthModel();
  int HealthCount() const { return healthCount_; }
  // A different value is stored first and then announced; the same value does nothing.
  void SetHealthCount(int value);
  eng::Event<int, int> OnHealthChange;

 private:
  int healthCount_;
};

// Lives and their refill: one life every five minutes up to five, counted on the wall clock,
// so time with the game closed counts too. Refills are applied lazily, whenever a counter
// asks for the time to the next life.
class HealthSystem : public VarnelSystem {
 public:
  static constexpr int HealthRefreshInterval = 300;  // seconds
  static constexpr int RecoverHealthCount = 1;

  void Init() override;
  void Destroy() override;
  HealthModel& Model() { return *model_; }

  // False with the "out_of_health_tip" message when there are not enough lives. Dropping below
  // five starts the refill clock; further drops leave it running.
  bool ConsumeHealth(int value);
  // One more life, also above five.
  void RecoverHealth();
  // Applies the refills that are due, then gives the time to the next life. Only meaningful
  // while IsNeedRecover(); with five lives or more nothing is due and the clock stays put.
  std::chrono::milliseconds GetRefreshHealthTimeSpan();
  bool IsNeedRecover() const { return model_->HealthCount() < HealthModel::MaxHealthCount; }

 private:
  std::unique_ptr<HealthModel> model_;
};

}  // namespace tf
