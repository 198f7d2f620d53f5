#pragma once
#include <string>

#include "engine/core/math.h"
#include "engine/seq/seq.h"
#include "engine/tween/tween.h"
#include "game/app/scene_element/scene_element.h"

namespace eng::ui {
class Text;
}

namespace eng {
template <class C> class ClassBuilder;
}

namespace tf {

enum class DisplaySpeedType : int { Slow = 0, Medium1 = 1, Medium2 = 2, Fast = 3 };

// One count-up pace: steps of `Step` every `StepDuration` seconds, none started once
// `Duration` seconds of steps have passed (then it jumps to the target).
struct IntDisplaySpeed {
  DisplaySpeedType Type = DisplaySpeedType::Slow;
  float Duration = 0.4f;
  int Step = 1;
  float StepDuration = 0.2f;
};

// A small squash-and-stretch pulse on a counter, from the second count-up step on.
class NumberScaleAnim : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<NumberScaleAnim>& b);
  int _funcTimeToScale = 2;
  eng::Vec3 _scaleValue{0.9f, 1.1f, 1};
  float _scaleTime = 0.1f;

  // Counts one step; from the `_funcTimeToScale`-th on, every call pulses.
  void FuncScale();
  void PlayScaleAnim();
  bool NeedScale() const { return _funcTimer >= _funcTimeToScale; }
  bool IsPlaying() const { return _isPlaying; }

 protected:
  void OnEnable() override;

 private:
  int _funcTimer = 0;
  bool _isPlaying = false;
  eng::TweenHandle _tween;
};

// A number label that counts up in small timed steps (faster for larger gains) and shows
// decreases at once.
class IntNumberDisplayer : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<IntNumberDisplayer>& b);
  IntDisplaySpeed _slowSpeed{DisplaySpeedType::Slow, 0.4f, 1, 0.2f};
  IntDisplaySpeed _medium1Speed{DisplaySpeedType::Medium1, 0.7f, 2, 0.1f};
  IntDisplaySpeed _medium2Speed{DisplaySpeedType::Medium2, 0.8f, 2, 0.05f};
  NumberScaleAnim* _anim = nullptr;

  int Number() const { return _number; }
  // Animates towards a larger value; a smaller one (or any while disabled) shows at once.
  void SetNumber(int value);
  // Stores and shows at once.
  void ResetNumber(int value);
  // Shows without storing.
  void ChangeDirect(int value);
  void SetStringText(const std::string& text);
  // Stops the running count-up (the label keeps what it shows).
  void HandleOldAnim();
  bool IsCounting() const { return (bool)_running; }

 protected:
  void OnEnable() override;

 private:
  eng::Seq<> CountUp(int from, int to, IntDisplaySpeed first, bool twoPhases);
  eng::Seq<> Phase(int from, int to, IntDisplaySpeed speed);
  int _number = 0;
  DelayGetComponent<eng::ui::Text> _normalText;
  eng::SeqHandle _running;
};

}  // namespace tf
