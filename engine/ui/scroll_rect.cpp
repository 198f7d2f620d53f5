/*
 * Scrolls a content rectangle inside a view by changing its anchoredPosition, driven by drags, the
 * wheel, inertia, elastic edges or a normalised position. Limits come from comparing the content's
 * bounds with the view's, both in the view's local units. Drag events move the content directly
 * while LateUpdate measures its speed; after release LateUpdate carries on with that speed or
 * pulls the content back to an edge. Bounds reflect the last placement, so the content is placed
 * again after a move and before the bounds are next relied on.
 */
#include "engine/ui/scroll_rect.h"
#include "engine/layout/properties.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::ui {

namespace {

float& At(Vec2& v, int a) { return a == 0 ? v.x : v.y; }
float At(const Vec2& v, int a) { return a == 0 ? v.x : v.y; }

// How far the content shows past an edge when dragged over by some distance: a little over half of
// it at first, then less and less, staying below viewSize. In a 400 unit view a pull of 100 shows
// about 48. The sign follows over.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.f : 1.f);
}

// A damped spring step towards target; vel is carried from call to call. The polynomial
// approximates exp(x), so a long frame slows the approach down instead of making it blow up.
float SmoothDamp(float current, float target, float& vel, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime, x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target, to = target;
  float temp = (vel + omega * change) * dt;
  vel = (vel - omega * temp) * e;
  float out = target + (change + temp) * e;
  // An overshoot lands exactly on the target with zero velocity.
  if ((to - current > 0) == (out > to)) {
    out = to;
    vel = dt > 0 ? (out - to) / dt : 0;
  }
  return out;
}

}  // namespace

RectTransform* ScrollRect::view() const { return viewport ? viewport.get() : RectOf(gameObject()); }

void ScrollRect::Refresh() {
  // Re-place the content now so that bounds read after a move are current.
  if (!content) return;
  // Waits until the parent has been laid out. Only the content itself is placed here; rectangles
  // below it keep their matrices until they are placed too.
  if (RectTransform* p = content->parentRect(); p && p->laidOut()) content->Place(p->rect(), p->canvasMatrix());
}

Rect ScrollRect::viewBounds() { return view()->rect(); }

// Takes the content's corners through canvas units into the view's units and boxes them, so scale
// and rotation are included.
Rect ScrollRect::contentBounds() {
  if (!content) return {};
  Affine toView = view()->canvasMatrix().Inverse() * content->canvasMatrix();
  Rect r = content->rect();
  Vec2 c[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (auto& p : c) {
    Vec3 q = toView.Apply(p);
    x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
  }
  // Content smaller than the view behaves as if it were as large, around its pivot.
  Rect v = viewBounds();
  // In a 400 high view, content 300 high with pivot y 1 gets the missing 100 added below, which
  // keeps its top as the resting edge.
  float ex = v.width - (x1 - x0), ey = v.height - (y1 - y0);
  if (ex > 0) { x0 -= ex * content->pivot.x; x1 += ex * (1 - content->pivot.x); }
  if (ey > 0) { y0 -= ey * content->pivot.y; y1 += ey * (1 - content->pivot.y); }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The correction that brings the content back to an edge once it has moved by delta. With the view
// starting at 0 and the content's left edge at 0, a delta of 30 opens a gap and returns -30.
// Bounds at least as large as the view mean that one axis cannot have a gap at both ends.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) {
  Vec2 off{};
  if (movementType == MovementType::Unrestricted || !content) return off;
  Rect c = contentBounds(), v = viewBounds();
  for (int a = 0; a < 2; ++a) {
    if (!(a == 0 ? horizontal : vertical)) continue;
    float mn = At(c.min(), a) + At(delta, a), mx = At(c.max(), a) + At(delta, a);
    if (mn > At(v.min(), a)) At(off, a) = At(v.min(), a) - mn;
    else if (mx < At(v.max(), a)) At(off, a) = At(v.max(), a) - mx;
  }
  return off;
}

// Needs content to be set; the callers check it. A disabled axis keeps its present value.
void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
  if (!horizontal) p.x = content->anchoredPosition.x;
  if (!vertical) p.y = content->anchoredPosition.y;
  if (p == content->anchoredPosition) return;
  content->anchoredPosition = p;
  Refresh();
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content || !isActiveAndEnabled()) return;
  // From where the press began, so the content stays under the finger.
  pointerStart_ = view()->ScreenToLocal(e.pressPosition);
  contentStart_ = content->anchoredPosition;
  dragging_ = true;
  onBeginDrag.Invoke(e);
}

// Works from the start of the drag rather than adding up steps, so edge corrections do not
// accumulate.
void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vec2 local = view()->ScreenToLocal(e.position);
  Vec2 pos = contentStart_ + (local - pointerStart_);
  // The bounds describe the content where it is now, hence a delta from its current position and
  // not from the start.
  Vec2 off = CalculateOffset(pos - content->anchoredPosition);
  pos = pos + off;
  if (movementType == MovementType::Elastic) {
    Rect v = viewBounds();
    if (off.x != 0) pos.x -= RubberDelta(off.x, v.width);
    if (off.y != 0) pos.y -= RubberDelta(off.y, v.height);
  }
  SetContentAnchoredPosition(pos);
  onDrag.Invoke(e);
}

