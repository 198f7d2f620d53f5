#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/time.h"

namespace tf {

// Conversions between local date-times, Unix time stamps and the short texts of countdowns.
class DataFormater {
 public:
  // Whole seconds since 1970-01-01 00:00 UTC of a local date-time (fraction dropped).
  static int ConvertDateTimeToTimeStamp(const eng::LocalDateTime& time);
  static eng::LocalDateTime ConvertTimeStampToDateTime(int timestamp);
  // "59:05", "1:02:03", "12:00:00", "3d 04h", "12d 01h". Negative spans read as zero.
  static std::string ToTimeString(int seconds);
  static std::string ToTimeString(std::chrono::seconds span);

  // The current local date-time from the engine's wall clock.
  static eng::LocalDateTime Now();
  // "yyyy-MM-dd HH:mm:ss", and its strict inverse (nullopt for anything else).
  static std::string FormatDateTime(const eng::LocalDateTime& time);
  static std::optional<eng::LocalDateTime> ParseDateTime(const std::string& text);
  // 100-nanosecond ticks since 0001-01-01 00:00 of the same (local) calendar, and back.
  static int64_t ToTicks(const eng::LocalDateTime& time);
  static eng::LocalDateTime FromTicks(int64_t ticks);
};

}  // namespace tf
