#include "engine/ui/layout.h"

#include "ui_fixture.h"

using namespace uitest;

// Screen rectangles (pixels, origin top-left) of anchored rectangles at several window sizes.
struct AnchorCase {
  int w, h;
  float scale;
  Rect corner, stretched, child;
};

TEST(RectLayout, AnchorsFollowTheWindowSize) {
  const AnchorCase cases[] = {
      // The reference size: one canvas unit per pixel.
      {1080, 1920, 1.f, {860, 30, 200, 100}, {10, 40, 1040, 1860}, {530, 870, 100, 100}},
      // Half size: everything halves.
      {540, 960, 0.5f, {430, 15, 100, 50}, {5, 20, 520, 930}, {265, 435, 50, 50}},
      // A square window: the scale blends both ratios (sqrt(1 * 0.5625)).
      {1080, 1080, 0.75f, {1080 - 20 * 0.75f - 150, 30 * 0.75f, 150, 75}, {7.5f, 30, 1080 - 30, 1080 - 45},
       {7.5f + (1080 - 30) / 2.f, 30 + (1080 - 45) / 2.f - 75, 75, 75}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    tf::test::Harness h(WindowOf(c.w, c.h));
    Canvas* canvas = MakeCanvas();
    // Top-right corner, 20 in from the right and 30 down from the top.
    auto* corner = MakeRect(canvas->gameObject(), "Corner", {200, 100}, {-20, -30}, {1, 1});
    corner->pivot = {1, 1};
    auto* stretched = MakeRect(canvas->gameObject(), "Stretched", {});
    stretched->Stretch(10, 20, 30, 40);
    // Lower-left corner on the centre of the stretched rectangle.
    auto* child = MakeRect(stretched->gameObject(), "Child", {100, 100});
    child->pivot = {0, 0};
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
    ExpectRect(corner->ScreenRect(), c.corner.x, c.corner.y, c.corner.width, c.corner.height);
    ExpectRect(stretched->ScreenRect(), c.stretched.x, c.stretched.y, c.stretched.width, c.stretched.height);
    ExpectRect(child->ScreenRect(), c.child.x, c.child.y, c.child.width, c.child.height);
  }
}

TEST(RectLayout, CornersPivotScaleAndDirectMoves) {
  tf::test::Harness h(WindowOf(540, 960));
  Canvas* canvas = MakeCanvas();
  auto* rt = MakeRect(canvas->gameObject(), "Box", {200, 100}, {0, 0});
  Canvas::ForceUpdateCanvases();
  Vec2 c[4];
  rt->GetWorldCorners(c);
  // Screen pixels with y up: lower-left, upper-left, upper-right, lower-right.
  EXPECT_NEAR(c[0].x, 220, 1e-3); EXPECT_NEAR(c[0].y, 455, 1e-3);
  EXPECT_NEAR(c[2].x, 320, 1e-3); EXPECT_NEAR(c[2].y, 505, 1e-3);
  EXPECT_TRUE(rt->ContainsScreenPoint({270, 480}));
  EXPECT_FALSE(rt->ContainsScreenPoint({200, 480}));

  // Scale applies about the pivot.
  rt->gameObject()->localScale = {2, 2, 1};
  Canvas::ForceUpdateCanvases();
  ExpectRect(rt->ScreenRect(), 170, 430, 200, 100);
  rt->gameObject()->localScale = {1, 1, 1};

  // Moving the object directly (as a move tween does) moves the rectangle and keeps it there.
  Canvas::ForceUpdateCanvases();
  rt->gameObject()->localPosition.x += 100;
  Canvas::ForceUpdateCanvases();
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(rt->anchoredPosition.x, 100, 1e-3);
  ExpectRect(rt->ScreenRect(), 270, 455, 100, 50);
}

TEST(RectLayout, ReparentingKeepsOrMovesAsAsked) {
  tf::test::Harness h(WindowOf(1080, 1920));
  Canvas* canvas = MakeCanvas();
  auto* left = MakeRect(canvas->gameObject(), "Left", {200, 200}, {-300, 0});
  auto* right = MakeRect(canvas->gameObject(), "Right", {200, 200}, {300, 0});
  auto* item = MakeRect(left->gameObject(), "Item", {50, 50}, {10, 20});
  Canvas::ForceUpdateCanvases();
  Rect before = item->ScreenRect();
  // Keeping the world position: same place on screen, offsets now from the new parent.
  item->gameObject()->SetParent(right->gameObject(), true);
  Canvas::ForceUpdateCanvases();
  ExpectRect(item->ScreenRect(), before.x, before.y, before.width, before.height);
  EXPECT_NEAR(item->anchoredPosition.x, 10 - 600, 0.01);
  // Not keeping it: the same offsets inside the new parent.
  item->gameObject()->SetParent(left->gameObject(), false);
  item->anchoredPosition = {10, 20};
  Canvas::ForceUpdateCanvases();
  ExpectRect(item->ScreenRect(), before.x, before.y, before.width, before.height);
}

TEST(RectLayout, SafeAreaInsetsTheRectangle) {
  tf::test::Harness h(WindowOf(540, 960));
  Canvas* canvas = MakeCanvas();
  auto* safe = MakeRect(canvas->gameObject(), "Safe", {});
  safe->gameObject()->AddComponent<SafeArea>();
  // The whole window by default.
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 540, 960}));
  Screen::SetSafeArea({0, 40, 540, 860});  // y up: 40 at the bottom, 60 at the top
  h.Step();
  Canvas::ForceUpdateCanvases();
  ExpectRect(safe->ScreenRect(), 0, 60, 540, 860);
  Screen::ClearSafeArea();
}

