#pragma once
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

namespace eng {
template <class C> class ClassBuilder;
}

namespace tf {

// A filled image that moves towards a target at a fixed speed, with a marker riding on the
// fill's edge. It switches itself off when it gets there (or to the end) and on again with the
// next Reset or UpdateProgress.
class ProgressBarFilled : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<ProgressBarFilled>& b);
  eng::ui::Image* _rectBar = nullptr;
  eng::Object* _cursorTrans = nullptr;
  float _barMoveSpeed = 1;

  virtual void Reset(float fill);
  virtual void UpdateProgress(float target);
  float CurrentPercentage() const;
  float Target() const { return _currentTargetPercentage; }

  eng::Event<> OnProgressOver;  // the fill reached the end
  eng::Event<> OnProgressStop;  // the fill reached the target

 protected:
  void Update() override;
  virtual void PlaceCursor(float fill);
  float _currentTargetPercentage = 0;
};

// The same without the marker; it only wakes again when the target changes.
class ProgressBarFilledOnly : public ProgressBarFilled {
 public:
  static void Describe(eng::ClassBuilder<ProgressBarFilledOnly>& b);
  void Reset(float fill) override;
  void UpdateProgress(float target) override;

 protected:
  void PlaceCursor(float) override {}
};

enum class NumberProgressType : int { NumToNum = 0, Percentage = 1 };

// Prints a bar's fill as "n/max" or as a percentage.
class NumberProgress : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<NumberProgress>& b);
  ProgressBarFilled* _progresss = nullptr;
  eng::ui::Text* _textDisplay = nullptr;
  NumberProgressType _type = NumberProgressType::NumToNum;
  int _max = 10;

  void Reset(int max);
  // The text for a fill (halfway values go to the even number).
  std::string TextFor(float fill) const;

 protected:
  void Update() override;

 private:
  void Write();
};

}  // namespace tf