// velocity_ is left as LateUpdate measured it, which is what makes the fling.
void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (!dragging_) return;
  dragging_ = false;
  onEndDrag.Invoke(e);
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!content || !isActiveAndEnabled() || dragging_) return;
  Vec2 turns = e.scrollDelta;
  if (horizontal && !vertical && turns.x == 0) turns.x = -turns.y;
  Vec2 delta{0, 0};
  // Away from the player shows what is above (and to the left): the content moves down (right).
  if (vertical) delta.y = -turns.y * scrollSensitivity;
  if (horizontal) delta.x = -turns.x * scrollSensitivity;
  if (delta == Vec2{}) return;
  Refresh();
  // Never past an end (nor further past one it was pulled over).
  Rect c = contentBounds(), v = viewBounds();
  for (int a = 0; a < 2; ++a) {
    // With 30 units hidden on the left a step of 80 becomes 30; with the content already pulled
    // over that edge it becomes 0.
    float& d = At(delta, a);
    if (d > 0) d = std::min(d, std::max(0.f, At(v.min(), a) - At(c.min(), a)));
    else if (d < 0) d = std::max(d, std::min(0.f, At(v.max(), a) - At(c.max(), a)));
  }
  Vec2 before = content->anchoredPosition;
  Vec2 pos = before + delta;
  // The wheel ends a running fling, even at an end where nothing moves and the event is not marked
  // used.
  velocity_ = {};
  if (pos == before) return;
  SetContentAnchoredPosition(pos);
  e.used = true;
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  // Unscaled time keeps scrolling alive while the game's time is slowed or stopped.
  float dt = GameTime().unscaledDeltaTime;
  if (dt <= 0) return;
  // Game code may have moved the content since the canvas last placed it.
  Refresh();
  Vec2 offset = CalculateOffset({});
  if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
    Vec2 pos = content->anchoredPosition;
    for (int a = 0; a < 2; ++a) {
      if (movementType == MovementType::Elastic && At(offset, a) != 0) {
        float speed = At(velocity_, a);
        At(pos, a) = SmoothDamp(At(pos, a), At(pos, a) + At(offset, a), speed, elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        At(velocity_, a) = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the decay independent of frame rate: at 0.135 and 60 frames
        // a second, 1000 becomes about 967 after one frame.
        At(velocity_, a) *= std::pow(decelerationRate, dt);
        if (std::fabs(At(velocity_, a)) < 1) At(velocity_, a) = 0;
        At(pos, a) += At(velocity_, a) * dt;
      } else {
        At(velocity_, a) = 0;
      }
    }
    if (movementType == MovementType::Clamped) pos = pos + CalculateOffset(pos - content->anchoredPosition);
    SetContentAnchoredPosition(pos);
  }
  // Blends the measured speed in gradually, about a sixth per frame at 60 frames a second, so one
  // uneven frame does not decide the fling. It must run before prevPosition_ is updated below.
  if (dragging_ && inertia && havePrev_) {
    Vec2 now = (content->anchoredPosition - prevPosition_) / dt;
    velocity_ = velocity_ + (now - velocity_) * std::min(1.f, dt * 10);
  }
  if (!havePrev_ || content->anchoredPosition != prevPosition_) {
    // The first pass just records a position and raises no event. prevPosition_ is read after the
    // handlers, so a move made by one of them does not raise another event next frame.
    if (havePrev_) onValueChanged.Invoke(normalizedPosition());
    prevPosition_ = content->anchoredPosition;
    havePrev_ = true;
  }
}

// The hidden length before the view's start, as a share of all that is hidden: 150 of 600 gives
// 0.25. When nothing is hidden the answer is 0 or 1, which avoids dividing by zero.
Vec2 ScrollRect::normalizedPosition() {
  Rect c = contentBounds(), v = viewBounds();
  Vec2 out;
  for (int a = 0; a < 2; ++a) {
    float hidden = At(c.size(), a) - At(v.size(), a);
    At(out, a) = hidden > 0.001f ? (At(v.min(), a) - At(c.min(), a)) / hidden : (At(v.min(), a) > At(c.min(), a) ? 1.f : 0.f);
  }
  return out;
}

// The inverse of normalizedPosition: 0.25 with 600 hidden puts the content's start 150 before the
// view's. The value is not clamped and a disabled axis is moved too. Any fling stops on both axes.
void ScrollRect::SetNormalizedAxis(int axis, float value) {
  if (!content) return;
  Rect c = contentBounds(), v = viewBounds();
  float hidden = At(c.size(), axis) - At(v.size(), axis);
  float wantMin = At(v.min(), axis) - value * hidden;
  Vec2 p = content->anchoredPosition;
  At(p, axis) += wantMin - At(c.min(), axis);
  content->anchoredPosition = p;
  Refresh();
  velocity_ = {};
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  SetNormalizedAxis(0, p.x);
  SetNormalizedAxis(1, p.y);
}


void ScrollRect::Describe(ClassBuilder<ScrollRect>& b) {
  b.Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Enum("movementType", &ScrollRect::movementType, {"Unrestricted", "Elastic", "Clamped"})
      .Field("elasticity", &ScrollRect::elasticity)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .EventField("onValueChanged", &ScrollRect::onValueChanged);
}

}  // namespace eng::ui
