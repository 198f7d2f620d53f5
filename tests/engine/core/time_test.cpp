/*
 * Checks the engine's scaled and unscaled frame time, and a wall clock that can be pinned and
 * moved forward.
 */
#include <gtest/gtest.h>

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
  // 0.5 from the first step, nothing at scale 0, then 0.25 * 2 = 0.5 more.
  EXPECT_DOUBLE_EQ(e.time().time, 1.0);
  EXPECT_EQ(e.time().frameCount, 3);
}

TEST(TimeTest, WallClockFixedAndMovedForward) {
  WallClock c;
  c.SetUtcOffsetOverride(8 * 60);
  c.SetFixed(1767225599000);  // 2025-12-31 23:59:59 UTC
  LocalDateTime t = c.Local();
  EXPECT_EQ(t.Format(), "2026-01-01 07:59:59");
  // The local date decides: it is already Thursday here, while UTC is still on Wednesday.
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
  // At least two days, since the system clock may tick between the reads.
  EXPECT_GE(c.UnixSeconds() - a, 2 * 86400);
}
