/*
 * Animates a list entry climbing one place, and scrolls the list to follow an entry. MoveTargetUp
 * swaps the entry for two spacers and floats it on the viewport; Update then grows one spacer,
 * shrinks the other and raises the entry by the same amount. Finish puts the entry where the
 * growing spacer stood, takes the spacers out and raises OnUp. The scrolling methods work apart
 * from the lift, and the two animated ones share a single tween handle.
 */
#include "game/toolkit/scroll/scroll_view_entry_mover.h"

#include <algorithm>
#include <cmath>

#include "engine/layout/properties.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace tf {

using eng::ui::RectOf;
using eng::ui::RectTransform;

void ScrollViewEntryMover::Awake() {
  // The scroll view is resolved first because the content and the viewport are taken from it when
  // they are unset.
  if (!_rect) _rect = GetComponent<eng::ui::ScrollRect>();
  if (!_content && _rect && _rect->content) _content = _rect->content.get();
  if (!_viewPort && _rect) _viewPort = _rect->viewport ? _rect->viewport.get() : RectOf(gameObject());
  if (_content) {
    if (!_fitter) _fitter = _content->GetComponent<eng::ui::ContentSizeFitter>();
    if (!_group) _group = _content->GetComponent<eng::ui::VerticalLayoutGroup>();
  }
}

// The slot is a reference to the member, so the spacer is created once and reused. Finish parks it
// outside the content, hence the reparenting here. _content must be set.
RectTransform* ScrollViewEntryMover::Spacer(RectTransform*& slot, const char* name) {
  if (!slot) {
    slot = RectOf(eng::Object::Create(name, _content->gameObject()));
    slot->gameObject()->AddComponent<eng::ui::LayoutElement>();
  }
  slot->gameObject()->SetActive(true);
  if (slot->gameObject()->parent() != _content->gameObject()) slot->gameObject()->SetParent(_content->gameObject(), false);
  return slot;
}

// The height goes to both the rect and the layout element, so the two agree whichever the layout
// reads.
void ScrollViewEntryMover::SetHeight(RectTransform* spacer, float h) {
  spacer->sizeDelta.y = h;
  if (auto* le = spacer->GetComponent<eng::ui::LayoutElement>()) le->preferredHeight = h;
}

void ScrollViewEntryMover::Relayout() { eng::ui::Canvas::ForceUpdateCanvases(); }

void ScrollViewEntryMover::MoveTargetUp() {
  if (!_moveTarget || !_content || !_viewPort || isMoving()) return;
  // Sibling indices give the places in the list, so the entry has to be a direct child of the
  // content.
  if (_moveTarget->parent() != _content->gameObject()) return;
  const int place = _moveTarget->GetSiblingIndex();
  if (place == 0) return;  // already first
  Relayout();
  RectTransform* entry = RectOf(_moveTarget);
  const eng::Vec2 size = entry->rect().size();
  // The old place keeps the entry's room; the new one, a place up, opens from nothing.
  RectTransform* origin = Spacer(_rectOriginLocator, "Origin");
  origin->sizeDelta.x = size.x;
  SetHeight(origin, size.y);
  if (auto* le = origin->GetComponent<eng::ui::LayoutElement>()) le->preferredWidth = size.x;
  // Example: lifting C in A, B, C gives A, B, Origin, C here, then A, Target, B, Origin, C, and
  // once C leaves for the viewport A, Target, B, Origin.
  origin->gameObject()->SetSiblingIndex(place);
  RectTransform* target = Spacer(_rectTargetLocator, "Target");
  target->sizeDelta.x = size.x;
  SetHeight(target, 0);
  if (auto* le = target->GetComponent<eng::ui::LayoutElement>()) le->preferredWidth = size.x;
  target->gameObject()->SetSiblingIndex(place - 1);
  // The entry floats on the viewport where it was, at its height.
  _moveTarget->SetParent(_viewPort->gameObject(), true);
  entry->sizeDelta = size;
  Relayout();
  // Read after the relayout; Update adds the grown height to this fixed base instead of
  // accumulating steps.
  _originY = _moveTarget->localPosition.y;
  _targetHeight = size.y;
  _grown = 0;
  // The lift starts next frame, once the list has laid out around the gap.
  _startPending = true;
}

void ScrollViewEntryMover::Update() {
  if (_startPending) {
    _startPending = false;
    _isScaling = true;
    return;
  }
  if (!_isScaling) return;
  // With the entry or a spacer gone, the lift just stops, without Finish and without OnUp.
  if (!_moveTarget || !_rectTargetLocator || !_rectOriginLocator) {
    _isScaling = false;
    return;
  }
  // Capped so the last step lands exactly on the target. A height of 80 at speed 300 and 0.02 s
  // frames grows by 6 a frame and arrives on the 14th.
  _grown = std::min(_targetHeight, _grown + _moveSpeed * eng::GameTime().deltaTime);
  SetHeight(_rectTargetLocator, _grown);
  // The two spacer heights always add up to the entry's height, so the rows below the old place do
  // not shift while the gap moves.
  SetHeight(_rectOriginLocator, _targetHeight - _grown);
  _moveTarget->localPosition.y = _originY + _grown;
  Relayout();
  if (_grown >= _targetHeight) Finish();
}

