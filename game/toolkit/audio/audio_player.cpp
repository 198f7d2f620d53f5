/*
 * Maps game events to clips and hands them to the audio manager, which checks the switches and
 * does the playing. On waking, paths without a file are emptied, and an empty path then means
 * silence. The static calls look up the singleton first and do nothing while it is absent. Effects
 * go through the Effect overloads, the coin sound takes the loop source with a timed stop, and the
 * two music calls go to PlayBGM. The button component ties clicks to the click sound.
 */
#include "game/toolkit/audio/audio_player.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "engine/ui/widgets.h"
#include "game/app/jobs/job_manager.h"
#include "game/core/ldebug.h"
#include "game/toolkit/audio/audio_manager.h"

namespace tf {

// Returns pointers to the members so that HandleWake can empty a path in place. A clip member left
// out of this list would skip the missing-file check.
std::vector<std::string*> AudioPlayer::AllClips() {
  return {&_clickButton, &_fall,          &_levelComplete, &_getStar,   &_starWin1,       &_starWin2,
          &_starWin3,    &_gameWin,       &_failedGame,    &_bubble,    &_createBooster,  &_lineMissile,
          &_magicBall,   &_bomb,          &_mahjongDestroy, &_pop2,     &_completeGoal,   &_wow,
          &_combo2,      &_combo3,        &_combo4,        &_combo5,    &_startGame,      &_chestBroken,
          &_homeSceneBGM, &_inGameBGM};
}

void AudioPlayer::HandleWake() {
  // A clip whose file is missing is reported once and then plays nothing.
  eng::Resources* res = eng::Engine::Get().Service<eng::Resources>();
  // Without the resource service nothing can be checked, so the paths stay as they are.
  if (!res) return;
  for (std::string* c : AllClips())
    if (!c->empty() && res->FindAudioFile(*c).empty()) {
      LDebug::LogError("AudioPlayer", "no sound file for \"" + *c + "\"; it stays silent");
      c->clear();
    }
}

void AudioPlayer::Effect(const std::string& clip, float seconds) {
  if (clip.empty()) return;
  if (AudioManager* m = AudioManager::Instance()) m->PlaySoundEffect(clip, seconds);
}

// Takes a pointer to member so that the static calls can name a clip before knowing whether an
// instance exists.
void AudioPlayer::Effect(std::string AudioPlayer::*clip, float seconds) {
  if (AudioPlayer* p = Instance()) Effect(p->*clip, seconds);
}

std::string AudioPlayer::ClipForStar(int star) const {
  switch (star) {
    case 1: return _starWin1;
    case 2: return _starWin2;
    case 3: return _starWin3;
    // Any count outside 1 to 3 gives an empty path, which Effect drops.
    default: return {};
  }
}

std::string AudioPlayer::ClipForBooster(BoostType type) const {
  int t = (int)type;
  // Relies on the numeric values of BoostType: 2 to 6 share one clip, so renumbering the enum
  // changes which sound plays. Whatever is neither in that range nor MagicBall gets the bomb
  // sound.
  if (t >= 2 && t <= 6) return _lineMissile;
  if (type == BoostType::MagicBall) return _magicBall;
  return _bomb;
}

std::string AudioPlayer::ClipForCombo(int combo) const {
  // Capped at 5, so a combo of 9 plays the fifth clip; 2 and anything lower fall to the default.
  switch (std::min(5, combo)) {
    case 3: return _combo3;
    case 4: return _combo4;
    case 5: return _combo5;
    default: return _combo2;
  }
}

// The seconds given here and below set how long the pooled emitter stays out before it is reused,
// so they should cover the clip's length.
void AudioPlayer::PlayButtonClickAudio() { Effect(&AudioPlayer::_clickButton, 2.5f); }
void AudioPlayer::PlayMahjongFall() { Effect(&AudioPlayer::_fall, 2.5f); }
void AudioPlayer::PlayLevelComplete() { Effect(&AudioPlayer::_levelComplete, 2.5f); }
void AudioPlayer::PlayGetStar() { Effect(&AudioPlayer::_getStar, 2.5f); }
void AudioPlayer::PlayGetStar(int star) {
  if (AudioPlayer* p = Instance()) Effect(p->ClipForStar(star), 2.5f);
}
void AudioPlayer::PlayWinGame() { Effect(&AudioPlayer::_gameWin, 3.f); }
void AudioPlayer::PlayFailedGame() { Effect(&AudioPlayer::_failedGame, 3.f); }
void AudioPlayer::PlayBubble() { Effect(&AudioPlayer::_bubble, 2.5f); }
void AudioPlayer::PlayCreateBooster() { Effect(&AudioPlayer::_createBooster, 2.5f); }
void AudioPlayer::PlayBoosterEffect(BoostType type) {
  if (AudioPlayer* p = Instance()) Effect(p->ClipForBooster(type), 2.5f);
}
void AudioPlayer::PlayDestroyMahjong() { Effect(&AudioPlayer::_mahjongDestroy, 2.5f); }
void AudioPlayer::PlayPop2() { Effect(&AudioPlayer::_pop2, 2.5f); }
void AudioPlayer::PlayCompleteGoal() { Effect(&AudioPlayer::_completeGoal, 2.5f); }
void AudioPlayer::PlayCompleteAllGoals() { Effect(&AudioPlayer::_wow, 2.5f); }
void AudioPlayer::PlayDropFish() { Effect(&AudioPlayer::_wow, 2.5f); }
void AudioPlayer::PlayComboEffect(int combo) {
  if (AudioPlayer* p = Instance()) Effect(p->ClipForCombo(combo), 2.5f);
}
void AudioPlayer::PlayStartGame() { Effect(&AudioPlayer::_startGame, 2.5f); }
void AudioPlayer::PlayChestBroken() { Effect(&AudioPlayer::_chestBroken, 2.5f); }

void AudioPlayer::PlayGetCoin(float seconds) {
  AudioPlayer* p = Instance();
  AudioManager* m = AudioManager::Instance();
  if (!p || !m || p->_createBooster.empty()) return;
  m->PlayLoopSound(p->_createBooster);
  // Only the latest request stops the loop; an earlier one's time must not cut it short.
  static int generation = 0;
  // For example, calls at 0 s and 1 s, both for 2 s, take numbers 1 and 2. The timer at 2 s holds
  // 1 and does nothing; the one at 3 s holds 2 and stops the loop.
  int mine = ++generation;
  JobUtils::Delay(seconds, [mine] {
    if (mine != generation) return;
    if (AudioManager* am = AudioManager::Instance()) am->StopLoopSound();
  });
}

void AudioPlayer::PlayHomeSceneBGM() {
  AudioPlayer* p = Instance();
  AudioManager* m = AudioManager::Instance();
  // The empty check matters because PlayBGM treats an empty clip as a request to fade out and
  // stop; here a missing track leaves the current music playing.
  if (p && m && !p->_homeSceneBGM.empty()) m->PlayBGM(p->_homeSceneBGM);
}

void AudioPlayer::PlayInGameBGM() {
  AudioPlayer* p = Instance();
  AudioManager* m = AudioManager::Instance();
  if (p && m && !p->_inGameBGM.empty()) m->PlayBGM(p->_inGameBGM);
}

void AudioButtonPlayer::OnEnable() {
  // A button assigned beforehand is kept; otherwise the one on the same object is used.
  if (!_button) _button = GetComponent<eng::ui::Button>();
  if (_button) clickId_ = _button->onClick.Add(this, [] { AudioPlayer::PlayButtonClickAudio(); });
}

void AudioButtonPlayer::OnDisable() {
  if (_button && clickId_) _button->onClick.Remove(clickId_);
  // Zeroed so that a later disable does not remove a stale id.
  clickId_ = 0;
}

}  // namespace tf
