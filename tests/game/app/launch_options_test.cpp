/*
 * Checks how the command line becomes launch options and how a start time is applied to the wall
 * clock. The first two tests are tables: each row is parsed, and the result holds either options
 * or an error text. The last test passes a parsed time on to a real clock and checks that the
 * clock keeps running.
 */
#include <gtest/gtest.h>

#include "game/app/launch_options.h"

using namespace tf;

TEST(CliTest, FlagsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  // A flag that needs a value does not swallow the next flag, as `--data-dir --headless` shows.
  // Numbers must be whole and in range: 12x is refused, and so is 4294967296, which is 2^32 and
  // one more than 32 unsigned bits hold. `--screen` excludes `--level` and `--scene`. `--autoplay`
  // needs a level or a campaign, and a campaign excludes `--level` and `--runs`.
  const Case cases[] = {
      {{}, true},
      {{"--headless", "--frames", "120", "--seed", "7"}, true},
      {{"--data-dir", "/tmp/x", "--window", "720x1280"}, true},
      {{"--frames"}, false},
      {{"--frames", "-3"}, false},
      {{"--frames", "12x"}, false},
      {{"--seed", "4294967296"}, false},
      {{"--window", "540"}, false},
      {{"--window", "10x10"}, false},
      {{"--data-dir", "--headless"}, false},
      {{"--screenshot", "a.png"}, false},
      {{"--bogus"}, false},
      {{"--screen", "Dialogs/YesNoDialog", "--window", "1080x1920"}, true},
      {{"--screen"}, false},
      {{"--screen", "UI/LevelTopBar", "--level", "3"}, false},
      {{"--screen", "UI/LevelTopBar", "--scene", "Demo"}, false},
      {{"--headless", "--autoplay", "--campaign", "10"}, true},
      {{"--headless", "--autoplay", "--campaign", "5", "--revive", "coins", "--bot", "casual"}, true},
      {{"--headless", "--autoplay", "--level", "3", "--revive", "always"}, true},
      {{"--headless", "--autoplay", "--campaign", "5", "--level", "3"}, false},
      {{"--headless", "--autoplay", "--campaign", "5", "--runs", "2"}, false},
      {{"--headless", "--autoplay", "--campaign", "0"}, false},
      {{"--headless", "--autoplay", "--level", "3", "--revive", "sometimes"}, false},
      {{"--headless", "--campaign", "5"}, false},
      {{"--revive", "coins"}, false},
      {{"--headless", "--autoplay"}, false},
  };
  for (const Case& c : cases) {
    CliResult r = ParseCommandLine(c.args);
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.options.has_value(), c.ok) << joined << " -> " << r.error;
    if (!c.ok) {
      // A refused line must also say why.
      EXPECT_FALSE(r.error.empty()) << joined;
    }
  }
  CliResult r = ParseCommandLine({"--headless", "--frames", "120", "--seed", "7", "--window", "720x1280"});
  ASSERT_TRUE(r.options);
  EXPECT_TRUE(r.options->engine.headless);
  // No flag here names the manual clock; the parser turns it on by itself for this headless run.
  EXPECT_TRUE(r.options->engine.manualClock);
  EXPECT_EQ(r.options->frames, 120);
  EXPECT_EQ(r.options->engine.seed, 7u);
  EXPECT_EQ(r.options->engine.windowWidth, 720);
  EXPECT_EQ(r.options->engine.windowHeight, 1280);
}

TEST(CliTest, NowFromTheFlagOrTheEnvironmentAndTheFlagWins) {
  struct Case {
    std::vector<std::string> args;
    std::string env;
    std::string expect;  // the start time, "" for none, "error" for a refused line
  };
  // The flag beats the environment when both are given. Either source is refused when malformed:
  // 30 February is not a date, and the environment's "2026-03-14" lacks the time of day.
  const Case cases[] = {
      {{"--now", "2026-03-14 09:30:00"}, "", "2026-03-14 09:30:00"},
      {{}, "2027-01-02 03:04:05", "2027-01-02 03:04:05"},
      {{"--now", "2026-03-14 09:30:00"}, "2027-01-02 03:04:05", "2026-03-14 09:30:00"},
      {{}, "", ""},
      {{"--now", "2026-02-30 09:30:00"}, "", "error"},
      {{"--now", "tomorrow"}, "", "error"},
      {{"--now"}, "", "error"},
      {{}, "2026-03-14", "error"},
  };
  for (const Case& c : cases) {
    CliResult r = ParseCommandLine(c.args, c.env);
    std::string joined = c.env;
    for (auto& a : c.args) joined += " " + a;
    if (c.expect == "error") {
      EXPECT_FALSE(r.options) << joined;
      EXPECT_NE(r.error.find("2026-03-14 09:30:00"), std::string::npos) << r.error;  // shows the form
      continue;
    }
    ASSERT_TRUE(r.options) << joined << " -> " << r.error;
    // Formatting the parsed time must give back the text that went in; a missing time counts as
    // "".
    EXPECT_EQ(r.options->now ? r.options->now->Format() : "", c.expect) << joined;
  }
}

TEST(CliTest, TheWallClockStartsAtTheAskedTimeAndRunsOn) {
  eng::WallClock clock;
  // Pins the offset so that the result does not depend on the time zone of the machine.
  clock.SetUtcOffsetOverride(60);
  ApplyStartTime(clock, *ParseCommandLine({"--now", "2026-03-14 09:30:00"}).options->now);
  EXPECT_FALSE(clock.fixed());
  int64_t asked = clock.FromLocal({2026, 3, 14, 9, 30, 0});
  // The clock is running, so the exact second is unknown. It may not be earlier than the asked
  // time, and five seconds are allowed for a slow run.
  EXPECT_GE(clock.UnixSeconds(), asked);
  EXPECT_LE(clock.UnixSeconds(), asked + 5);
}
