#include <gtest/gtest.h>

#include "engine/boot/cli.h"
#include "engine/core/engine.h"

using namespace eng;

TEST(TimeTest, ScaledAndUnscaledTime) {
  Engine e{EngineOptions{}};
  e.Step(0.5);
  e.time().timeScale = 0;
  e.Step(0.5);
  EXPECT_FLOAT_EQ(e.time().deltaTime, 0);
  EXPECT_DOUBLE_EQ(e.time().time, 0.5);
  EXPECT_DOUBLE_EQ(e.time().unscaledTime, 1.0);
  e.time().timeScale = 2;
  e.Step(0.25);
  EXPECT_DOUBLE_EQ(e.time().time, 1.0);
  EXPECT_EQ(e.time().frameCount, 3);
}

TEST(TimeTest, WallClockFixedAndMovedForward) {
  WallClock c;
  c.SetUtcOffsetOverride(8 * 60);
  c.SetFixed(1767225599000);  // 2025-12-31 23:59:59 UTC
  LocalDateTime t = c.Local();
  EXPECT_EQ(t.Format(), "2026-01-01 07:59:59");
  EXPECT_EQ(t.dayOfWeek, 4);
  c.AdvanceDays(1);
  c.AdvanceHours(1);
  c.AdvanceMinutes(1);
  EXPECT_EQ(c.Local().Format(), "2026-01-02 09:00:59");
  EXPECT_EQ(c.UnixSeconds(), 1767225599 + 86400 + 3600 + 60);
  EXPECT_EQ(c.FromLocal(c.Local()), c.UnixSeconds());

  // Following the system clock again keeps the moved-forward offset.
  c.UseSystem();
  EXPECT_FALSE(c.fixed());
  int64_t a = c.UnixSeconds();
  c.AdvanceDays(2);
  EXPECT_GE(c.UnixSeconds() - a, 2 * 86400);
}

TEST(CliTest, FlagsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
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
  };
  for (const Case& c : cases) {
    CliResult r = ParseCommandLine(c.args);
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.options.has_value(), c.ok) << joined << " -> " << r.error;
    if (!c.ok) {
      EXPECT_FALSE(r.error.empty()) << joined;
    }
  }
  CliResult r = ParseCommandLine({"--headless", "--frames", "120", "--seed", "7", "--window", "720x1280"});
  ASSERT_TRUE(r.options);
  EXPECT_TRUE(r.options->engine.headless);
  EXPECT_TRUE(r.options->engine.manualClock);
  EXPECT_EQ(r.options->frames, 120);
  EXPECT_EQ(r.options->engine.seed, 7u);
  EXPECT_EQ(r.options->engine.windowWidth, 720);
  EXPECT_EQ(r.options->engine.windowHeight, 1280);
}
