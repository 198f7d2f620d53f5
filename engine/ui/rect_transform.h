#pragma once
#include "engine/core/engine.h"

namespace eng::ui {

// Kind bits (Component::KindBits) of the interface components that most objects lack and that
// every layout, drawing and input walk asks each object for.
enum UiKindBit : uint32_t {
  kKindCanvas = 1u << 0,
  kKindCanvasGroup = 1u << 1,
  kKindRectMask = 1u << 2,
  kKindLayoutGroup = 1u << 3,
  kKindLayoutElement = 1u << 4,
  kKindSizeFitter = 1u << 5,
};
#define TILEFALL_UI_KIND(bit)                              \
  static constexpr uint32_t kKindBit = bit;                \
  uint32_t KindBits() const override { return kKindBit; }

class Canvas;

// An axis-aligned rectangle; y grows upwards in interface space.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

// A rectangle of the interface, placed inside its parent's rectangle by anchors (fractions of
// the parent), a pivot (fraction of itself) and offsets in canvas units. The object's local
// scale and rotation apply about the pivot, so scale and rotate tweens work on controls.
// Rectangles are recomputed by the canvas before input is routed and before drawing; call
// Canvas::ForceUpdateCanvases() to read them right after changing something.
class RectTransform : public Component {
 public:
  static void Describe(ClassBuilder<RectTransform>& b);
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{};

  // Offsets of the lower-left and upper-right corners from their anchors.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }
  // Fills the parent, inset by the given margins.
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  // Size along an axis (0 = x, 1 = y) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in local units, relative to the pivot (from the last layout).
  Rect rect() const { return rect_; }
  Vec2 size() const { return rect_.size(); }
  // Local units to canvas units (origin at the canvas's lower-left corner).
  const Affine& canvasMatrix() const { return toCanvas_; }
  Canvas* canvas() const;
  RectTransform* parentRect() const;

  // Corners in screen pixels with y up (lower-left, upper-left, upper-right, lower-right).
  void GetWorldCorners(Vec2 out[4]) const;
  // Bounding box in screen pixels, origin top-left, y down (as the pointer reports).
  Rect ScreenRect() const;
  // Screen pixel (top-left origin) to a point in this rectangle's local units.
  Vec2 ScreenToLocal(Vec2 screen) const;
  Vec2 LocalToScreen(Vec2 local) const;
  bool ContainsScreenPoint(Vec2 screen) const { return rect_.Contains(ScreenToLocal(screen)); }

  // Layout side: places this rectangle inside the parent rectangle (local units of the parent).
  void Place(const Rect& parentRect, const Affine& parentToCanvas);
  bool laidOut() const { return laidOut_; }
  // A layout group placed it: the next placement ignores any direct move of the object.
  void MarkDriven() { driven_ = true; }

 private:
  Rect rect_;
  Affine toCanvas_;
  Vec3 writtenPosition_{};
  Vec2 writtenAnchorRef_{};
  const Object* placedParent_ = nullptr;
  bool laidOut_ = false;
  bool driven_ = false;
};

// The rectangle of an object; added when missing.
RectTransform* RectOf(Object* o);

}  // namespace eng::ui
