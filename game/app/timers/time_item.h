#pragma once
#include <memory>
#include <string>

#include "engine/core/event.h"

namespace tf {

// A countdown that survives restarts: its start time and length are stored, and what remains
// is worked out from them, so it keeps running while the game is closed.
class TimeItem : public std::enable_shared_from_this<TimeItem> {
 public:
  // A new timer, or the saved one under `id` (whatever it has left); always ticked.
  static std::shared_ptr<TimeItem> Create(const std::string& id, int maxTime);
  // The saved timer under `id`, ticked only while time remains; null when none was saved.
  static std::shared_ptr<TimeItem> Create(const std::string& id);

  const std::string& ID() const { return ID_; }
  int MaxTime = 0;
  int RemainTime = 0;
  int StartDate = 0;
  eng::Event<> OnExpire;

  // Starts again from the full length now, and saves.
  void Reset();
  // Changes only the remaining time in memory; the next read of the saved state recomputes it.
  void AddRemainTime(int seconds) { RemainTime += seconds; }
  bool IsExpire() const { return RemainTime <= 0; }

  static std::string HaveDataKey(const std::string& id) { return id + "_haveData"; }
  static std::string StartDateKey(const std::string& id) { return id + "_StartDate"; }
  static std::string MaxTimeKey(const std::string& id) { return id + "_MaxTime"; }
  static int Now();

 private:
  explicit TimeItem(std::string id) : ID_(std::move(id)) {}
  void ReadSaved();
  void Save() const;
  std::string ID_;
};

}  // namespace tf
