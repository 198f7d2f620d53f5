/*
 * Checks that the vibration controller asks its device for the right kind of vibration, obeys the
 * player's switch in the game data and returns false when nothing vibrates. A fake device is put
 * in before the engine step that starts the component, and the tests then read the starts, plays
 * and releases it recorded. The last test compares the real controller's rumble settings without
 * any hardware.
 */
#include <gtest/gtest.h>

#include "game/persistence/game_data_manager.h"
#include "game/services/vibration_controller.h"
#include "platform/haptics/sdl_controller_haptics.h"
#include "support/fakes/fake_platform.h"
#include "support/harness.h"

namespace tf {
namespace {

struct VibrationTest : ::testing::Test {
  VibrationController* Make() {
    auto* v = eng::Object::Create("Vibration")->AddComponent<VibrationController>();
    // Must come before the step, since the controller initialises its device when it starts.
    v->haptics = fake;
    h.Step();  // starts it
    return v;
  }
  test::Harness h;
  std::shared_ptr<test::FakeHaptics> fake = std::make_shared<test::FakeHaptics>();
};

TEST_F(VibrationTest, EachOperationAsksForItsKindAndTheDeviceIsReleasedWithTheController) {
  VibrationController* v = Make();
  EXPECT_EQ(VibrationController::instance(), v);
  EXPECT_EQ(fake->inits, 1);
  EXPECT_TRUE(v->Impact());
  EXPECT_TRUE(v->MediumImpact());
  EXPECT_TRUE(v->HeavyImpact());
  EXPECT_EQ(fake->played, (std::vector<HapticKind>{HapticKind::Light, HapticKind::Medium, HapticKind::Heavy}));
  eng::Object::Destroy(v->gameObject());
  h.Step();
  EXPECT_EQ(fake->releases, 1);
  EXPECT_EQ(VibrationController::instance(), nullptr);
}

TEST_F(VibrationTest, SwitchedOffByThePlayerNothingVibrates) {
  VibrationController* v = Make();
  // The switch is looked up on each call, so it works on a running controller in both directions.
  GameDataManager::Instance()->gameData.disableVibrate = true;
  EXPECT_FALSE(v->Impact());
  EXPECT_FALSE(v->MediumImpact());
  EXPECT_TRUE(fake->played.empty());
  GameDataManager::Instance()->gameData.disableVibrate = false;
  EXPECT_TRUE(v->Impact());
}

TEST_F(VibrationTest, WithoutADeviceNoVibrationIsClaimed) {
  // Set before Make(), because the device is asked for during the start.
  fake->available = false;
  EXPECT_FALSE(Make()->Impact());
  NoHaptics none;
  EXPECT_FALSE(none.Init());
  EXPECT_FALSE(none.Play(HapticKind::Heavy));
  // Headless the desktop choice is the silent one.
  EXPECT_FALSE(CreateHaptics(true)->Play(HapticKind::Light));
}

// Strength must rise at each kind; duration is compared only between light and heavy.
TEST(SdlControllerHapticsTest, StrengthsRiseFromLightToHeavy) {
  auto l = SdlControllerHaptics::RumbleFor(HapticKind::Light);
  auto m = SdlControllerHaptics::RumbleFor(HapticKind::Medium);
  auto hv = SdlControllerHaptics::RumbleFor(HapticKind::Heavy);
  EXPECT_LT(l.high, m.high);
  EXPECT_LT(m.high, hv.high);
  EXPECT_LT(l.durationMs, hv.durationMs);
  // Never initialised: it cannot rumble and says so.
  SdlControllerHaptics sdl;
  EXPECT_FALSE(sdl.Play(HapticKind::Light));
}

}  // namespace
}  // namespace tf
