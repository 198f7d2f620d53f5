/*
 * Converts local date-times to and from timestamps, text and ticks of 100 ns counted from
 * 0001-01-01. Calendar work goes through a day number relative to 1970, which DaysFromCivil and
 * CivilFromDays translate in either direction. Parsing and FromTicks also fill in the weekday and
 * the day of the year from that number.
 */
#include "game/core/data_formater.h"

#include <cstdio>

#include "engine/core/engine.h"

namespace tf {
namespace {
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day comes last; January and February belong to
  // the year before.
  y -= m <= 2;
  // Rounds down for negative years too, which plain division would not. An era is 400 years, or
  // 146097 days.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  // Day of the March-based year: 1 March gives 0 and 1 January gives 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (int64_t)doe - 719468;
}
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = (unsigned)(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = (int64_t)yoe + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months from March: 10 and 11 are January and February, which the last line moves into the next
  // year.
  const unsigned mp = (5 * doy + 2) / 153;
  d = (int)(doy - (153 * mp + 2) / 5 + 1);
  m = (int)(mp < 10 ? mp + 3 : mp - 9);
  y = (int)(yy + (m <= 2));
}
// 719162 days, the distance between the tick origin and 1970.
const int64_t kDaysTo1970 = -DaysFromCivil(1, 1, 1);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
void FillWeekAndYearDay(eng::LocalDateTime& t, int64_t daysSince1970) {
  // Sunday is 0. Adding 11 keeps the sum positive before 1970: day -1 gives 10 % 7 = 3, a
  // Wednesday.
  t.dayOfWeek = (int)(((daysSince1970 % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  t.dayOfYear = (int)(daysSince1970 - DaysFromCivil(t.year, 1, 1) + 1);
}
}  // namespace

eng::LocalDateTime DataFormater::Now() { return eng::Clock().Local(); }

int DataFormater::ConvertDateTimeToTimeStamp(const eng::LocalDateTime& time) {
  return (int)eng::Clock().FromLocal(time);
}

eng::LocalDateTime DataFormater::ConvertTimeStampToDateTime(int timestamp) {
  // Widened first, as a present-day timestamp times 1000 does not fit an int.
  return eng::Clock().ToLocal((int64_t)timestamp * 1000);
}

std::string DataFormater::ToTimeString(std::chrono::seconds span) { return ToTimeString((int)span.count()); }

std::string DataFormater::ToTimeString(int seconds) {
  if (seconds < 0) seconds = 0;
  // The largest unit picks the form: 93784 gives "1d 02h", 3725 gives "1:02:05" and 65 gives
  // "01:05".
  int days = seconds / 86400, hours = seconds / 3600 % 24, minutes = seconds / 60 % 60, secs = seconds % 60;
  char buf[48];
  if (days >= 10)
    std::snprintf(buf, sizeof buf, "%02dd %02dh", days, hours);
  else if (days >= 1)
    std::snprintf(buf, sizeof buf, "%dd %02dh", days, hours);
  else if (hours >= 10)
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hours, minutes, secs);
  else if (hours >= 1)
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", hours, minutes, secs);
  else
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, secs);
  return buf;
}

std::string DataFormater::FormatDateTime(const eng::LocalDateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::optional<eng::LocalDateTime> DataFormater::ParseDateTime(const std::string& text) {
  // Exactly "dddd-dd-dd dd:dd:dd".
  static const char kShape[] = "0000-00-00 00:00:00";
  if (text.size() != sizeof(kShape) - 1) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == '0' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  // The shape check has left only digits at these places, so stoi cannot throw.
  auto num = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
  eng::LocalDateTime t;
  t.year = num(0, 4), t.month = num(5, 2), t.day = num(8, 2);
  t.hour = num(11, 2), t.minute = num(14, 2), t.second = num(17, 2);
  // The month is tested before DaysInMonth, which uses it as a table index.
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    return std::nullopt;
  FillWeekAndYearDay(t, DaysFromCivil(t.year, t.month, t.day));
  return t;
}

int64_t DataFormater::ToTicks(const eng::LocalDateTime& t) {
  int64_t days = DaysFromCivil(t.year, (unsigned)t.month, (unsigned)t.day) + kDaysTo1970;
  int64_t secs = (int64_t)t.hour * 3600 + t.minute * 60 + t.second;
  return days * kTicksPerDay + secs * kTicksPerSecond + (int64_t)t.millisecond * 10'000;
}

eng::LocalDateTime DataFormater::FromTicks(int64_t ticks) {
  // Negative ticks give the first moment of year 1.
  if (ticks < 0) ticks = 0;
  int64_t days = ticks / kTicksPerDay;
  int64_t rest = ticks % kTicksPerDay;
  eng::LocalDateTime t;
  CivilFromDays(days - kDaysTo1970, t.year, t.month, t.day);
  t.hour = (int)(rest / (3600 * kTicksPerSecond));
  t.minute = (int)(rest / (60 * kTicksPerSecond) % 60);
  t.second = (int)(rest / kTicksPerSecond % 60);
  // Ticks below a millisecond are dropped, so a round trip through ToTicks can lose up to 9999 of
  // them.
  t.millisecond = (int)(rest / 10'000 % 1000);
  FillWeekAndYearDay(t, days - kDaysTo1970);
  return t;
}

}  // namespace tf
