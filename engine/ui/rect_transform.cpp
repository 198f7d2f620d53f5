/*
 * Resolves anchors, pivot, size and offsets into a rectangle plus a matrix to canvas units, and
 * converts points between that rectangle and the screen. Place does the resolving and stores the
 * result; the corner, bounding box and point conversions read what it stored, so a field changed
 * since then shows up in them after the next placement. Parents must be placed before their
 * children, because Place takes the parent's finished rectangle and matrix.
 */
#include "engine/ui/rect_transform.h"
#include "engine/layout/properties.h"

#include <algorithm>

#include "engine/ui/canvas.h"

namespace eng::ui {

static Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

Vec2 RectTransform::offsetMin() const { return anchoredPosition - Mul(sizeDelta, pivot); }
Vec2 RectTransform::offsetMax() const { return anchoredPosition + Mul(sizeDelta, Vec2{1 - pivot.x, 1 - pivot.y}); }

// Moves the lower-left corner and leaves the upper-right one where it is, by splitting the change
// between size and position. With pivot 0.5, size 100 and position 0, the offset goes from -50 to
// -30 as size 80 and position 10, and the other corner stays at 50.
void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 d = v - offsetMin();
  sizeDelta = sizeDelta - d;
  anchoredPosition = anchoredPosition + Mul(d, Vec2{1 - pivot.x, 1 - pivot.y});
}

void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 d = v - offsetMax();
  sizeDelta = sizeDelta + d;
  anchoredPosition = anchoredPosition + Mul(d, pivot);
}

// With pivot 0.5, left 10 and right 30 give sizeDelta.x -40 and anchoredPosition.x -10, hence
// offsets of 10 and -30 from the parent's edges.
void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {-(left + right), -(bottom + top)};
  // The pivot point sits between the insets.
  anchoredPosition = {left * (1 - pivot.x) - right * pivot.x, bottom * (1 - pivot.y) - top * pivot.y};
}

// Solves size = span * parentSize + sizeDelta for sizeDelta: 300 units with anchors spanning an
// 800 wide parent store -500. The parent's size is the one from its last placement, or 0 without a
// parent rectangle.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  RectTransform* p = parentRect();
  float parentSize = p ? (axis == 0 ? p->rect().width : p->rect().height) : 0;
  float span = axis == 0 ? anchorMax.x - anchorMin.x : anchorMax.y - anchorMin.y;
  (axis == 0 ? sizeDelta.x : sizeDelta.y) = size - span * parentSize;
}

Canvas* RectTransform::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

RectTransform* RectTransform::parentRect() const {
  Object* p = gameObject()->parent();
  return p ? p->GetComponent<RectTransform>() : nullptr;
}

// The pivot rests at anchorRef + anchoredPosition. A position that differs from the last one
// written here is taken as a direct move and folded back into anchoredPosition: with the reference
// at 400, a move from 450 to 470 changes it from 50 to 70. Under the same parent the old reference
// is used, so a parent resized meanwhile does not distort the result.
void RectTransform::Place(const Rect& parent, const Affine& parentToCanvas) {
  Vec2 amin = parent.min() + Mul(anchorMin, parent.size());
  Vec2 amax = parent.min() + Mul(anchorMax, parent.size());
  Vec2 size = (amax - amin) + sizeDelta;
  Vec2 anchorRef = amin + Mul(amax - amin, pivot);
  Object* o = gameObject();
  // Something moved the object directly (a move tween, or a new parent keeping the position
  // on screen): keep that position.
  if (laidOut_ && !driven_ && (o->localPosition.x != writtenPosition_.x || o->localPosition.y != writtenPosition_.y))
    anchoredPosition = Vec2{o->localPosition.x, o->localPosition.y} - (o->parent() == placedParent_ ? writtenAnchorRef_ : anchorRef);
  placedParent_ = o->parent();
  Vec2 pos = anchorRef + anchoredPosition;
  o->localPosition = {pos.x, pos.y, o->localPosition.z};
  writtenPosition_ = o->localPosition;
  writtenAnchorRef_ = anchorRef;
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  // Taken after localPosition is written, so the matrix holds the new position.
  toCanvas_ = parentToCanvas * o->LocalMatrix();
  laidOut_ = true;
  // Lasts for one placement; a layout group has to mark the child again each time.
  driven_ = false;
}

static Canvas* RootOf(const RectTransform* rt) {
  Canvas* c = rt->canvas();
  return c ? c->rootCanvas() : nullptr;
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  Rect r = rect_;
  Vec2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  Canvas* c = RootOf(this);
  float s = c ? c->scaleFactor() : 1.f;
  for (int i = 0; i < 4; ++i) {
    Vec3 p = toCanvas_.Apply(local[i]);
    out[i] = {p.x * s, p.y * s};
  }
}

// Flips y for the top-left origin: on a 1080 pixel screen a box from y 100 to 200 starts at 880.
Rect RectTransform::ScreenRect() const {
  Vec2 c[4];
  GetWorldCorners(c);
  float h = (float)Screen::height();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  }
  return {x0, h - y1, x1 - x0, y1 - y0};
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const {
  Canvas* c = RootOf(this);
  Vec2 cv = c ? c->ScreenToCanvas(screen) : screen;
  return toCanvas_.Inverse().Apply(cv).xy();
}

Vec2 RectTransform::LocalToScreen(Vec2 local) const {
  Canvas* c = RootOf(this);
  Vec2 cv = toCanvas_.Apply(local).xy();
  return c ? c->CanvasToScreen(cv) : cv;
}

// May change the object: a missing RectTransform is added with its default values. Null gives
// null.
RectTransform* RectOf(Object* o) {
  if (!o) return nullptr;
  if (auto* rt = o->GetComponent<RectTransform>()) return rt;
  return o->AddComponent<RectTransform>();
}


void RectTransform::Describe(ClassBuilder<RectTransform>& b) {
  b.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("anchoredPosition", &RectTransform::anchoredPosition);
  // Shorthands: one anchor point for both corners, and filling the parent inset by margins.
  b.Accessor<Vec2>("anchor", PropKind::Vec2, [](RectTransform& r, Vec2 a) { r.SetAnchors(a, a); },
                   [](const RectTransform& r) { return r.anchorMin; });
  Property stretch;
  stretch.name = "stretch";
  stretch.kind = PropKind::Padding;
  // false is refused like any other value that is not four margins.
  stretch.compile = [](const nlohmann::json& j, PropCompileContext& c) -> PropValue {
    if (j.is_boolean() && j.get<bool>()) return std::array<float, 4>{0, 0, 0, 0};
    if (!j.is_array() || j.size() != 4) {
      c.error = "wants true or [left, bottom, right, top] margins";
      return {};
    }
    return props::CompilePadding(j, c);
  };
  stretch.apply = [](Component& c, const PropValue& v, Binder&) {
    auto m = std::get<std::array<float, 4>>(v);
    static_cast<RectTransform&>(c).Stretch(m[0], m[1], m[2], m[3]);
  };
  stretch.get = [](const Component&) { return nlohmann::json(); };
  b.Custom(std::move(stretch));
}

}  // namespace eng::ui
