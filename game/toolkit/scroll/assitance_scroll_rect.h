#pragma once
#include "engine/ui/scroll_rect.h"

namespace tf {

// A horizontal scroll view that reports each swipe when it ends: which way, whether it
// crossed half the view and whether it was a flick. The page strip of the home screen pages
// on these reports (ContentSlideRegulator); the view itself never drags past its ends.
class AssitanceScrollRect : public eng::ui::ScrollRect {
 public:
  static void Describe(eng::ClassBuilder<AssitanceScrollRect>& b);
  // A flick: shorter than this many seconds of dragging and at least kFastDistance long.
  static constexpr float kFastTime = 0.1f;
  static constexpr float kFastDistance = 50.f;

  eng::Event<bool, bool, bool> OnSlideEnd;  // slid left, long, fast
  eng::Event<> OnTouch;                     // a drag begins
  bool IsDragging = false;

  void OnBeginDrag(eng::ui::PointerEventData& e) override;
  void OnDrag(eng::ui::PointerEventData& e) override;
  void OnEndDrag(eng::ui::PointerEventData& e) override;
  // Pages turn by swipes and keys; the wheel is left to the lists on the pages.
  void OnScroll(eng::ui::PointerEventData&) override {}

  // Pointer x at the start and end of the last drag, in the view's units.
  float _startDragX = 0, _endDragX = 0;
  float _holdTime = 0;  // seconds of dragging so far

 private:
  float PointerX(eng::Vec2 screen) const;
};

}  // namespace tf
