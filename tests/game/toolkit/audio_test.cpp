/*
 * Plays sounds through the static calls of AudioPlayer and checks what AudioManager and the pool
 * of sound emitters then hold. One-shot effects are read from the pool by Playing and Take, while
 * the music and the looping sound are read from two audio sources the manager keeps. The harness
 * moves the clock, so fades and emitter lifetimes are checked by stepping a set number of seconds.
 * The last tests cover the sound and music switches, their survival of a restart, and the click
 * sound of a button.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/widgets.h"
#include "game/persistence/game_data_manager.h"
#include "game/toolkit/audio/audio_manager.h"
#include "game/toolkit/audio/audio_player.h"
#include "game/toolkit/pool/pool_manager.h"
#include "support/harness.h"

namespace tf {
namespace {

struct AudioTest : ::testing::Test {
  // Clips of the emitters in use, in the order they were taken.
  std::vector<std::string> Playing() {
    std::vector<std::string> out;
    // Without a recycler for this ID the result is simply an empty list, the same as when no
    // emitter is in use.
    if (ObjectRecycler* r = PoolManager::Instance()->GetRecycler("SoundPoint"))
      for (RecyclableObject* c : r->GetObjectList())
        if (!c->IsAvailabe()) out.push_back(c->GetComponent<SoundPoint>()->_source->clip);
    return out;
  }
  std::string Take() {
    // The clips are read before the emitters are freed, because Playing skips available ones. Any
    // count other than one returns text such as "(2 sounds)", which matches no clip name and shows
    // the count in the failure.
    auto p = Playing();
    PoolManager::Instance()->FreeAllOfID("SoundPoint");
    return p.size() == 1 ? p[0] : "(" + std::to_string(p.size()) + " sounds)";
  }
  // Members are built in declaration order, so the harness must stay first: the two Instance calls
  // below run once it exists.
  test::Harness h;
  AudioManager* audio = AudioManager::Instance();
  AudioPlayer* player = AudioPlayer::Instance();
};

TEST_F(AudioTest, EveryClipOfThePlayerWasGenerated) {
  for (std::string* c : player->AllClips()) EXPECT_FALSE(c->empty()) << "a clip setting was cleared as missing";
  AudioPlayer::PlayButtonClickAudio();
  EXPECT_EQ(Take(), "Audio/click_button");
}

TEST_F(AudioTest, ChoicesPickTheirClips) {
  // Combos 1 and 2 share a clip, and 7 gets the combo5 clip. Both missile types share one clip, as
  // do both bombs.
  struct Case {
    std::function<void()> play;
    std::string clip;
  } cases[] = {
      {[] { AudioPlayer::PlayComboEffect(1); }, "Audio/combo2"},
      {[] { AudioPlayer::PlayComboEffect(2); }, "Audio/combo2"},
      {[] { AudioPlayer::PlayComboEffect(3); }, "Audio/combo3"},
      {[] { AudioPlayer::PlayComboEffect(4); }, "Audio/combo4"},
      {[] { AudioPlayer::PlayComboEffect(7); }, "Audio/combo5"},
      {[] { AudioPlayer::PlayGetStar(1); }, "Audio/star_win1"},
      {[] { AudioPlayer::PlayGetStar(3); }, "Audio/star_win3"},
      {[] { AudioPlayer::PlayBoosterEffect(BoostType::MissileH); }, "Audio/line_missile"},
      {[] { AudioPlayer::PlayBoosterEffect(BoostType::MissileVV); }, "Audio/line_missile"},
      {[] { AudioPlayer::PlayBoosterEffect(BoostType::MagicBall); }, "Audio/magic_ball"},
      {[] { AudioPlayer::PlayBoosterEffect(BoostType::Bomb); }, "Audio/bomb"},
      {[] { AudioPlayer::PlayBoosterEffect(BoostType::BigBomb); }, "Audio/bomb"},
      {[] { AudioPlayer::PlayCompleteAllGoals(); }, "Audio/wow"},
      {[] { AudioPlayer::PlayDropFish(); }, "Audio/wow"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    cases[i].play();
    // Take also empties the pool, so each case starts with no emitter in use.
    EXPECT_EQ(Take(), cases[i].clip) << "case " << i;
  }
  // Star numbers 0 and 4 start no sound at all, where 1 and 3 above each had a clip.
  AudioPlayer::PlayGetStar(0);
  AudioPlayer::PlayGetStar(4);
  EXPECT_TRUE(Playing().empty());
}

TEST_F(AudioTest, EmittersOverlapAndGoBackAfterTheirTime) {
  AudioPlayer::PlayDestroyMahjong();
  AudioPlayer::PlayWinGame();
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Audio/mahjong_destroy", "Audio/game_win"}));
  // By 2.6 s the first emitter has gone back while the win sound holds its own; the further 0.5 s
  // brings the total to 3.1 s and frees that one too.
  h.StepSeconds(2.6);
  EXPECT_EQ(Playing(), std::vector<std::string>{"Audio/game_win"});
  h.StepSeconds(0.5);
  EXPECT_TRUE(Playing().empty());
}

TEST_F(AudioTest, MusicChangesFadeOutForThreeSecondsThenFadeTheNewClipIn) {
  AudioSource* bgm = audio->bgmSource();
  AudioPlayer::PlayHomeSceneBGM();
  EXPECT_EQ(bgm->clip, "Audio/Music/home_bgm");
  EXPECT_TRUE(bgm->isPlaying());
  h.StepSeconds(3.1);
  EXPECT_FLOAT_EQ(bgm->volume(), 1.f);

  AudioPlayer::PlayInGameBGM();
  // Half way through the fade-out the old clip is still set, at a volume between the two ends.
  h.StepSeconds(1.5);
  EXPECT_EQ(bgm->clip, "Audio/Music/home_bgm");
  EXPECT_GT(bgm->volume(), 0.f);
  EXPECT_LT(bgm->volume(), 1.f);
  // Now 3.1 s after the change: the 3 s fade-out is over and the new clip is about 0.1 s into its
  // fade-in, hence the low volume limit.
  h.StepSeconds(1.6);
  EXPECT_EQ(bgm->clip, "Audio/Music/ingame_bgm");
  EXPECT_LT(bgm->volume(), 0.2f);
  h.StepSeconds(3.0);
  EXPECT_FLOAT_EQ(bgm->volume(), 1.f);

  audio->PlayBGM("");
  h.StepSeconds(3.1);
  EXPECT_FALSE(bgm->isPlaying());
}

TEST_F(AudioTest, TurningEffectsOffKeepsTheLoopButSilencesNewEffects) {
  AudioPlayer::PlayGetCoin(2.f);
  EXPECT_TRUE(audio->loopSoundSource()->isPlaying());
  EXPECT_EQ(audio->loopSoundSource()->clip, "Audio/create_booster");
  audio->Model().SetIsSoundOpen(false);
  EXPECT_TRUE(audio->loopSoundSource()->isPlaying());
  AudioPlayer::PlayBubble();
  EXPECT_TRUE(Playing().empty());
  // The loop was asked to run for 2 s, so it ends by its own time and not through the switch.
  h.StepSeconds(2.1);
  EXPECT_FALSE(audio->loopSoundSource()->isPlaying());
}

TEST_F(AudioTest, MusicSwitchMutesTheMusicAndTellsListeners) {
  std::vector<bool> told;
  audio->Model().OnBGMSwtich.Add([&](bool on) { told.push_back(on); });
  audio->Model().SetIsBgmOpen(false);
  audio->Model().SetIsBgmOpen(false);  // no change, no notice
  EXPECT_TRUE(audio->bgmSource()->mute());
  audio->Model().SetIsBgmOpen(true);
  EXPECT_FALSE(audio->bgmSource()->mute());
  // Three calls give two notices, as the repeated false is not passed on.
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

TEST_F(AudioTest, SwitchesPersistAcrossARestart) {
  audio->Model().SetIsSoundOpen(false);
  audio->Model().SetIsBgmOpen(false);
  h.Restart();
  EXPECT_TRUE(GameDataManager::Instance()->gameData.disableSound);
  // Fetched again because the fixture's pointer was taken before the restart.
  AudioManager* again = AudioManager::Instance();
  EXPECT_FALSE(again->Model().IsSoundOpen());
  EXPECT_FALSE(again->Model().IsBgmOpen());
  EXPECT_TRUE(again->bgmSource()->mute());
  AudioPlayer::PlayButtonClickAudio();
  EXPECT_TRUE(Playing().empty());
}

TEST_F(AudioTest, AButtonWithAnAudioButtonPlayerClicks) {
  auto* o = eng::Object::Create("Button");
  auto* b = o->AddComponent<eng::ui::Button>();
  o->AddComponent<AudioButtonPlayer>();
  b->Press();
  EXPECT_EQ(Take(), "Audio/click_button");
  o->SetActive(false);
  b->Press();
  EXPECT_TRUE(Playing().empty());
}

}  // namespace
}  // namespace tf
