/*
 * Tests of saved countdown timers, of the measuring of time away and of delayed jobs, all driven
 * by a harness that steps the engine. Two kinds of time are kept apart: stepping frames drives
 * ticks and delays, while the wall clock is fixed and moves only when a test moves it. Clocked
 * holds that wall time in `now`, so it survives a restart and can stand for time spent with the
 * game closed. JobTest needs frames only and uses a plain harness.
 */
#include <gtest/gtest.h>

#include "game/app/jobs/job_manager.h"
#include "game/app/timers/offline_manager.h"
#include "game/app/timers/time_manager.h"
#include "game/persistence/storage.h"
#include "support/harness.h"

namespace tf {
namespace {

constexpr int64_t kStart = 1'760'000'000;  // Unix seconds

// A harness whose wall clock is fixed, and stays where the test puts it across restarts.
struct Clocked : ::testing::Test {
  // Options() hands out a setup that reads `now`, so `now` has to be initialised before `h`.
  Clocked() : h(Options()) {}
  test::HarnessOptions Options() {
    test::HarnessOptions o;
    // Captures `this` and not a copy of the time, so each engine start uses the current `now`. The
    // clock takes milliseconds, hence the factor of 1000.
    o.setup = [this](eng::Engine& e) { e.clock().SetFixed(now * 1000); };
    return o;
  }
  void CloseFor(int64_t seconds) {
    h.Restart();  // the setup above runs again with the later time
    // The time moves on after the restart, so the leave is stamped with the old time and managers
    // first used afterwards see the new one.
    now += seconds;
    eng::Clock().SetFixed(now * 1000);
  }
  // Moves the wall clock with the game still running. It steps no frames, so timers do not tick,
  // and a negative value turns the clock back.
  void Pass(int64_t seconds) {
    now += seconds;
    eng::Clock().SetFixed(now * 1000);
  }
  // Must stay above `h`: members are initialised in the order they are declared.
  int64_t now = kStart;
  test::Harness h;
};

using TimeItemTest = Clocked;

TEST_F(TimeItemTest, ClosedForPartOfItsTimeTheRestRemains) {
  auto t = TimeItem::Create("chest", 10);
  EXPECT_EQ(t->RemainTime, 10);
  CloseFor(4);
  auto back = TimeItem::Create("chest");
  ASSERT_NE(back, nullptr);
  // 10 seconds less the 4 spent closed. The form without a length reads both the rest and the full
  // length from the save.
  EXPECT_EQ(back->RemainTime, 6);
  EXPECT_EQ(back->MaxTime, 10);
  EXPECT_TRUE(TimeManager::Instance()->Contain(back));
}

TEST_F(TimeItemTest, ClosedPastItsEndItIsExpiredNotTickedAndRaisesNothing) {
  TimeItem::Create("chest", 10);
  CloseFor(20);
  // Created by name alone, an expired timer is still returned but not handed to the manager.
  EXPECT_FALSE(TimeManager::Instance()->Contain(TimeItem::Create("chest")));
  // The form with a length is ticked even when expired, and just dropped at the first tick.
  auto t = TimeItem::Create("chest", 10);
  EXPECT_TRUE(t->IsExpire());
  int expired = 0;
  t->OnExpire.Add([&] { ++expired; });
  h.StepSeconds(2.5);
  EXPECT_EQ(expired, 0);
  EXPECT_FALSE(TimeManager::Instance()->Contain(t));
}

TEST_F(TimeItemTest, ASavedTimerResumesWithItsOwnRemainingTime) {
  TimeItem::Create("life", 60);
  CloseFor(30);
  // The saved timer wins over the length given here: 60 - 30 leaves 30, not a fresh 60.
  EXPECT_EQ(TimeItem::Create("life", 60)->RemainTime, 30);
  // With neither a save nor a length there is nothing to build from, so the result is null.
  EXPECT_EQ(TimeItem::Create("never saved"), nullptr);
}

TEST_F(TimeItemTest, MissingKeysReadAsExpired) {
  // Only the marker that data exists is written; the other keys stay absent.
  Storage::Instance().SetInt(TimeItem::HaveDataKey("half"), 1);  // a save cut short
  auto t = TimeItem::Create("half");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->IsExpire());
}

TEST_F(TimeItemTest, TicksOncePerSecondRaisesExpiryOnceAndResetBringsItBack) {
  auto t = TimeItem::Create("t", 3);
  int expired = 0;
  t->OnExpire.Add([&] { ++expired; });
  h.engine().Step(1.7);  // one long frame: one tick, the 0.7 s are dropped
  EXPECT_EQ(t->RemainTime, 2);
  // Half a second is not enough for a tick, which shows that the 0.7 s were dropped: kept, they
  // would make 1.2 s and tick here. The next half second completes the full one.
  h.engine().Step(0.5);
  EXPECT_EQ(t->RemainTime, 2);
  h.engine().Step(0.5);
  EXPECT_EQ(t->RemainTime, 1);
  h.engine().Step(1.0);
  EXPECT_EQ(t->RemainTime, 0);
  EXPECT_EQ(expired, 1);
  EXPECT_FALSE(TimeManager::Instance()->Contain(t));
  h.engine().Step(1.0);
  EXPECT_EQ(expired, 1);

  // Moves the clock away from the creation time, so the start date checked below can only have
  // been written by Reset.
  Pass(100);
  t->Reset();
  EXPECT_EQ(t->RemainTime, 3);
  EXPECT_TRUE(TimeManager::Instance()->Contain(t));
  EXPECT_EQ(Storage::Instance().GetInt(TimeItem::StartDateKey("t")), (int)now);
  t->AddRemainTime(5);  // in memory only
  EXPECT_EQ(t->RemainTime, 8);
  // A timer read back from the save has 3 seconds, while `t` holds 3 + 5 = 8.
  EXPECT_EQ(TimeItem::Create("t")->RemainTime, 3);
}

using OfflineTest = Clocked;

TEST_F(OfflineTest, BackgroundForNinetySecondsAndAColdStart) {
  OfflineManagerModel& m = OfflineManager::Instance()->Model();
  EXPECT_EQ(m.LastOffLineDuration, 0);  // very first start
  int before = m.OfflineTime.Value();
  h.engine().NotifyPause(true);
  Pass(90);
  h.engine().NotifyPause(false);
  EXPECT_EQ(m.LastOffLineDuration, 90);
  // OfflineTime counts the times the player was away and is not a duration, so 90 seconds add just
  // 1.
  EXPECT_EQ(m.OfflineTime.Value(), before + 1);
  EXPECT_EQ(m.LastBackTimeStamp, (int)now);

  // Quitting counts as leaving; the next start measures from there.
  CloseFor(600);
  OfflineManagerModel& again = OfflineManager::Instance()->Model();
  EXPECT_EQ(again.LastOffLineDuration, 600);
  // One for the pause and one for the quit, both since `before`.
  EXPECT_EQ(again.OfflineTime.Value(), before + 2);
}

// A window loses focus before it closes (and a phone pauses before it quits): one leave,
// timed from the pause.
TEST_F(OfflineTest, QuittingWhilePausedIsOneLeaveFromThePause) {
  OfflineManagerModel& m = OfflineManager::Instance()->Model();
  int before = m.OfflineTime.Value();
  h.engine().NotifyPause(true);
  Pass(30);
  CloseFor(600);
  OfflineManagerModel& again = OfflineManager::Instance()->Model();
  EXPECT_EQ(again.OfflineTime.Value(), before + 1);
  // 30 seconds paused plus 600 closed. Had the quit stamped a new leave, this would be 600 and the
  // count would be one higher.
  EXPECT_EQ(again.LastOffLineDuration, 630);
}

TEST_F(OfflineTest, AClockTurnedBackGivesANegativeDuration) {
  OfflineManagerModel& m = OfflineManager::Instance()->Model();
  h.engine().NotifyPause(true);
  Pass(-50);
  h.engine().NotifyPause(false);
  // The difference is kept as it is, not clamped to zero, so code that uses the duration must
  // expect negative values.
  EXPECT_EQ(m.LastOffLineDuration, -50);
}

struct JobTest : ::testing::Test {
  test::Harness h;
};

TEST_F(JobTest, DelaysRunOnceAfterTheirTimeAndAtTheEndOfTheFrame) {
  int a = 0, b = 0;
  JobUtils::Delay(0.5f, [&] { ++a; });
  JobUtils::DelayNextFrame([&] { ++b; });
  EXPECT_EQ(b, 0);
  h.Step();
  EXPECT_EQ(b, 1);
  // Together with the single frame above this stays just short of the 0.5 s delay; the next 0.1 s
  // goes past it.
  h.StepSeconds(0.45);
  EXPECT_EQ(a, 0);
  h.StepSeconds(0.1);
  EXPECT_EQ(a, 1);
  h.StepSeconds(1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  // Finished jobs are removed, so the count returns to zero.
  EXPECT_EQ(JobManager::Instance()->JobCount(), 0u);
}

TEST_F(JobTest, StopKillsTheOwnersJobsOnlyAndADeadOwnersJobsStillRun) {
  auto* owner = eng::Object::Create("owner");
  auto* other = eng::Object::Create("other");
  int mine = 0, theirs = 0;
  JobUtils::Delay(0.2f, [&] { ++mine; }, owner);
  JobUtils::Delay(0.3f, [&] { ++mine; }, owner);
  JobUtils::Delay(0.2f, [&] { ++theirs; }, other);
  EXPECT_EQ(JobManager::Instance()->JobCount(), 3u);
  JobManager::Stop(owner);
  // Both jobs of `owner` went at once; the one of `other` is left.
  EXPECT_EQ(JobManager::Instance()->JobCount(), 1u);
  h.StepSeconds(0.5);
  EXPECT_EQ(mine, 0);
  EXPECT_EQ(theirs, 1);

  JobUtils::Delay(0.2f, [&] { ++theirs; }, other);
  // The job outlives its owner. This works here because the callback touches only `theirs`; a
  // callback that uses its owner needs a Stop before the owner is destroyed.
  eng::Object::Destroy(other);
  h.StepSeconds(0.5);
  EXPECT_EQ(theirs, 2);
}

TEST_F(JobTest, StopAllAndQuittingStops) {
  int n = 0;
  JobUtils::Delay(0.2f, [&] { ++n; });
  JobUtils::Delay(0.2f, [&] { ++n; });
  JobManager::Instance()->StopAll();
  h.StepSeconds(0.5);
  EXPECT_EQ(n, 0);

  auto* owner = eng::Object::Create("owner");
  JobUtils::Delay(0.2f, [&] { ++n; }, owner);
  // Fetched before the quit notice, so the count can still be read through it afterwards.
  JobManager* m = JobManager::Instance();
  h.engine().NotifyQuit();
  JobManager::Stop(owner);  // ignored while quitting
  EXPECT_EQ(m->JobCount(), 1u);
}

}  // namespace
}  // namespace tf
