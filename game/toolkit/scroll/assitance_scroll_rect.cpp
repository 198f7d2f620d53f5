#include "game/toolkit/scroll/assitance_scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/layout/properties.h"

namespace tf {

float AssitanceScrollRect::PointerX(eng::Vec2 screen) const {
  eng::ui::RectTransform* v = viewport ? viewport.get() : eng::ui::RectOf(gameObject());
  return v->ScreenToLocal(screen).x;
}

void AssitanceScrollRect::OnBeginDrag(eng::ui::PointerEventData& e) {
  OnTouch.Invoke();
  // From where the finger went down: the drag only begins once it has moved a little.
  _startDragX = PointerX(e.pressPosition);
  _holdTime = 0;
  ScrollRect::OnBeginDrag(e);
}

void AssitanceScrollRect::OnDrag(eng::ui::PointerEventData& e) {
  ScrollRect::OnDrag(e);
  // No dragging past the ends: the strip stops at its first and last page. (Refusing the
  // update once outside, instead of clamping, would leave the strip stuck at an end.)
  if (content) {
    float x = horizontalNormalizedPosition();
    if (x < 0 || x > 1) SetHorizontalNormalizedPosition(std::clamp(x, 0.f, 1.f));
  }
  IsDragging = true;
  _holdTime += eng::GameTime().unscaledDeltaTime;
}

void AssitanceScrollRect::OnEndDrag(eng::ui::PointerEventData& e) {
  ScrollRect::OnEndDrag(e);
  _endDragX = PointerX(e.position);
  float dx = _endDragX - _startDragX;
  eng::ui::RectTransform* v = viewport ? viewport.get() : eng::ui::RectOf(gameObject());
  bool left = dx < 0;
  bool longSlide = std::fabs(dx) > v->rect().width * 0.5f;
  bool fast = _holdTime < kFastTime && std::fabs(dx) >= kFastDistance;
  IsDragging = false;
  _holdTime = 0;
  OnSlideEnd.Invoke(left, longSlide, fast);
}

void AssitanceScrollRect::Describe(eng::ClassBuilder<AssitanceScrollRect>& b) { b.Base<eng::ui::ScrollRect>(); }

}  // namespace tf
