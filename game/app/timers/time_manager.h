/*
 * Holds the countdowns in progress. Update gathers frame time until a second has passed, then Tick
 * lowers the timers, fires their expiry events and drops the finished ones.
 */
#pragma once
#include <memory>
#include <vector>

#include "game/core/singleton.h"
#include "game/app/timers/time_item.h"

namespace tf {

// Ticks the running countdowns once a second.
class TimeManager : public MonoSingleton<TimeManager> {
 public:
  void Add(std::shared_ptr<TimeItem> item);
  bool Contain(const std::shared_ptr<TimeItem>& item) const;
  size_t Count() const { return _items.size(); }

 protected:
  void HandleWake() override;
  void Update() override;

 private:
  void Tick();
  std::vector<std::shared_ptr<TimeItem>> _items;
  float _tick = 0;
};

}  // namespace tf
