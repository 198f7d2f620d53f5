#pragma once
#include <cstdint>
#include <string>

namespace eng {

// Frame time. Game time is scaled by timeScale (0 stops it); unscaled time is not.
struct Time {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  double time = 0;
  double unscaledTime = 0;
  float timeScale = 1;
  int64_t frameCount = 0;
  int targetFrameRate = 60;
  float maximumDeltaTime = 1.f / 3.f;  // the real clock never reports a longer frame

  void Advance(double unscaledDt);
};

// Where each frame's delta comes from: the real clock (waits for the next frame) or a
// manual one that steps by a fixed delta as fast as the CPU allows.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual double NextDelta(const Time& time) = 0;
  virtual bool manual() const = 0;
  // The frame just ended showed nothing (a start whose window has no picture yet): the next
  // one is not waited for, since nobody saw this one.
  virtual void SkipNextWait() {}
};

class ManualFrameClock : public FrameClock {
 public:
  explicit ManualFrameClock(double fixedDelta = 1.0 / 60.0) : delta_(fixedDelta) {}
  double NextDelta(const Time&) override { return delta_; }
  bool manual() const override { return true; }
  void SetDelta(double d) { delta_ = d; }
  double delta() const { return delta_; }

 private:
  double delta_;
};

class RealFrameClock : public FrameClock {
 public:
  RealFrameClock();
  double NextDelta(const Time& time) override;
  bool manual() const override { return false; }
  void SkipNextWait() override { skipWait_ = true; }

 private:
  double last_;
  double nextDeadline_;
  bool skipWait_ = false;
};

// Monotonic seconds since process start; the only place the frame loop reads the machine clock.
double MonotonicSeconds();

struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
  int dayOfWeek = 4;  // 0 = Sunday
  int dayOfYear = 1;  // 1-based
  std::string Format() const;  // "yyyy-MM-dd HH:mm:ss"
};

// Wall clock that everything reads "now" from. Tests fix it or move it forward.
class WallClock {
 public:
  int64_t UnixMillis() const;
  int64_t UnixSeconds() const { return UnixMillis() / 1000; }
  LocalDateTime Local() const { return ToLocal(UnixMillis()); }
  LocalDateTime ToLocal(int64_t unixMillis) const;
  // Unix seconds of a local date-time (inverse of ToLocal).
  int64_t FromLocal(const LocalDateTime& t) const;
  // Offset of local time from UTC in minutes at that instant.
  int UtcOffsetMinutes(int64_t unixMillis) const;

  void SetFixed(int64_t unixMillis);  // freeze "now"
  void UseSystem();                   // follow the machine's clock again (offset kept)
  void AdvanceSeconds(double seconds);
  void AdvanceMinutes(double m) { AdvanceSeconds(m * 60); }
  void AdvanceHours(double h) { AdvanceSeconds(h * 3600); }
  void AdvanceDays(double d) { AdvanceSeconds(d * 86400); }
  // Forces the local time zone (minutes east of UTC) instead of the machine's.
  void SetUtcOffsetOverride(int minutes) { offsetOverride_ = minutes; hasOverride_ = true; }
  void ClearUtcOffsetOverride() { hasOverride_ = false; }
  bool fixed() const { return fixed_; }

 private:
  bool fixed_ = false;
  int64_t fixedMs_ = 0;
  int64_t offsetMs_ = 0;
  bool hasOverride_ = false;
  int offsetOverride_ = 0;
};

}  // namespace eng
