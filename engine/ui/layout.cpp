/*
 * Measures interface rectangles and places children in rows, columns or grids. Measuring is
 * recursive: a group asks its children for their preferred sizes, and a child that is itself a
 * group asks its own. Arranging then reads the group's current rectangle, settles sizes and
 * offsets from its upper-left corner, and writes them through PlaceChild. The fitter works the
 * other way round and sizes a rectangle to its group or text. Axis 0 is horizontal and axis 1
 * vertical throughout.
 */
#include "engine/ui/layout.h"
#include "engine/layout/properties.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/text.h"

namespace eng::ui {

static float Axis(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }

// A rectangle's own size along an axis as it stands now: a size set since the last layout
// (a chapter folding) counts, where the last laid-out size would undo it.
static float OwnSize(RectTransform* rt, int axis) {
  const float span = axis == 0 ? rt->anchorMax.x - rt->anchorMin.x : rt->anchorMax.y - rt->anchorMin.y;
  // With no anchor span, sizeDelta is the size itself. With stretched anchors it is just the
  // difference from the parent's span, so the laid-out size is used once there is one.
  if (span == 0 || !rt->laidOut()) return Axis(rt->sizeDelta, axis);
  return Axis(rt->size(), axis);
}

// Sources are tried in order: layout element, group, text, then the rectangle's own size. The
// first one that has an answer wins.
float PreferredSize(RectTransform* rt, int axis) {
  Object* o = rt->gameObject();
  if (auto* le = o->GetComponent<LayoutElement>(); le && le->enabled()) {
    float p = axis == 0 ? le->preferredWidth : le->preferredHeight;
    float mn = axis == 0 ? le->minWidth : le->minHeight;
    // Negative values count as unset. A preferred size of 80 with a minimum of 100 gives 100.
    if (p >= 0) return std::max(p, mn);
    // With just a minimum set, the current size is raised to it, and a group or text on the same
    // object is not asked.
    if (mn >= 0) return std::max(mn, Axis(rt->size(), axis));
  }
  if (auto* g = o->GetComponent<LayoutGroup>(); g && g->enabled()) return g->PreferredSize(axis);
  if (auto* t = o->GetComponent<Text>(); t && t->enabled()) return axis == 0 ? t->preferredWidth() : t->preferredHeight();
  return OwnSize(rt, axis);
}

float FlexibleSize(RectTransform* rt, int axis) {
  if (auto* le = rt->gameObject()->GetComponent<LayoutElement>(); le && le->enabled()) {
    float f = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
    // Unset or negative weights become 0, so callers can add them up directly.
    return f > 0 ? f : 0;
  }
  return 0;
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (auto& ch : gameObject()->children()) {
    // Checks the child's own active flag, so a group can still be measured while one of its
    // parents is inactive.
    if (!ch->activeSelf() || ch->IsDestroying()) continue;
    auto* rt = ch->GetComponent<RectTransform>();
    if (!rt) continue;
    if (auto* le = ch->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

// Takes x and yDown as the distance of the child's upper-left corner from the parent's, with y
// growing downwards, and replaces the child's anchors, size and position.
void LayoutGroup::PlaceChild(RectTransform* c, const Rect& parent, float x, float yDown, float w, float h) {
  // Anchored at the parent's upper-left corner, so the position does not depend on the pivot of the parent.
  c->anchorMin = c->anchorMax = {0, 1};
  c->sizeDelta = {w, h};
  // The position refers to the pivot and y points up. For x = 10, yDown = 20, size 100 by 40 and a
  // centred pivot this gives (60, -40).
  c->anchoredPosition = {x + c->pivot.x * w, -(yDown + (1 - c->pivot.y) * h)};
  c->MarkDriven();
}

// ---- linear groups

float LinearLayoutGroup::PreferredSize(int axis) {
  auto children = LayoutChildren();
  float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  if (axis == axis_) {
    float sum = 0;
    for (auto* c : children) sum += eng::ui::PreferredSize(c, axis);
    // The check matters because size() - 1 wraps around for an empty list. Sizes 30, 50 and 20
    // with spacing 10 and padding 5 + 5 give 100 + 20 + 10 = 130.
    if (!children.empty()) sum += spacing * (children.size() - 1);
    return sum + pad;
  }
  // Across the direction of the group the children sit side by side, so the largest one decides.
  float mx = 0;
  for (auto* c : children) mx = std::max(mx, eng::ui::PreferredSize(c, axis));
  return mx + pad;
}

void LinearLayoutGroup::Arrange(RectTransform* self) {
  auto children = LayoutChildren();
  // Reverses the local list; the order of the children in the object stays as it is.
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  Rect r = self->rect();
  int along = axis_, across = 1 - axis_;
  float innerAlong = (along == 0 ? r.width - padding.left - padding.right : r.height - padding.top - padding.bottom);
  float innerAcross = (across == 0 ? r.width - padding.left - padding.right : r.height - padding.top - padding.bottom);
  bool controlAlong = along == 0 ? childControlWidth : childControlHeight;
  bool controlAcross = across == 0 ? childControlWidth : childControlHeight;
  bool expandAlong = along == 0 ? childForceExpandWidth : childForceExpandHeight;
  bool expandAcross = across == 0 ? childForceExpandWidth : childForceExpandHeight;

  std::vector<float> sizes, crossSizes;
  float total = 0, flexTotal = 0;
  for (auto* c : children) {
    // A child whose size is not controlled keeps its own size, though PlaceChild still writes it
    // back along with the position.
    float s = controlAlong ? eng::ui::PreferredSize(c, along) : OwnSize(c, along);
    sizes.push_back(s);
    total += s;
    // A child's own flexible weight comes first; forced expansion gives 1 to those without one.
    // Without control the sum stays 0, so the sharing step below is skipped.
    flexTotal += controlAlong ? (FlexibleSize(c, along) > 0 ? FlexibleSize(c, along) : expandAlong ? 1.f : 0.f) : 0.f;
    // A controlled child fills the cross axis when expansion is forced; otherwise its preferred
    // size is capped at the inner space.
    float cs = controlAcross ? (expandAcross ? innerAcross : std::min(innerAcross, eng::ui::PreferredSize(c, across)))
                             : OwnSize(c, across);
    crossSizes.push_back(cs);
  }
  if (!children.empty()) total += spacing * (children.size() - 1);
  // Negative when the children need more than the group has. They are not shrunk, and the excess
  // runs past the far end.
  float extra = innerAlong - total;
  // Spare room goes to children that may grow; otherwise the block is aligned.
  if (extra > 0 && flexTotal > 0) {
    for (size_t i = 0; i < children.size(); ++i) {
      float f = FlexibleSize(children[i], along) > 0 ? FlexibleSize(children[i], along) : expandAlong ? 1.f : 0.f;
      // Spare room is shared by weight: 90 extra with weights 1 and 2 adds 30 and 60.
      sizes[i] += extra * f / flexTotal;
    }
    // The room is used up, so neither alignment nor spreading below may spend it again.
    extra = 0;
  }
  float alignAlong = along == 0 ? AnchorX(childAlignment) : AnchorYFromTop(childAlignment);
  float alignAcross = across == 0 ? AnchorX(childAlignment) : AnchorYFromTop(childAlignment);
  // Clamped so that overflowing content starts at the padding instead of before it.
  float pos = std::max(0.f, extra) * alignAlong;
  // Without control, children that do not fill a forced-expand slot are spread out.
  float gap = spacing;
  if (!controlAlong && expandAlong && extra > 0 && !children.empty()) {
    // Puts half of a child's share of the spare room on either side of it. With 60 extra, 3
    // children and spacing 10, the gap is 30 and the first child starts at 10, which leaves 10 at
    // the end as well. This replaces the alignment offset.
    gap = spacing + extra / children.size();
    pos = gap * 0.5f - spacing * 0.5f;
  }
  for (size_t i = 0; i < children.size(); ++i) {
    // Can be negative for an uncontrolled child larger than the inner space; it then sticks out
    // according to the alignment.
    float crossOff = (innerAcross - crossSizes[i]) * alignAcross;
    float x, y, w, h;
    if (along == 0) {
      x = padding.left + pos; y = padding.top + crossOff; w = sizes[i]; h = crossSizes[i];
    } else {
      x = padding.left + crossOff; y = padding.top + pos; w = crossSizes[i]; h = sizes[i];
    }
    PlaceChild(children[i], r, x, y, w, h);
    pos += sizes[i] + gap;
  }
}

// ---- grid

std::pair<int, int> GridLayoutGroup::GridShape(float width, int count) const {
  // Zero columns tell Arrange to stop before it divides by them.
  if (count <= 0) return {0, 0};
  int cols;
  // A fixed row count is turned into columns by rounding up: 7 children in 3 rows need (7 + 2) / 3
  // = 3 columns. Counts below 1 are treated as 1.
  if (constraint == Constraint::FixedColumnCount) cols = std::max(1, constraintCount);
  else if (constraint == Constraint::FixedRowCount) cols = (count + std::max(1, constraintCount) - 1) / std::max(1, constraintCount);
  else {
    float inner = width - padding.left - padding.right;
    // One spacing is added because n cells have n - 1 gaps: an inner width of 320 with cells of
    // 100 and spacing 10 fits 330 / 110 = 3. The small constant keeps rounding errors from losing
    // a column that fits exactly.
    cols = std::max(1, (int)std::floor((inner + spacing.x + 0.001f) / (cellSize.x + spacing.x)));
  }
  // Columns without a child would widen the block and shift its alignment.
  cols = std::min(cols, count);
  int rows = (count + cols - 1) / cols;
  return {cols, rows};
}

float GridLayoutGroup::PreferredSize(int axis) {
  int n = (int)LayoutChildren().size();
  auto* rt = GetComponent<RectTransform>();
  // A flexible grid derives its columns from the current width, so its preferred height is right
  // only for the width set at that moment.
  auto [cols, rows] = GridShape(rt ? rt->rect().width : 0, n);
  // Without children this leaves just the padding, since the gap count is kept from going
  // negative.
  if (axis == 0) return padding.left + padding.right + cols * cellSize.x + std::max(0, cols - 1) * spacing.x;
  return padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
}

void GridLayoutGroup::Arrange(RectTransform* self) {
  auto children = LayoutChildren();
  Rect r = self->rect();
  auto [cols, rows] = GridShape(r.width, (int)children.size());
  if (cols == 0) return;
  float blockW = cols * cellSize.x + (cols - 1) * spacing.x;
  float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  // The block is aligned as a whole, so a short last row starts at the block's left edge. A block
  // larger than the room starts at the padding.
  float x0 = padding.left + std::max(0.f, r.width - padding.left - padding.right - blockW) * AnchorX(childAlignment);
  float y0 = padding.top + std::max(0.f, r.height - padding.top - padding.bottom - blockH) * AnchorYFromTop(childAlignment);
  for (size_t i = 0; i < children.size(); ++i) {
    // Fills row by row: with 3 columns, child 5 lands in column 2 of row 1.
    int col = (int)i % cols, row = (int)i / cols;
    // Children take the cell size, whatever size they prefer.
    PlaceChild(children[i], r, x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y), cellSize.x,
               cellSize.y);
  }
}

// ---- fitter

void ContentSizeFitter::Fit(RectTransform* self) {
  // Width is handled before height, as the height of wrapped text or a flexible grid can depend on
  // it.
  for (int axis = 0; axis < 2; ++axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode != FitMode::PreferredSize) continue;
    float want = 0;
    // An enabled group outranks a text on the same object. With neither, the size along this axis
    // is left alone.
    if (auto* g = GetComponent<LayoutGroup>(); g && g->enabled()) want = g->PreferredSize(axis);
    else if (auto* t = GetComponent<Text>(); t && t->enabled()) want = axis == 0 ? t->preferredWidth() : t->preferredHeight();
    else continue;
    self->SetSizeWithCurrentAnchors(axis, want);
  }
}


void LayoutElement::Describe(ClassBuilder<LayoutElement>& b) {
  b.Field("minWidth", &LayoutElement::minWidth)
      .Field("minHeight", &LayoutElement::minHeight)
      .Field("preferredWidth", &LayoutElement::preferredWidth)
      .Field("preferredHeight", &LayoutElement::preferredHeight)
      .Field("flexibleWidth", &LayoutElement::flexibleWidth)
      .Field("flexibleHeight", &LayoutElement::flexibleHeight)
      .Field("ignoreLayout", &LayoutElement::ignoreLayout);
}

void LayoutGroup::Describe(ClassBuilder<LayoutGroup>& b) {
  b.Enum("childAlignment", &LayoutGroup::childAlignment,
         {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
          "LowerCenter", "LowerRight"});
  Property padding;
  padding.name = "padding";
  padding.kind = PropKind::Padding;
  padding.compile = props::CompilePadding;
  // The four values are read as left, right, top, bottom, and the getter below writes the same
  // order. Changing one without the other would swap sides when a value is read and applied again.
  padding.apply = [](Component& c, const PropValue& v, Binder&) {
    auto p = std::get<std::array<float, 4>>(v);
    static_cast<LayoutGroup&>(c).padding = {p[0], p[1], p[2], p[3]};
  };
  padding.get = [](const Component& c) {
    const Padding& p = static_cast<const LayoutGroup&>(c).padding;
    return nlohmann::json::array({p.left, p.right, p.top, p.bottom});
  };
  b.Custom(std::move(padding));
}

void LinearLayoutGroup::Describe(ClassBuilder<LinearLayoutGroup>& b) {
  b.Base<LayoutGroup>()
      .Field("spacing", &LinearLayoutGroup::spacing)
      .Field("childControlWidth", &LinearLayoutGroup::childControlWidth)
      .Field("childControlHeight", &LinearLayoutGroup::childControlHeight)
      .Field("childForceExpandWidth", &LinearLayoutGroup::childForceExpandWidth)
      .Field("childForceExpandHeight", &LinearLayoutGroup::childForceExpandHeight)
      .Field("reverseArrangement", &LinearLayoutGroup::reverseArrangement);
}

// The row and column groups register no properties of their own beyond those of the linear base.
void HorizontalLayoutGroup::Describe(ClassBuilder<HorizontalLayoutGroup>& b) { b.Base<LinearLayoutGroup>(); }
void VerticalLayoutGroup::Describe(ClassBuilder<VerticalLayoutGroup>& b) { b.Base<LinearLayoutGroup>(); }

void GridLayoutGroup::Describe(ClassBuilder<GridLayoutGroup>& b) {
  b.Base<LayoutGroup>()
      .Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Enum("constraint", &GridLayoutGroup::constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"})
      .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

void ContentSizeFitter::Describe(ClassBuilder<ContentSizeFitter>& b) {
  b.Enum("horizontalFit", &ContentSizeFitter::horizontalFit, {"Unconstrained", "PreferredSize"})
      .Enum("verticalFit", &ContentSizeFitter::verticalFit, {"Unconstrained", "PreferredSize"});
}

}  // namespace eng::ui
