#pragma once
#include "engine/ui/event_system.h"

namespace eng::ui {

// A viewport onto a larger content rectangle that the pointer drags, with inertia after a
// fling and elastic edges (the content can be pulled past an edge and springs back).
class ScrollRect : public Component, public PointerHandler {
 public:
  static void Describe(ClassBuilder<ScrollRect>& b);
  enum class MovementType { Unrestricted, Elastic, Clamped };
  Handle<RectTransform> content;
  Handle<RectTransform> viewport;  // its own rectangle when empty
  bool horizontal = true, vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;        // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 80;     // units per wheel notch

  Event<Vec2> onValueChanged;  // the normalised position
  Event<const PointerEventData&> onBeginDrag, onDrag, onEndDrag;

  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  // 0..1 per axis: x from the left, y from the bottom (1 = scrolled to the top).
  Vec2 normalizedPosition();
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(1, v); }

  // Content and viewport bounds in viewport units (content at least as large as the view).
  Rect contentBounds();
  Rect viewBounds();

  int handles() const override { return kDrag | kScroll; }
  void OnInitializePotentialDrag(PointerEventData&) override { velocity_ = {}; }
  void OnBeginDrag(PointerEventData&) override;
  void OnDrag(PointerEventData&) override;
  void OnEndDrag(PointerEventData&) override;
  // The wheel scrolls along the view's axis (a horizontal-only view takes the vertical wheel
  // too), stopping at the ends.
  void OnScroll(PointerEventData&) override;

 protected:
  void LateUpdate() override;

 private:
  RectTransform* view() const;
  void SetNormalizedAxis(int axis, float v);
  void SetContentAnchoredPosition(Vec2 p);
  Vec2 CalculateOffset(Vec2 delta);
  void Refresh();
  Vec2 velocity_{};
  Vec2 pointerStart_{}, contentStart_{}, prevPosition_{};
  bool dragging_ = false, havePrev_ = false;
};

}  // namespace eng::ui
