#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/image.h"
#include "engine/tween/tween.h"
#include "game/board/board_events.h"

namespace eng::ui {
class Image;
class Text;
class RectTransform;
}  // namespace eng::ui

namespace tf {

struct Level;

// Stored total of the scores of every won attempt.
inline constexpr const char* kScoreKey = "ScoreKey";

// What the score asks the goal panel before failing a level on its last step.
class WinCheck {
 public:
  virtual ~WinCheck() = default;
  virtual bool IsWin() const = 0;
};

// The "X n" banner that rises and fades after a chain.
class Combo : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<Combo>& b);
  static constexpr const char* kTemplatePath = "LevelUI/Combo";
  eng::ui::Text* countLabel = nullptr;
  eng::ui::Image* comboImage = nullptr;
  // Pictures for combos of 2, 3, 4, and 5 or more.
  std::array<eng::SpritePtr, 4> sprites{};

  static int SpriteIndex(int n) { return n - 2 < 0 ? 0 : n - 2 > 3 ? 3 : n - 2; }
  // Shows the banner for a combo of n, then destroys it (nobody waits for it).
  void Show(int n);
  eng::TweenSequence sequence() const { return sequence_; }

 private:
  eng::TweenSequence sequence_;
};

// The level's points, steps and stars, shown on the top bar. Everything it learns comes from
// the event bus; it is itself the argument of the win events.
class Score : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<Score>& b);
  // Scene references (any may be null).
  std::array<eng::ui::Image*, 3> Stars{};  // marks for 1, 2 and 3 stars
  eng::ui::Image* scoreProgress = nullptr; // a filled image: score against the 3-star score
  eng::ui::Text* scoreLabel = nullptr;
  eng::ui::Text* stepLabel = nullptr;
  eng::ui::Image* avatarImage = nullptr;   // shown instead of the steps when there is no limit
  std::string comboTemplate = Combo::kTemplatePath;
  eng::Handle<eng::Component> goal;        // the goal panel (a WinCheck)

  int scoreValue = 0;
  int step = 0;
  int allStep = 0;
  std::string time = "00:00";
  int tiles = 0;
  int collect = 0;
  int combo = 0;
  int booster = 0;
  int reachStar = 0;
  std::vector<int> starScores;
  int stepLimit = 0;
  int64_t beginTime = 0, endTime = 0;  // local clock, Unix milliseconds

  static int ComputeScore(int count);
  static int GetBoostScoreBase();
  int GetStar() const { return reachStar; }
  // The stored total of every won attempt.
  int GetScore() const;
  // "mm:ss" of a span; whole hours are not shown.
  static std::string FormatPlayTime(int64_t millis);

  // Stars reached by a score: the leading thresholds it meets.
  static int StarsFor(int score, const std::vector<int>& thresholds);
  int stepsLeft() const { return stepLimit - step; }
  // The banner made by the last combo (tests watch it).
  eng::Handle<Combo> lastCombo;

  void OnLevelLoaded(EventParam p);
  void OnStartGame(EventParam p);
  void OnDestroyMahjongs(EventParam p);
  void OnCollectItems(EventParam p);
  void OnMakeBooster(EventParam p);
  void OnMakeCombo(EventParam p);
  void OnOneStep(EventParam p);
  void OnRecoverStep(EventParam p);
  void OnLevelClear(EventParam p);

  void InitStarPosition();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  EventSubscriptions bus_;
  void Reset(const Level& level);
  void ShowScore(int from);
  void UpdateStars();
  void ShowSteps();
  bool GoalWon() const;
  float BarFraction() const;
  eng::TweenHandle countTween_;
  eng::TweenSequence labelScale_;
};

}  // namespace tf