void ScrollViewEntryMover::Finish() {
  // Cleared before OnUp is raised, so a listener can start the next lift from inside the event.
  _isScaling = _startPending = false;
  if (!_moveTarget || !_content) return;
  eng::Object* entry = _moveTarget;
  int place = _rectTargetLocator ? _rectTargetLocator->gameObject()->GetSiblingIndex() : 0;
  entry->SetParent(_content->gameObject(), false);
  entry->SetSiblingIndex(place);
  // The spacers leave the list (kept, hidden, for the next lift).
  for (RectTransform* s : {_rectTargetLocator, _rectOriginLocator}) {
    if (!s) continue;
    // Left in the content, even hidden, the spacers would still count as children and upset the
    // sibling indices, including the lookup of the entry below.
    s->gameObject()->SetParent(_viewPort ? _viewPort->gameObject() : gameObject(), false);
    s->gameObject()->SetActive(false);
  }
  Relayout();
  const int at = entry->GetSiblingIndex();
  eng::Object* below = at + 1 < _content->gameObject()->childCount() ? _content->gameObject()->GetChild(at + 1) : nullptr;
  OnUp.Invoke(below, entry);
}

void ScrollViewEntryMover::StopMove() {
  if (!isMoving()) return;
  Finish();
}

void ScrollViewEntryMover::ScrollUp() {
  if (!_moveTarget || !_content) return;
  const float height = RectOf(_moveTarget)->rect().height;
  const float from = _content->anchoredPosition.y;
  // Stops at 0: from 250 with a height of 80 it goes to 170, from 50 to 0.
  const float to = std::max(0.f, from - height);
  eng::Handle<RectTransform> content(_content);
  // Ends any earlier scroll tween, which would otherwise move the same content at the same time.
  _scroll.Kill();
  _scroll = eng::DoValue(this, from, to, 0.5f, [content](float y) {
    if (content) content->anchoredPosition.y = y;
  });
}

void ScrollViewEntryMover::SetTargetUpToCenter() {
  if (!_moveTarget || !_content || !_rect || _moveTarget->parent() != _content->gameObject()) return;
  const int n = _content->gameObject()->childCount();
  if (n == 0) return;
  const int i = _moveTarget->GetSiblingIndex();
  // 1 is the top of the list. With 20 entries and the target at index 10 this gives 1 - 13/20 =
  // 0.35.
  const float want = 1 - (float)(i + 3) / (float)n;
  const float now = _rect->verticalNormalizedPosition();
  // Only ever scrolls towards the top: at 0.5 in that example nothing happens, at 0.2 the view
  // moves up to 0.35.
  if (now >= want) return;
  eng::Handle<eng::ui::ScrollRect> rect(_rect);
  _scroll.Kill();
  _scroll = eng::DoValue(this, now, std::clamp(want, 0.f, 1.f), 0.3f, [rect](float v) {
    if (rect) rect->SetVerticalNormalizedPosition(v);
  });
}

void ScrollViewEntryMover::SetTargetToBottom() {
  if (!_moveTarget || !_content || !_viewPort) return;
  Relayout();
  // The entry's lower edge on the view's lower edge, whatever the content's anchor and pivot.
  RectTransform* entry = RectOf(_moveTarget);
  eng::Affine toView = _viewPort->canvasMatrix().Inverse() * entry->canvasMatrix();
  const float entryBottom = toView.Apply({0, entry->rect().yMin()}).y;
  // Both edges are in the viewport's space: with the view's bottom at -300 and the entry's at
  // -350, the content rises by 50.
  _content->anchoredPosition.y += _viewPort->rect().yMin() - entryBottom;
  // Leftover scroll velocity would carry the entry away from the edge again.
  if (_rect) _rect->StopMovement();
  Relayout();
}

void ScrollViewEntryMover::Describe(eng::ClassBuilder<ScrollViewEntryMover>& b) {
  b.Field("_moveSpeed", &ScrollViewEntryMover::_moveSpeed)
      .Field("_moveTarget", &ScrollViewEntryMover::_moveTarget)
      .Field("_viewPort", &ScrollViewEntryMover::_viewPort)
      .Field("_content", &ScrollViewEntryMover::_content)
      .Field("_fitter", &ScrollViewEntryMover::_fitter)
      .Field("_group", &ScrollViewEntryMover::_group)
      .Field("_rect", &ScrollViewEntryMover::_rect);
}

}  // namespace tf
