/*
 * Moves an image's fill towards a target over successive frames and prints that fill as text.
 * Reset and UpdateProgress store a target and switch the component on; Update then steps the fill,
 * moves the marker, raises the events and switches the component off on arrival. The marker-less
 * variant wakes on a changed target instead of on each call. The text side keeps no link back to
 * the bar's events: it reads the current fill every frame.
 */
#include "game/toolkit/number/progress_bar.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/layout/properties.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace tf {

namespace {
bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }
}  // namespace

float ProgressBarFilled::CurrentPercentage() const { return _rectBar ? _rectBar->fillAmount() : 0; }

// The fill jumps here, so for a value within 0..1 the next Update finds nothing left to move: it
// raises OnProgressOver if the fill is 1, but not OnProgressStop, and switches off.
void ProgressBarFilled::Reset(float fill) {
  SetEnabled(true);
  _currentTargetPercentage = fill;
  if (_rectBar) _rectBar->SetFillAmount(fill);
  PlaceCursor(CurrentPercentage());
}

void ProgressBarFilled::UpdateProgress(float target) {
  SetEnabled(true);
  _currentTargetPercentage = target;
}

void ProgressBarFilled::Update() {
  if (!_rectBar) return;
  float before = _rectBar->fillAmount();
  float step = _barMoveSpeed * eng::GameTime().deltaTime;
  float target = std::clamp(_currentTargetPercentage, 0.f, 1.f);
  // Capping at the target makes the exact comparisons below work. From 0.5 towards 0.6 with a step
  // of 0.25, min(0.75, 0.6) gives the target itself.
  float fill = before < target ? std::min(before + step, target) : std::max(before - step, target);
  _rectBar->SetFillAmount(fill);
  PlaceCursor(fill);
  bool over = fill >= 1;
  // Requires real movement, so waking a bar that already stands at its target does not report a
  // stop.
  bool arrived = fill == target && before != target;
  if (over) OnProgressOver.Invoke();
  if (arrived) OnProgressStop.Invoke();
  // An unreachable target (outside 0..1) stops at the end it runs into.
  if (over || arrived || fill == target) SetEnabled(false);
}

void ProgressBarFilled::PlaceCursor(float fill) {
  if (!_cursorTrans) return;
  // The marker is hidden at both ends, within 0.0001. Elsewhere a 200-wide bar filled to 0.25 puts
  // it at x = 50.
  bool edge = Near(fill, 0) || Near(fill, 1);
  _cursorTrans->SetActive(!edge);
  if (edge) return;
  float width = _rectBar ? eng::ui::RectOf(_rectBar->gameObject())->rect().width : 0;
  eng::ui::RectOf(_cursorTrans)->anchoredPosition.x = width * fill;
}

void ProgressBarFilledOnly::Reset(float fill) {
  if (fill != _currentTargetPercentage) SetEnabled(true);
  _currentTargetPercentage = fill;
  if (_rectBar) _rectBar->SetFillAmount(fill);
}

void ProgressBarFilledOnly::UpdateProgress(float target) {
  if (target != _currentTargetPercentage) SetEnabled(true);
  _currentTargetPercentage = target;
}

std::string NumberProgress::TextFor(float fill) const {
  // In the default rounding mode 0.125 prints as 12 and 0.375 as 38; with a maximum of 10, a fill
  // of 0.25 prints "2/10".
  if (_type == NumberProgressType::Percentage) return std::to_string((long)std::nearbyint(fill * 100.0));
  return std::to_string((long)std::nearbyint(fill * (double)_max)) + "/" + std::to_string(_max);
}

void NumberProgress::Write() {
  if (_progresss && _textDisplay) _textDisplay->SetText(TextFor(_progresss->CurrentPercentage()));
}

void NumberProgress::Reset(int max) {
  _max = max;
  Write();
}

void NumberProgress::Update() { Write(); }

void ProgressBarFilled::Describe(eng::ClassBuilder<ProgressBarFilled>& b) {
  b.Field("_rectBar", &ProgressBarFilled::_rectBar)
      .Field("_cursorTrans", &ProgressBarFilled::_cursorTrans)
      .Field("_barMoveSpeed", &ProgressBarFilled::_barMoveSpeed);
}

void ProgressBarFilledOnly::Describe(eng::ClassBuilder<ProgressBarFilledOnly>& b) { b.Base<ProgressBarFilled>(); }

void NumberProgress::Describe(eng::ClassBuilder<NumberProgress>& b) {
  b.Field("_progresss", &NumberProgress::_progresss)
      .Field("_textDisplay", &NumberProgress::_textDisplay)
      .Enum("_type", &NumberProgress::_type, {"NumToNum", "Percentage"})
      .Field("_max", &NumberProgress::_max);
}

}  // namespace tf
