/*
 * Keeps a countdown as a stored start time and length, and works out the remaining seconds from
 * the clock when it is read back. While the game runs, the remaining time is lowered in memory by
 * TimeManager and is not saved.
 */
#include "game/app/timers/time_item.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/engine.h"
#include "game/app/timers/time_manager.h"
#include "game/persistence/storage.h"

namespace tf {

int TimeItem::Now() { return (int)eng::Clock().UnixSeconds(); }

std::shared_ptr<TimeItem> TimeItem::Create(const std::string& id, int maxTime) {
  std::shared_ptr<TimeItem> t(new TimeItem(id));
  if (Storage::Instance().HasKey(HaveDataKey(id))) {
    t->ReadSaved();
  } else {
    t->MaxTime = t->RemainTime = maxTime;
    t->StartDate = Now();
    t->Save();
  }
  if (TimeManager* m = TimeManager::Instance()) m->Add(t);
  return t;
}

std::shared_ptr<TimeItem> TimeItem::Create(const std::string& id) {
  if (!Storage::Instance().HasKey(HaveDataKey(id))) return nullptr;
  std::shared_ptr<TimeItem> t(new TimeItem(id));
  t->ReadSaved();
  if (t->RemainTime > 0)
    if (TimeManager* m = TimeManager::Instance()) m->Add(t);
  return t;
}

void TimeItem::ReadSaved() {
  Storage& s = Storage::Instance();
  MaxTime = s.GetInt(MaxTimeKey(ID_), 0);
  StartDate = s.GetInt(StartDateKey(ID_), 0);
  // 64-bit so a far-off stored start cannot overflow the sum.
  long long remain = (long long)StartDate + MaxTime - Now();
  // Start 1000 and length 300 leave 200 at time 1100; at 1400 the sum is -100 and is held at 0.
  RemainTime = (int)std::clamp<long long>(remain, 0, INT32_MAX);
}

void TimeItem::Reset() {
  RemainTime = MaxTime;
  StartDate = Now();
  // The manager drops expired timers, so this one may need adding again. A timer listed twice
  // would lose two seconds per tick.
  if (TimeManager* m = TimeManager::Instance())
    if (!m->Contain(shared_from_this())) m->Add(shared_from_this());
  Save();
}

void TimeItem::Save() const {
  Storage& s = Storage::Instance();
  s.SetInt(HaveDataKey(ID_), 1);
  s.SetInt(StartDateKey(ID_), StartDate);
  s.SetInt(MaxTimeKey(ID_), MaxTime);
}

}  // namespace tf
