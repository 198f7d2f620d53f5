#include "game/app/timers/time_manager.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace tf {

void TimeManager::HandleWake() {
  _items.clear();
  _tick = 0;
}

void TimeManager::Add(std::shared_ptr<TimeItem> item) {
  if (item) _items.push_back(std::move(item));
}

bool TimeManager::Contain(const std::shared_ptr<TimeItem>& item) const {
  return std::find(_items.begin(), _items.end(), item) != _items.end();
}

void TimeManager::Update() {
  _tick += eng::GameTime().deltaTime;
  if (_tick < 1.f) return;
  // One tick however long the frame was: the excess is dropped, not carried.
  _tick = 0;
  Tick();
}

void TimeManager::Tick() {
  // Timers added by an expiry handler wait for the next tick.
  const size_t n = _items.size();
  for (size_t i = 0; i < n && i < _items.size(); ++i) {
    std::shared_ptr<TimeItem> item = _items[i];
    if (item->RemainTime <= 0) continue;
    item->RemainTime -= 1;
    if (item->RemainTime < 1) item->OnExpire.Invoke();
  }
  for (size_t i = _items.size(); i-- > 0;)
    if (_items[i]->RemainTime <= 0) _items.erase(_items.begin() + (long)i);
}

}  // namespace tf
