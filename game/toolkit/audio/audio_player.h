/*
 * Holds the clip paths for the game's sounds and the static calls that play them, so game code can
 * ask for a sound without holding an instance. The paths are instance data: they can be changed
 * per object, and waking empties those whose file is missing. Calls with a fixed clip pass a
 * pointer to member to the private Effect, while those that depend on a star, booster or combo ask
 * a ClipFor method first. A separate component gives a button its click sound.
 */
#pragma once
#include <string>
#include <vector>

#include "game/core/singleton.h"
#include "game/core/shared_enums.h"

namespace eng::ui {
class Button;
}

namespace tf {

// The game's clips, one operation per game sound. Clips are resource paths; the generated
// sounds live under "Audio/".
class AudioPlayer : public MonoSingleton<AudioPlayer> {
 public:
  // A new path added to this group also belongs in AllClips, or a missing file goes unreported.
  std::string _clickButton = "Audio/click_button";
  std::string _fall = "Audio/fall";
  std::string _levelComplete = "Audio/level_complete";
  std::string _getStar = "Audio/get_star";
  std::string _starWin1 = "Audio/star_win1";
  std::string _starWin2 = "Audio/star_win2";
  std::string _starWin3 = "Audio/star_win3";
  std::string _gameWin = "Audio/game_win";
  std::string _failedGame = "Audio/failed_game";
  std::string _bubble = "Audio/bubble";
  // Used twice: as a one-shot for a created booster and as the loop behind PlayGetCoin.
  std::string _createBooster = "Audio/create_booster";
  std::string _lineMissile = "Audio/line_missile";
  std::string _magicBall = "Audio/magic_ball";
  std::string _bomb = "Audio/bomb";
  std::string _mahjongDestroy = "Audio/mahjong_destroy";
  std::string _pop2 = "Audio/pop2";
  std::string _completeGoal = "Audio/complete_goal";
  // Shared by PlayCompleteAllGoals and PlayDropFish, so changing it alters both.
  std::string _wow = "Audio/wow";
  std::string _combo2 = "Audio/combo2";
  std::string _combo3 = "Audio/combo3";
  std::string _combo4 = "Audio/combo4";
  std::string _combo5 = "Audio/combo5";
  std::string _startGame = "Audio/start_game";
  std::string _chestBroken = "Audio/chest_broken";
  // The two music paths go to PlayBGM, so they loop, fade and follow the music switch instead of
  // the sound switch.
  std::string _homeSceneBGM = "Audio/Music/home_bgm";
  std::string _inGameBGM = "Audio/Music/ingame_bgm";

  // Every clip setting, for checks.
  std::vector<std::string*> AllClips();

  static void PlayButtonClickAudio();
  static void PlayMahjongFall();
  static void PlayLevelComplete();
  static void PlayGetStar();
  // Picks the clip by star number, unlike the overload above, which plays one fixed clip; numbers
  // outside 1 to 3 are silent.
  static void PlayGetStar(int star);
  static void PlayWinGame();
  static void PlayFailedGame();
  static void PlayBubble();
  static void PlayCreateBooster();
  static void PlayBoosterEffect(BoostType type);
  static void PlayDestroyMahjong();
  static void PlayPop2();
  static void PlayCompleteGoal();
  static void PlayCompleteAllGoals();
  static void PlayDropFish();
  static void PlayComboEffect(int combo);
  static void PlayStartGame();
  static void PlayChestBroken();
  // The booster-creation sound looped for `seconds` on the loop source.
  static void PlayGetCoin(float seconds);
  static void PlayHomeSceneBGM();
  static void PlayInGameBGM();

  // The clip each choice plays (empty: nothing), for the operations that pick one.
  std::string ClipForStar(int star) const;
  // Has a fallback clip for unlisted types, so the result is empty only if the chosen path is.
  std::string ClipForBooster(BoostType type) const;
  std::string ClipForCombo(int combo) const;

 protected:
  void HandleWake() override;

 private:
  static void Effect(std::string AudioPlayer::*clip, float seconds);
  static void Effect(const std::string& clip, float seconds);
};

// Gives a button the click sound.
class AudioButtonPlayer : public eng::Component {
 public:
  eng::ui::Button* _button = nullptr;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Zero means not subscribed.
  int clickId_ = 0;
};

}  // namespace tf
