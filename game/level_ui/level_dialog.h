#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/seq/seq.h"
#include "game/board/board_events.h"
#include "game/level_ui/level_ui_events.h"
#include "game/board/level.h"

namespace eng::ui {
class Button;
class Text;
}  // namespace eng::ui

namespace tf {

class Score;

// The level scene's own dialogs (not the home screen's managed dialogs, which share the name).
namespace level {

// Opens with a pop of its child "Dialog" and closes with a shrink, then goes.
class Dialog : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<Dialog>& b);
  eng::Object* dialog = nullptr;  // the child "Dialog"; found when the dialog starts

  // Shrinks and destroys the dialog; callers that wait emit their event after it is gone.
  eng::Seq<> Close();
  // Loads the home screen alone; no life is spent or given back.
  virtual void ReturnHome();
  bool closing() const { return closing_; }

 protected:
  void Start() override;
  // Runs a button's action where it outlives the dialog's own close.
  void RunAction(eng::Seq<> action);

 private:
  bool closing_ = false;
};

// Before each attempt: the goals, the tiles that fall, and the play button.
class ReadyDialog : public Dialog {
 public:
  static void Describe(eng::ClassBuilder<ReadyDialog>& b);
  eng::Object* GolaContent = nullptr;
  eng::Object* ItemsContent = nullptr;
  eng::ui::Text* Title = nullptr;
  eng::ui::Button* PlayButton = nullptr;
  std::string goalItemTemplate = "LevelUI/GoalItem";
  std::shared_ptr<const Level> level;
  int levelIndex = 0;

  void SetGameInfo(int levelIndex, std::shared_ptr<const Level> level);
  // Bound to the play button.
  void StartGame();

 private:
  eng::Seq<> InterstitialFirst();
  eng::Seq<> Play();
  bool started_ = false;
};

// After the win: stars, score and statistics, the reward, then next, restart or home.
class LevelClearDialog : public Dialog {
 public:
  static void Describe(eng::ClassBuilder<LevelClearDialog>& b);
  eng::Object* rewardContent = nullptr;
  eng::Object* playNextContent = nullptr;
  eng::ui::Button* claimButton = nullptr;
  eng::ui::Text* scoreLabel = nullptr;
  eng::ui::Text* coinRewardLabel = nullptr;
  eng::ui::Text* catCoinRewardLabel = nullptr;
  eng::ui::Text* AdsRewardLabel = nullptr;
  eng::ui::Text* stepLabel = nullptr;
  eng::ui::Text* timeLabel = nullptr;
  eng::ui::Text* tilesLabel = nullptr;
  eng::ui::Text* collectLabel = nullptr;
  eng::ui::Text* comboLabel = nullptr;
  eng::ui::Text* boosterLabel = nullptr;
  int coinReward = 10;
  int catCoinReward = 1;
  int AdsReward = 100;
  int levelIndex = 0;  // the level cleared; the current level when 0
  int stars = 0;

  // Rewards by stars: coins by claim and cat coins (the advert adds AdsReward to the coins).
  static std::pair<int, int> RewardsFor(int stars);

  void ShowScore(const Score& score);
  void ClaimReward();
  void WatchAds();
  void NextLevel();
  void RestartLevel();
  void ReturnHome() override;
  // The claim button hides for 3 s (unused by the level flow).
  void DelayShowClaim();
  bool rewardTaken() const { return rewardTaken_; }

 protected:
  void Start() override;

 private:
  eng::Seq<> Claim(int coins, int catCoins, bool rating);
  eng::Seq<> Leave(const char* event);
  bool rewardTaken_ = false, leaving_ = false;
};

// The board filled up: restart (a life), or revive for coins or an advert.
class LevelFailedDialog : public Dialog {
 public:
  static void Describe(eng::ClassBuilder<LevelFailedDialog>& b);
  static constexpr int kReviveCoins = 100;
  void Restart();
  void Revive();
  void UseCoin();

 protected:
  void Start() override;

 private:
  void Revived();
  bool done_ = false;
};

// The steps ran out: buy more, take them for an advert, or restart.
class LevelStepOutDialog : public Dialog {
 public:
  static void Describe(eng::ClassBuilder<LevelStepOutDialog>& b);
  eng::ui::Text* buyLabel = nullptr;
  eng::ui::Text* currentCoinLabel = nullptr;
  eng::ui::Button* FreeButton = nullptr;
  int coinFee = 100;
  int stepCount = 5;

  void BuyStep();
  void FreeStep();
  void Restart();

 protected:
  void Start() override;

 private:
  void FillLabels();
  bool done_ = false;
};

// Past the last shipped level: more are coming, and the way home.
class MoreLevelsDialog : public Dialog {
 public:
  static void Describe(eng::ClassBuilder<MoreLevelsDialog>& b);
  eng::ui::Text* titleLabel = nullptr;
  eng::ui::Text* messageLabel = nullptr;
  int levelIndex = 0;
  // Past the last level: more are coming; a level whose file is damaged: it cannot be played.
  void SetLevel(int levelIndex);
  void ReturnHome() override;
};

// Where "home" is until the home screen exists: the loading screen's stand-in.
inline constexpr const char* kHomeSceneName = "HomeScene";

// The level the scene plays now.
int CurrentLevelNumber();
// What the level's title shows: its number, or a level file's name.
std::string LevelTitle(int number, const Level* level);
// A restart or the next level: one life, or "buy-health" and false when none is left.
bool TakeLifeOrAskForOne();

}  // namespace level
}  // namespace tf
