/*
 * Turns swipe reports from the scroll view into a page index and moves the content to that page.
 * OnSlideEnd and ChangePage alter the index alone; LateUpdate does the moving, a fraction of the
 * remaining distance each frame, and waits while a drag is in progress. The scroll view clears its
 * dragging flag before it reports the swipe, so easing can start towards the new page straight
 * away.
 */
#include "game/toolkit/scroll/content_slide_regulator.h"

#include <algorithm>

#include "engine/layout/properties.h"
#include "game/toolkit/scroll/assitance_scroll_rect.h"

namespace tf {

using eng::ui::RectOf;

void ContentSlideRegulator::Awake() {
  // Overwrites an index set before waking, so choose another starting page afterwards.
  _currentPageIndex = 2;
  if (!_assistanceScroll) _assistanceScroll = GetComponent<AssitanceScrollRect>();
}

void ContentSlideRegulator::OnEnable() {
  if (_assistanceScroll)
    _assistanceScroll->OnSlideEnd.Add(this, [this](bool l, bool lg, bool f) { OnSlideEnd(l, lg, f); });
}

void ContentSlideRegulator::OnDisable() {
  // Pairs with OnEnable; without it, each re-enable would add another listener and one swipe would
  // turn several pages.
  if (_assistanceScroll) _assistanceScroll->OnSlideEnd.RemoveOwner(this);
}

int ContentSlideRegulator::PageCount() const {
  if (!_assistanceScroll || !_assistanceScroll->content) return 0;
  return _assistanceScroll->content->gameObject()->childCount();
}

void ContentSlideRegulator::OnSlideEnd(bool left, bool longSlide, bool fast) {
  // A flick turns a page, and so does a slow swipe past half a page.
  if (!fast && !longSlide) return;
  if (left) {
    // The zero test is needed because with no pages the last-page check compares index + 1 with 0
    // and would let the index grow.
    if (PageCount() == 0 || IsDisplayLastPage()) return;
    ++_currentPageIndex;
  } else {
    if (IsDisplayFirstPage()) return;
    --_currentPageIndex;
  }
  OnPageChange.Invoke(_currentPageIndex);
}

void ContentSlideRegulator::ChangePage(int index) {
  int n = PageCount();
  // With 5 pages, 7 becomes 4 and -1 becomes 0. Without pages the index is kept unclamped.
  _currentPageIndex = n > 0 ? std::clamp(index, 0, n - 1) : index;
}

float ContentSlideRegulator::GetContentPosition(int index) const {
  const float width = RectOf(gameObject())->rect().width;
  if (!_assistanceScroll || !_assistanceScroll->content) return -width * index - width * 0.5f;
  // Page `index`'s left edge on the view's left edge, whatever the content's anchor and pivot.
  eng::ui::RectTransform* content = _assistanceScroll->content.get();
  eng::ui::RectTransform* view = _assistanceScroll->viewport ? _assistanceScroll->viewport.get()
                                                             : RectOf(_assistanceScroll->gameObject());
  float viewWidth = view->rect().width;
  float contentWidth = content->rect().width;
  // With pages and view 100 wide, pivot 0 and anchor 0.5, page 2 gives 0 - 50 - 200 = -250. With
  // five pages and a pivot of 0.5 it gives 250 - 50 - 200 = 0, the middle page centred.
  return content->pivot.x * contentWidth - content->anchorMin.x * viewWidth - width * index;
}

void ContentSlideRegulator::SnapToCurrentPage() {
  if (!_assistanceScroll || !_assistanceScroll->content) return;
  _contentTargetPositionX = GetContentPosition(_currentPageIndex);
  _assistanceScroll->content->anchoredPosition.x = _contentTargetPositionX;
  // Clears leftover scroll speed, which would otherwise carry the content off the page again.
  _assistanceScroll->StopMovement();
}

void ContentSlideRegulator::LateUpdate() {
  if (!_assistanceScroll || !_assistanceScroll->content || _assistanceScroll->IsDragging) return;
  // Worked out anew each frame, so the strip follows a change of page width or view size.
  _contentTargetPositionX = GetContentPosition(_currentPageIndex);
  auto* content = _assistanceScroll->content.get();
  // At speed 10, a 0.02 s frame covers a fifth of the distance. The cap makes a 0.2 s frame land
  // on the target instead of overshooting to twice the distance.
  float t = std::min(1.f, _sliderSpeed * eng::GameTime().unscaledDeltaTime);
  float x = content->anchoredPosition.x;
  x += (_contentTargetPositionX - x) * t;
  // Easing by fractions only creeps closer, so the last hundredth of a unit is closed at once.
  if (std::abs(x - _contentTargetPositionX) < 0.01f) x = _contentTargetPositionX;
  content->anchoredPosition.x = x;
  // The strip's own glide would fight the easing.
  _assistanceScroll->StopMovement();
  float n = _assistanceScroll->horizontalNormalizedPosition();
  if (n < 0 || n > 1) _assistanceScroll->SetHorizontalNormalizedPosition(std::clamp(n, 0.f, 1.f));
}

void ContentSlideRegulator::Describe(eng::ClassBuilder<ContentSlideRegulator>& b) {
  b.Field("_assistanceScroll", &ContentSlideRegulator::_assistanceScroll)
      .Field("_sliderSpeed", &ContentSlideRegulator::_sliderSpeed)
      .EventField("OnPageChange", &ContentSlideRegulator::OnPageChange);
}

}  // namespace tf
