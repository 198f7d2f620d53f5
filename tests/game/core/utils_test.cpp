/*
 * Checks the small helpers for time text, calendar conversion, strings, object trees and debug
 * logging. The formatting tests need no engine; the others use the game fixture for a controlled
 * clock, real objects and a writable asset and data folder. The logging tests follow a message
 * along two paths, to listeners with colour tags and to the log file without them.
 */
#include "engine/core/object.h"
#include "engine/resources/resources.h"
#include "game/core/data_formater.h"
#include "game/core/string_utils.h"
#include "game/core/transform_extension.h"
#include "game/game_fixture.h"

namespace tftest {
namespace {

// The form depends on the range: minutes and seconds below an hour, hours without a leading zero
// below a day, then days and hours only. 35999 s gives 9:59:59, and a negative time counts as
// zero.
TEST(DataFormater, TimeStringsByRange) {
  struct Case {
    int seconds;
    const char* text;
  } cases[] = {
      {59 * 60 + 5, "59:05"},       {0, "00:00"},
      {3600 + 2 * 60 + 3, "1:02:03"}, {12 * 3600, "12:00:00"},
      {3 * 86400 + 4 * 3600, "3d 04h"}, {12 * 86400 + 3600, "12d 01h"},
      {10 * 3600 - 1, "9:59:59"},   {-5, "00:00"},
  };
  for (auto& c : cases) EXPECT_EQ(tf::DataFormater::ToTimeString(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(tf::DataFormater::ToTimeString(std::chrono::seconds(65)), "01:05");
}

TEST(DataFormater, TicksCountFromYearOneOfTheSameCalendar) {
  eng::LocalDateTime epoch;  // 1970-01-01 00:00:00
  // A tick is 100 ns. From the start of year 1 to 1970 there are 719162 days, which is 62135596800
  // s, and times 10000000 that gives this number.
  EXPECT_EQ(tf::DataFormater::ToTicks(epoch), 621355968000000000LL);
  // A leap day with milliseconds shows that the trip back loses neither the date nor the fraction
  // of a second.
  eng::LocalDateTime t{2024, 2, 29, 23, 59, 58, 125};
  eng::LocalDateTime back = tf::DataFormater::FromTicks(tf::DataFormater::ToTicks(t));
  EXPECT_EQ(back.Format(), "2024-02-29 23:59:58");
  EXPECT_EQ(back.millisecond, 125);
  EXPECT_EQ(back.dayOfWeek, 4);  // a Thursday
}

TEST(DataFormater, DateTextParsesStrictly) {
  auto t = tf::DataFormater::ParseDateTime("2026-03-14 10:26:53");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(tf::DataFormater::FormatDateTime(*t), "2026-03-14 10:26:53");
  // Parsing accepts the exact layout only. A day that does not exist, hour 24, a missing zero, a T
  // between the parts and a trailing space are all refused, not corrected.
  for (const char* bad : {"", "yesterday", "2026-02-30 10:00:00", "2026-03-14 24:00:00", "2026-3-14 10:26:53",
                          "2026-03-14T10:26:53", "2026-03-14 10:26:53 "})
    EXPECT_FALSE(tf::DataFormater::ParseDateTime(bad).has_value()) << bad;
}

TEST(StringUtils, NumbersAndPlusPrefix) {
  EXPECT_TRUE(tf::StringUtils::IsStringNumber("0042"));
  // A number here is one or more digits and nothing else, so a sign, a blank or a decimal point
  // makes it fail.
  for (const char* s : {"", "4a", "-1", " 1", "1.5"}) EXPECT_FALSE(tf::StringUtils::IsStringNumber(s)) << s;
  EXPECT_EQ(tf::StringUtils::CountStringWithPlusPrefix(100), "+ 100");
  EXPECT_EQ(tf::StringUtils::CountStringWithPlusPrefix(101), "101");
}

class UtilsTest : public GameTest {};

TEST_F(UtilsTest, TimeStampRoundTripsToTheSecond) {
  eng::LocalDateTime now = tf::DataFormater::Now();
  int stamp = tf::DataFormater::ConvertDateTimeToTimeStamp(now);
  // The stamp counts UTC seconds, so the local time 10:26:53 enters as 09:26:53: 20526 days *
  // 86400 + 34013 = 1773480413.
  EXPECT_EQ(stamp, 1773480413);
  EXPECT_EQ(tf::DataFormater::ConvertTimeStampToDateTime(stamp).Format(), now.Format());
  EXPECT_EQ(now.Format(), "2026-03-14 10:26:53");  // UTC+1
}

TEST_F(UtilsTest, LayersSkipExcludedObjectsButReachTheirChildren) {
  eng::Object* root = eng::Object::Create("Root");
  eng::Object* a = eng::Object::Create("A", root);
  eng::Object* b = eng::Object::Create("B", a);
  eng::Object* c = eng::Object::Create("C", root);
  a->layer = 5;
  c->layer = 6;
  // 9 is the new layer and 5 an excluded one. A is on layer 5 and keeps it, but the walk goes on
  // below A, so B still changes.
  tf::TransformExtension::SetLayerIncludeChild(root, 9, 5, -1);
  EXPECT_EQ(root->layer, 9);
  EXPECT_EQ(a->layer, 5);
  EXPECT_EQ(b->layer, 9);
  EXPECT_EQ(c->layer, 9);
  EXPECT_EQ(tf::TransformExtension::GetPath(b), "Root/A/B");

  b->localPosition = {1, 2, 3};
  b->localRotation = 30;
  b->localScale = {2, 2, 2};
  // Resets scale to one, not zero, since a zero scale would make the object vanish.
  tf::TransformExtension::ResetLocal(b);
  EXPECT_EQ(b->localPosition, eng::Vec3(0, 0, 0));
  EXPECT_EQ(b->localRotation, 0);
  EXPECT_EQ(b->localScale, eng::Vec3::One());
}

TEST_F(UtilsTest, DebugLogColoursTitlesAndTheSwitchSilencesIt) {
  {
    LogLines log(eng::LogLevel::Info);
    tf::LDebug::Log("hello");
    // With two arguments the first is the title; the call above has none and gets the default
    // title.
    tf::LDebug::LogWarning("Shop", "closed");
    tf::LDebug::LogError("Net", "down");
    EXPECT_EQ(log.Count("<color=00FF2FF>Varnel:</color> hello"), 1);
    EXPECT_EQ(log.Count("<color=FFF700>Shop:</color> closed"), 1);
    EXPECT_EQ(log.Count("<color=00FF2FF>Net:</color> down"), 1);
  }
  // The switch is cached, so it is unloaded and the resource cache emptied before the next log
  // call reads the new file. Once closed it silences errors as well.
  tf::LogSwitcher::Unload();
  WriteFile(Asset("LogSwitcher.json"), R"({"Open": false})");
  engine->Service<eng::Resources>()->ClearCache();
  LogLines log(eng::LogLevel::Info);
  tf::LDebug::Log("quiet");
  tf::LDebug::LogError("Net", "quiet");
  EXPECT_EQ(log.Count("quiet"), 0);
}

// The colour tags are for the console; the log file (and the terminal) get plain lines.
TEST_F(UtilsTest, LogFileLinesCarryNoColourMarkup) {
  tf::LDebug::Log("Varnel", "App start");
  tf::LDebug::LogWarning("Shop", "closed");
  // The file is read while logging is still active, so lines must reach it without waiting for
  // shutdown.
  std::string file = ReadFile(Data("tilefall.log"));
  EXPECT_NE(file.find("[info] Varnel: App start\n"), std::string::npos) << file;
  EXPECT_NE(file.find("[warning] Shop: closed\n"), std::string::npos) << file;
  EXPECT_EQ(file.find("<color"), std::string::npos) << file;
  EXPECT_EQ(file.find("</color>"), std::string::npos) << file;
  // Other angle brackets are text and stay.
  EXPECT_EQ(eng::Log::StripMarkup("a < b <color=#fff>c</color> <b>d</b>"), "a < b c <b>d</b>");
}

}  // namespace
}  // namespace tftest