TEST(LayoutGroups, VerticalPlacesChildrenTopDown) {
  tf::test::Harness h(WindowOf(1080, 1920));
  Canvas* canvas = MakeCanvas();
  auto* box = MakeRect(canvas->gameObject(), "List", {400, 400});
  auto* g = box->gameObject()->AddComponent<VerticalLayoutGroup>();
  g->padding = {10, 10, 20, 20};
  g->spacing = 5;
  g->childControlWidth = true;
  g->childControlHeight = true;
  g->childForceExpandHeight = false;
  std::vector<RectTransform*> kids;
  for (float height : {50.f, 60.f, 70.f}) {
    auto* k = MakeRect(box->gameObject(), "Row", {10, 10});
    k->gameObject()->AddComponent<LayoutElement>()->preferredHeight = height;
    kids.push_back(k);
  }
  Canvas::ForceUpdateCanvases();
  // The box's top-left is at (340, 760).
  ExpectRect(kids[0]->ScreenRect(), 350, 780, 380, 50);
  ExpectRect(kids[1]->ScreenRect(), 350, 835, 380, 60);
  ExpectRect(kids[2]->ScreenRect(), 350, 900, 380, 70);

  // Centred: the block of 190 sits in the middle of the 360 inside the padding.
  g->childAlignment = TextAnchor::MiddleCenter;
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(kids[0]->ScreenRect().y, 780 + 85, 0.01);

  // A size fitter makes the box as tall as its rows.
  auto* fit = box->gameObject()->AddComponent<ContentSizeFitter>();
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(box->size().y, 20 + 50 + 5 + 60 + 5 + 70 + 20, 0.01);

  // Inactive children take no room.
  kids[1]->gameObject()->SetActive(false);
  Canvas::ForceUpdateCanvases();
  EXPECT_NEAR(box->size().y, 20 + 50 + 5 + 70 + 20, 0.01);
}

// A group that does not control its children's sizes keeps them, also when one changes later.
TEST(LayoutGroups, HorizontalKeepsSizesAndAligns) {
  tf::test::Harness h(WindowOf(1080, 1920));
  Canvas* canvas = MakeCanvas();
  auto* box = MakeRect(canvas->gameObject(), "Row", {400, 100});
  auto* g = box->gameObject()->AddComponent<HorizontalLayoutGroup>();
  g->spacing = 10;
  g->childForceExpandWidth = false;
  g->childForceExpandHeight = false;
  g->childAlignment = TextAnchor::MiddleRight;
  auto* a = MakeRect(box->gameObject(), "A", {50, 40});
  auto* b = MakeRect(box->gameObject(), "B", {80, 60});
  Canvas::ForceUpdateCanvases();
  // Box spans x 340..740, y 910..1010; the block of 140 ends at the right edge.
  ExpectRect(a->ScreenRect(), 740 - 140, 910 + 30, 50, 40);
  ExpectRect(b->ScreenRect(), 740 - 80, 910 + 20, 80, 60);

  // A child resized after the layout keeps its new size; the others move for it.
  a->sizeDelta = {30, 40};
  Canvas::ForceUpdateCanvases();
  Canvas::ForceUpdateCanvases();
  ExpectRect(a->ScreenRect(), 740 - 120, 910 + 30, 30, 40);
  ExpectRect(b->ScreenRect(), 740 - 80, 910 + 20, 80, 60);
}

TEST(LayoutGroups, GridFillsRowsWithFixedColumns) {
  tf::test::Harness h(WindowOf(1080, 1920));
  Canvas* canvas = MakeCanvas();
  auto* box = MakeRect(canvas->gameObject(), "Grid", {400, 400});
  auto* g = box->gameObject()->AddComponent<GridLayoutGroup>();
  g->padding = {5, 5, 5, 5};
  g->cellSize = {100, 50};
  g->spacing = {10, 10};
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 3;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(MakeRect(box->gameObject(), "Cell", {1, 1}));
  Canvas::ForceUpdateCanvases();
  ExpectRect(cells[0]->ScreenRect(), 345, 765, 100, 50);
  ExpectRect(cells[2]->ScreenRect(), 345 + 220, 765, 100, 50);
  ExpectRect(cells[4]->ScreenRect(), 345 + 110, 765 + 60, 100, 50);
  EXPECT_NEAR(g->PreferredSize(1), 5 + 50 + 10 + 50 + 5, 0.01);

  // Flexible: as many columns as fit the width (400 - 10 padding fits 3 of 110).
  g->constraint = GridLayoutGroup::Constraint::Flexible;
  EXPECT_EQ(g->GridShape(400, 5), (std::pair<int, int>{3, 2}));
  EXPECT_EQ(g->GridShape(100, 5), (std::pair<int, int>{1, 5}));
}
