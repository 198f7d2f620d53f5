/*
 * Provides the frame clock and the wall clock. RealFrameClock sleeps towards a running deadline
 * and returns the seconds since its previous call, the kind of delta Time::Advance turns into
 * scaled and unscaled time. WallClock reports either a frozen instant or system time plus an
 * offset, and converts between instants and local calendar fields through the UTC offset.
 */
#include "engine/core/time.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace eng {

void Time::Advance(double unscaledDt) {
  unscaledDeltaTime = (float)unscaledDt;
  deltaTime = (float)(unscaledDt * timeScale);
  unscaledTime += unscaledDt;
  time += deltaTime;
  ++frameCount;
}

double MonotonicSeconds() {
  // The origin is set once, by the first call, so use differences between readings.
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

RealFrameClock::RealFrameClock() : last_(MonotonicSeconds()), nextDeadline_(last_) {}

double RealFrameClock::NextDelta(const Time& time) {
  // Sleep until the next frame is due instead of spinning. In the browser the page's
  // animation frames pace the loop, and a sleep there would only spin.
#ifndef __EMSCRIPTEN__
  if (skipWait_) {
    skipWait_ = false;
    // Restarts the schedule, so the following call waits for a full period from here.
    nextDeadline_ = MonotonicSeconds();
  } else if (time.targetFrameRate > 0) {
    double period = 1.0 / time.targetFrameRate;
    // Stepping from the old deadline, not from now, absorbs small delays: waking 2 ms late makes
    // the next wait 2 ms shorter.
    nextDeadline_ += period;
    double now = MonotonicSeconds();
    if (nextDeadline_ > now)
      std::this_thread::sleep_for(std::chrono::duration<double>(nextDeadline_ - now));
    else if (now - nextDeadline_ > period)
      nextDeadline_ = now;  // fell behind: don't try to catch up
  }
#endif
  double now = MonotonicSeconds();
  double dt = now - last_;
  last_ = now;
  // last_ has already moved on, so the excess is dropped, not carried over: a 2 s stall reports
  // 1/3 s at the default maximum.
  if (dt > time.maximumDeltaTime) dt = time.maximumDeltaTime;
  return dt;
}

std::string LocalDateTime::Format() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

int64_t WallClock::UnixMillis() const {
  if (fixed_) return fixedMs_;
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + offsetMs_;
}

void WallClock::SetFixed(int64_t unixMillis) {
  fixed_ = true;
  fixedMs_ = unixMillis;
}

void WallClock::UseSystem() {
  if (!fixed_) return;
  auto now = std::chrono::system_clock::now().time_since_epoch();
  // Keeps "now" continuous: frozen at 1000 with the system at 5000, the offset is -4000 and time
  // runs on from 1000.
  offsetMs_ = fixedMs_ - std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  fixed_ = false;
}

void WallClock::AdvanceSeconds(double seconds) {
  auto ms = (int64_t)(seconds * 1000.0);
  if (fixed_)
    fixedMs_ += ms;
  else
    offsetMs_ += ms;
}

int WallClock::UtcOffsetMinutes(int64_t unixMillis) const {
  if (hasOverride_) return offsetOverride_;
  time_t t = (time_t)(unixMillis / 1000);
  struct tm lt;
  localtime_r(&t, &lt);
  return (int)(lt.tm_gmtoff / 60);
}

LocalDateTime WallClock::ToLocal(int64_t unixMillis) const {
  int64_t ms = unixMillis + (int64_t)UtcOffsetMinutes(unixMillis) * 60000;
  // Rounds down for instants before 1970. For ms = -1 this gives second -1 and millisecond 999,
  // where plain division would give 0 and -1.
  int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  time_t t = (time_t)secs;
  struct tm u;
  gmtime_r(&t, &u);
  LocalDateTime d;
  d.year = u.tm_year + 1900;
  d.month = u.tm_mon + 1;
  d.day = u.tm_mday;
  d.hour = u.tm_hour;
  d.minute = u.tm_min;
  d.second = u.tm_sec;
  d.millisecond = (int)(ms - secs * 1000);
  d.dayOfWeek = u.tm_wday;
  d.dayOfYear = u.tm_yday + 1;
  return d;
}

int64_t WallClock::FromLocal(const LocalDateTime& d) const {
  struct tm u {};
  u.tm_year = d.year - 1900;
  u.tm_mon = d.month - 1;
  u.tm_mday = d.day;
  u.tm_hour = d.hour;
  u.tm_min = d.minute;
  u.tm_sec = d.second;
  // Reads the local fields as if they were UTC; subtracting the offset then corrects that. 08:00
  // at +120 minutes becomes 06:00 UTC. Milliseconds are not used.
  int64_t asUtc = (int64_t)timegm(&u);
  // The offset at the guessed instant; good except inside a daylight-saving jump.
  int off = UtcOffsetMinutes((asUtc) * 1000);
  return asUtc - (int64_t)off * 60;
}

}  // namespace eng
