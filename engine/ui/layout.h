#pragma once
#include "engine/ui/rect_transform.h"

namespace eng::ui {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Where a block of children sits inside a larger rectangle (also used by text).
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
// 0, 0.5 or 1 along x and y (y from the top).
inline float AnchorX(TextAnchor a) { return ((int)a % 3) * 0.5f; }
inline float AnchorYFromTop(TextAnchor a) { return ((int)a / 3) * 0.5f; }

// Overrides the size a layout group gives a child; ignoreLayout leaves the child alone.
class LayoutElement : public Component {
 public:
  TILEFALL_UI_KIND(kKindLayoutElement)
  static void Describe(ClassBuilder<LayoutElement>& b);
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  bool ignoreLayout = false;
};

// A size a child asks for along an axis: its LayoutElement, else what it draws (a text's
// preferred size), else its current size.
float PreferredSize(RectTransform* rt, int axis);
float FlexibleSize(RectTransform* rt, int axis);

// Arranges its children's rectangles each layout pass (children become driven).
class LayoutGroup : public Component {
 public:
  TILEFALL_UI_KIND(kKindLayoutGroup)
  static void Describe(ClassBuilder<LayoutGroup>& b);
  Padding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // The preferred size of the whole group along an axis.
  virtual float PreferredSize(int axis) = 0;
  virtual void Arrange(RectTransform* self) = 0;

 protected:
  std::vector<RectTransform*> LayoutChildren() const;
  // Puts a child's rectangle at (x, y) from the parent's upper-left corner, y downwards.
  static void PlaceChild(RectTransform* child, const Rect& parent, float x, float yDown, float w, float h);
};

// Children in a row (horizontal) or a column (vertical).
class LinearLayoutGroup : public LayoutGroup {
 public:
  static void Describe(ClassBuilder<LinearLayoutGroup>& b);
  float spacing = 0;
  bool childControlWidth = false, childControlHeight = false;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool reverseArrangement = false;
  float PreferredSize(int axis) override;
  void Arrange(RectTransform* self) override;

 protected:
  explicit LinearLayoutGroup(int axis) : axis_(axis) {}

 private:
  int axis_;
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  static void Describe(ClassBuilder<HorizontalLayoutGroup>& b);
  HorizontalLayoutGroup() : LinearLayoutGroup(0) {}
};
class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  static void Describe(ClassBuilder<VerticalLayoutGroup>& b);
  VerticalLayoutGroup() : LinearLayoutGroup(1) {}
};

// Children in cells of one size, filled row by row from the upper-left.
class GridLayoutGroup : public LayoutGroup {
 public:
  static void Describe(ClassBuilder<GridLayoutGroup>& b);
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  float PreferredSize(int axis) override;
  void Arrange(RectTransform* self) override;
  // Columns and rows the children take for a given width of the rectangle.
  std::pair<int, int> GridShape(float width, int count) const;
};

// Sizes its own rectangle to what it contains (a layout group's or a text's preferred size).
class ContentSizeFitter : public Component {
 public:
  TILEFALL_UI_KIND(kKindSizeFitter)
  static void Describe(ClassBuilder<ContentSizeFitter>& b);
  enum class FitMode { Unconstrained, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void Fit(RectTransform* self);
};

}  // namespace eng::ui
