/*
 * Loads the basic scene with the whole game registered and checks that the shared services are
 * found there and work with each other. It looks up the service components, then sends localized
 * text through a dialog and a floating message and plays a click. Stepping the clock shows that
 * the message leaves by itself while the dialog stays.
 */
#include <gtest/gtest.h>

#include "game/app/jobs/job_manager.h"
#include "game/app/timers/offline_manager.h"
#include "game/app/timers/time_manager.h"
#include "game/scenes/game_entry.h"
#include "game/services/vibration_controller.h"
#include "game/toolkit/audio/audio_manager.h"
#include "game/toolkit/audio/audio_player.h"
#include "game/toolkit/dialog/dialog_manager.h"
#include "game/toolkit/dialog/floating_window.h"
#include "game/toolkit/dialog/yes_no_dialog.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/pool/pool_manager.h"
#include "support/harness.h"

namespace tf {
namespace {

// The shared services live in the basic scene and survive the scene loads after it.
TEST(BasicSceneServicesTest, TheServicesAreThereAndWorkTogether) {
  test::HarnessOptions o;
  o.setup = [](eng::Engine& e) { RegisterGame(e); };
  test::Harness h(o);
  // The scene gets a few steps after loading before its objects are looked up.
  h.LoadScene("BasicComponent");
  h.Step(3);
  EXPECT_NE(eng::Object::FindObjectOfType<PoolManager>(), nullptr);
  EXPECT_NE(eng::Object::FindObjectOfType<JobManager>(), nullptr);
  EXPECT_NE(eng::Object::FindObjectOfType<TimeManager>(), nullptr);
  EXPECT_NE(eng::Object::FindObjectOfType<OfflineManager>(), nullptr);
  EXPECT_NE(eng::Object::FindObjectOfType<VibrationController>(), nullptr);
  auto* audio = eng::Object::FindObjectOfType<AudioManager>();
  ASSERT_NE(audio, nullptr);
  // Instance must return the component found in the scene, not a second manager.
  EXPECT_EQ(AudioManager::Instance(), audio);
  EXPECT_TRUE(PoolManager::Instance()->HasPool("SoundPoint"));

  LocalizationManager* lm = eng::Object::FindObjectOfType<LocalizationManager>();
  ASSERT_NE(lm, nullptr);
  // Setting the language explicitly fixes the expected text whatever the device language is.
  lm->SetLanguage("zh-tw");
  EXPECT_TRUE(lm->Model().IsReadSuccess);
  EXPECT_EQ(LocalizationManager::GetTextByTag("level_x", 3), "第3關");

  YesNoDialog* d = DialogManager::Instance()->GetDialog<YesNoDialog>();
  ASSERT_NE(d, nullptr);
  d->Show(LocalizationManager::GetTextByTag("out_of_coin_tip"), [] {}, std::string("OK"));
  FloatingWindow::Instance()->Show(LocalizationManager::GetTextByTag("network_error_tip"));
  AudioPlayer::PlayButtonClickAudio();
  // Three seconds outlast the floating message, but a dialog waits for a button.
  h.StepSeconds(3);
  EXPECT_FALSE(FloatingWindow::Instance()->IsShowing());
  EXPECT_TRUE(d->IsShown());
}

}  // namespace
}  // namespace tf
