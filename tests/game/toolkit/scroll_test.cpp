/*
 * Drives the scrolling components with simulated pointers or direct content offsets and checks
 * where things end up. It covers a paged strip, the offset of a child in a list, a recycling list,
 * a list nested in a horizontal strip, and an entry that rises one place. Fixtures assemble each
 * view while it is inactive and activate it once its fields are set, so components wake fully
 * wired. The harness then has to step before layout, easing or scrolling shows in the positions.
 * With the full-size window, pointer coordinates and canvas units coincide, so distances can be
 * worked out directly.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/toolkit/scroll/assitance_scroll_rect.h"
#include "game/toolkit/scroll/content_slide_regulator.h"
#include "game/toolkit/scroll/recycle_view.h"
#include "game/toolkit/scroll/say_child_scroll_rect.h"
#include "game/toolkit/scroll/scroll_rect_util.h"
#include "game/toolkit/scroll/scroll_view_entry_mover.h"
#include "engine/ui/layout.h"
#include "support/harness.h"

namespace tf {
namespace {

using eng::Object;
using eng::Vec2;
using eng::ui::RectOf;
using eng::ui::RectTransform;

test::HarnessOptions FullSize() {
  test::HarnessOptions o;
  o.windowWidth = 1080;  // one canvas unit is one pixel
  o.windowHeight = 1920;
  return o;
}

// Equal anchors make sizeDelta the actual size. Callers that later spread the anchors along an
// axis turn that component into an amount added to the parent's size, which is why they pass 0
// there.
RectTransform* Rect(Object* parent, const char* name, Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
  auto* rt = RectOf(Object::Create(name, parent));
  rt->anchorMin = rt->anchorMax = anchor;
  rt->sizeDelta = size;
  return rt;
}

// ---------------------------------------------------------------- paging

struct Paging : ::testing::Test {
  // Declared first because the canvas initializer below already creates an object in the engine.
  test::Harness h{FullSize()};
  Object* canvas = Object::Create("Canvas");
  AssitanceScrollRect* strip = nullptr;
  ContentSlideRegulator* pages = nullptr;
  RectTransform* content = nullptr;
  std::vector<int> changes;
  void SetUp() override {
    canvas->AddComponent<eng::ui::Canvas>();
    // The full screen is the strip; five pages side by side, the content anchored at the
    // view's centre with its pivot on its left edge.
    Object* view = Object::Create("Pages", canvas);
    // The strip and its content are assigned before activation at the end of the set-up, since the
    // components start working when the view wakes.
    view->SetActive(false);
    RectOf(view)->Stretch();
    view->AddComponent<eng::ui::Image>();
    strip = view->AddComponent<AssitanceScrollRect>();
    strip->vertical = false;
    content = Rect(view, "Content", {5 * 1080, 0});
    content->anchorMin.y = 0;
    content->anchorMax.y = 1;
    content->pivot = {0, 0.5f};
    for (int i = 0; i < 5; ++i) {
      auto* p = Rect(content->gameObject(), ("Page" + std::to_string(i)).c_str(), {1080, 0}, {0, 0});
      p->anchorMax.y = 1;
      p->pivot = {0, 0.5f};
      p->anchoredPosition.x = 1080.f * i;
    }
    strip->content = content;
    pages = view->AddComponent<ContentSlideRegulator>();
    pages->_assistanceScroll = strip;
    view->SetActive(true);
    pages->OnPageChange.Add([this](int i) { changes.push_back(i); });
    h.Step();
    // The strip would otherwise ease towards the page. Snapping and stepping once more leaves it
    // at rest, so each test starts from a known position.
    pages->SnapToCurrentPage();
    h.Step();
  }
  // A swipe across the middle of the screen, `frames` drag updates long.
  void Swipe(float dx, int frames) { h.Drag({540 - dx / 2, 960}, {540 + dx / 2, 960}, frames); }
};

TEST_F(Paging, WakesOnPageTwoAtItsPlace) {
  EXPECT_EQ(pages->CurrentPage(), 2);
  // The content's left edge is placed relative to the view's centre. Page 0 therefore sits at
  // -540, half the 1080 width, and page 2 at -2160 - 540 = -2700.
  EXPECT_NEAR(pages->GetContentPosition(2), -1080 * 2 - 540, 0.01);
  EXPECT_NEAR(content->anchoredPosition.x, pages->GetContentPosition(2), 0.01);
}

TEST_F(Paging, SwipesTurnPagesByDistanceAndSpeed) {
  struct Case {
    const char* what;
    int startPage;
    float dx;
    int frames;
    int pageAfter;
    bool event;
  } cases[] = {
      {"a 60-unit flick left pages on", 2, -60, 3, 3, true},
      {"the same distance over half a second does not", 2, -60, 30, 2, false},
      {"a slow swipe past half the view pages on", 2, -600, 30, 3, true},
      {"a flick right pages back", 2, 80, 3, 1, true},
      {"a slow long swipe right pages back", 2, 700, 30, 1, true},
      {"a flick shorter than 50 units does nothing", 2, -40, 2, 2, false},
      {"on the last page a flick left changes nothing", 4, -80, 3, 4, false},
      {"on the first page a flick right changes nothing", 0, 80, 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pages->ChangePage(c.startPage);
    // Without the snap the strip would still be easing from the previous case's page when the
    // swipe began.
    pages->SnapToCurrentPage();
    h.Step();
    changes.clear();
    Swipe(c.dx, c.frames);
    EXPECT_EQ(pages->CurrentPage(), c.pageAfter);
    // Compared before the settling time below, so the page and its event must change with the drag
    // and not when the easing ends. On the end pages no event is raised, because the page stays
    // the same.
    EXPECT_EQ(changes, c.event ? std::vector<int>{c.pageAfter} : std::vector<int>{});
    // Between drags the strip eases onto the page.
    h.StepSeconds(1.5);
    EXPECT_NEAR(content->anchoredPosition.x, pages->GetContentPosition(c.pageAfter), 0.5);
  }
}

TEST_F(Paging, TheStripNeverDragsPastItsEnds) {
  pages->ChangePage(4);
  pages->SnapToCurrentPage();
  h.Step();
  h.PointerDown({900, 960});
  h.Step();
  // The pointer travels 600 units past the last page in ten moves, and the position is checked
  // after each one because an overshoot could be corrected before release. A normalized position
  // of 1 is the far end.
  for (int i = 1; i <= 10; ++i) {
    h.PointerMove({900.f - 60 * i, 960});
    h.Step();
    EXPECT_LE(strip->horizontalNormalizedPosition(), 1.0001f);
  }
  EXPECT_TRUE(strip->IsDragging);
  h.PointerUp({300, 960});
  h.Step();
  EXPECT_FALSE(strip->IsDragging);
  EXPECT_EQ(pages->CurrentPage(), 4);
  // Dragging back from the end works at once.
  h.Drag({300, 960}, {900, 960}, 20);
  EXPECT_EQ(pages->CurrentPage(), 3);
}

TEST_F(Paging, ChangePageRaisesNoEventAndStaysInRange) {
  pages->ChangePage(0);
  EXPECT_TRUE(pages->IsDisplayFirstPage());
  // There are five pages, so 9 is held to the last index, 4. The strip is not snapped here, and
  // the wait below lets it ease to the end.
  pages->ChangePage(9);
  EXPECT_TRUE(pages->IsDisplayLastPage());
  EXPECT_EQ(pages->CurrentPage(), 4);
  EXPECT_TRUE(changes.empty());
  h.StepSeconds(1.5);
  EXPECT_NEAR(strip->horizontalNormalizedPosition(), 1, 1e-3);
}

// ---------------------------------------------------------------- list offset

TEST(ScrollRectUtil, OffsetFollowsTheChildsPlaceInTheList) {
  test::Harness h;
  Object* root = Object::Create("List");
  std::vector<Object*> kids;
  for (int i = 0; i < 10; ++i) kids.push_back(Object::Create("Row" + std::to_string(i), root));
  Object* inner = Object::Create("Label", kids[5]);
  struct Case {
    Object* child;
    float expected;
  } cases[] = {{kids[0], 1}, {kids[2], 1 - 0.2f - 0.06f}, {kids[5], 0.35f}, {inner, 0.35f}, {kids[9], 0}};
  for (auto& c : cases) EXPECT_NEAR(ScrollRectUtil::GetListOffset(RectOf(root), RectOf(c.child), 120), c.expected, 1e-5);
  // With no child, or one outside the list, the answer is 1, the same as for the first row.
  EXPECT_EQ(ScrollRectUtil::GetListOffset(RectOf(root), nullptr, 0), 1);
  Object* stranger = Object::Create("Elsewhere");
  EXPECT_EQ(ScrollRectUtil::GetListOffset(RectOf(root), RectOf(stranger), 0), 1);
}

// ---------------------------------------------------------------- recycling list

struct RowData : UIData {
  explicit RowData(int n) : n(n) {}
  int n;
};

// Counts every fill by row.
class CountingCell : public UICell {
 public:
  // Shared by all cells because the template creates them and the test has no chance to hand each
  // one a map. It is null outside a Recycling test, and SetData then skips the counting.
  static inline std::map<int, int>* fills = nullptr;
  int shown = -1;
  void SetData(UIData& d) override {
    // The cast is unchecked, so lists using this cell must be given RowData and nothing else.
    shown = static_cast<RowData&>(d).n;
    if (fills) ++(*fills)[shown];
  }
};

struct Recycling : ::testing::TestWithParam<bool> {
  test::Harness h{FullSize()};
  std::map<int, int> fills;
  eng::ui::ScrollRect* scroll = nullptr;
  RecycleView* list = nullptr;
  RectTransform* content = nullptr;
  bool vertical = true;

  void Build(bool vert, int rows) {
    vertical = vert;
    CountingCell::fills = &fills;
    // The axis is captured by value because the registered template is still used after Build
    // returns, whenever the list creates a cell.
    eng::Res().RegisterTemplate("Test/Row", [vert](Object* parent) {
      Object* o = Object::Create("Row", parent);
      RectOf(o)->sizeDelta = vert ? Vec2{400, 100} : Vec2{100, 400};
      o->AddComponent<eng::ui::Image>();
      o->AddComponent<CountingCell>();
      return o;
    });
    Object* canvas = Object::Create("Canvas");
    canvas->AddComponent<eng::ui::Canvas>();
    Object* view = Object::Create("List", canvas);
    view->SetActive(false);
    RectOf(view)->sizeDelta = vert ? Vec2{400, 600} : Vec2{600, 400};
    view->AddComponent<eng::ui::Image>();
    scroll = view->AddComponent<eng::ui::ScrollRect>();
    scroll->vertical = vert;
    scroll->horizontal = !vert;
    // Without inertia the content stays exactly where ScrollTo puts it.
    scroll->inertia = false;
    // The content starts with no length of its own; the list gives it one from the number of rows,
    // as the size checks in the tests show.
    content = Rect(view, "Content", {0, 0}, {0, 0});
    content->anchorMax = {1, 1};
    scroll->content = content;
    list = view->AddComponent<RecycleView>();
    list->_cellTemplate = "Test/Row";
    view->SetActive(true);
    std::vector<std::shared_ptr<UIData>> data;
    for (int i = 0; i < rows; ++i) data.push_back(std::make_shared<RowData>(i));
    list->SetUIData(data);
    h.Step();
  }
  // This body runs before the members are destroyed, so a cell filled during teardown finds null
  // instead of a map that no longer exists.
  ~Recycling() override { CountingCell::fills = nullptr; }

  // Content scrolled `along` units from the start.
  void ScrollTo(float along) {
    // Scrolling forward moves the content up, which is positive y, but left on the horizontal
    // axis, which is negative x.
    if (vertical) content->anchoredPosition.y = along;
    else content->anchoredPosition.x = -along;
    h.Step();
  }
  // The rows the active cells show, in cell order.
  std::vector<int> Shown() const {
    std::vector<int> out;
    for (UICell* c : list->cells())
      if (c->gameObject()->activeSelf()) out.push_back(static_cast<CountingCell*>(c)->shown);
    return out;
  }
  // Every row under the view has one cell, the cells show consecutive rows without a gap,
  // and each cell sits where its row belongs.
  void ExpectConsistent(float along, int rows) {
    // A failed ASSERT leaves only this helper, so the calling test carries on with its next
    // offset.
    std::vector<int> shown = Shown();
    ASSERT_FALSE(shown.empty());
    for (size_t i = 1; i < shown.size(); ++i) ASSERT_EQ(shown[i], shown[i - 1] + 1) << "at " << along;
    // A row takes 100 units plus a gap of 5, and the view is 600 long. At offset 2665 the rows
    // needed are 2665 / 105 = 25 to 3265 / 105 = 31, so cells showing 25 to 33 satisfy both
    // bounds.
    const float step = 105;
    int firstVisible = std::max(0, (int)(along / step));
    int lastVisible = std::min(rows - 1, (int)((along + 600) / step));
    EXPECT_LE(shown.front(), firstVisible) << "at " << along;
    EXPECT_GE(shown.back(), lastVisible) << "at " << along;
    for (UICell* c : list->cells()) {
      if (!c->gameObject()->activeSelf()) continue;
      // Catches a recycled cell that received its new row's data but was left at its old row's
      // place.
      EXPECT_EQ(RectOf(c->gameObject())->anchoredPosition, list->CellPosition(static_cast<CountingCell*>(c)->shown));
    }
  }
};

TEST_P(Recycling, SixSlotsNineCellsAndTheMiddleShowsFromTheCurrentRow) {
  Build(GetParam(), 50);
  // 600 / 105 is 5.7, hence 6 slots, and the list keeps three cells more than that. The content is
  // 100 + 105 * 50 = 5350 long.
  EXPECT_EQ(list->displayContentCount(), 6);  // 600 / (100 + 5), rounded up
  EXPECT_EQ(list->cells().size(), 9u);
  EXPECT_NEAR(vertical ? content->rect().height : content->rect().width, 100 + 105 * 50, 0.01);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  ScrollTo(105 * 25 + 40);
  EXPECT_EQ(list->indexOfList(), 25);
  EXPECT_EQ(Shown(), (std::vector<int>{25, 26, 27, 28, 29, 30, 31, 32, 33}));
  ExpectConsistent(105 * 25 + 40, 50);
}

TEST_P(Recycling, AFullScrollShowsEveryRowOnceWithABoundedNumberOfCells) {
  const int rows = 200;
  Build(GetParam(), rows);
  // The furthest offset is the content length less the view: 100 + 21000 - 600 = 20500.
  const float end = 100 + 105.f * rows - 600;
  const size_t cells = list->cells().size();
  // Forward: each row is filled exactly once on the way down.
  for (float y = 0; y <= end; y += 37) {
    ScrollTo(y);
    ExpectConsistent(y, rows);
    ASSERT_EQ(list->cells().size(), cells);
  }
  ScrollTo(end);
  // Indexing the map yields 0 for a row that was never filled, so a missed row fails the
  // comparison just as a repeated fill does.
  for (int i = 0; i < rows; ++i) EXPECT_EQ(fills[i], 1) << "row " << i;
  // And back up: the rows on screen at the end are kept, every other row is filled once more.
  std::vector<int> atEnd = Shown();
  fills.clear();
  for (float y = end; y >= 0; y -= 41) {
    ScrollTo(y);
    ExpectConsistent(y, rows);
  }
  ScrollTo(0);
  EXPECT_EQ(Shown().front(), 0);
  for (int i = 0; i < rows; ++i) {
    bool kept = std::find(atEnd.begin(), atEnd.end(), i) != atEnd.end();
    EXPECT_EQ(fills[i], kept ? 0 : 1) << "row " << i;
  }
  // A jump of more than a screen refills from the new place.
  ScrollTo(105 * 120);
  ExpectConsistent(105 * 120, rows);
  EXPECT_EQ(Shown().front(), 120);
  EXPECT_EQ(list->cells().size(), cells);
}

INSTANTIATE_TEST_SUITE_P(Axes, Recycling, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Vertical" : "Horizontal"; });

// The axis is passed by hand, since a plain TEST_F has no parameter for GetParam to return.
TEST_F(Recycling, DataChangesRefillAndHideTheCellsPastTheEnd) {
  Build(true, 3);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(list->HasUIDatas());
  auto extra = std::make_shared<RowData>(3);
  // The new row is visible without a step in between, so changes to the data refill the cells
  // immediately.
  list->AddUIData(extra);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3}));
  list->RemoveUIData(list->datas()[0].get());
  // The numbers come from the row data and not from positions, so 1, 2, 3 shows that the first row
  // is the one that went.
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3}));
  list->CleanUIDatas();
  EXPECT_FALSE(list->HasUIDatas());
  EXPECT_TRUE(Shown().empty());
  h.Step(2);  // an empty list stays quiet
  // An empty list has length 0 and does not keep the extra 100 that is added when there are rows.
  EXPECT_NEAR(content->rect().height, 0, 0.01);
  // Its content destroyed, the list forgets its cells and stays quiet.
  Object::Destroy(content->gameObject());
  h.Step();
  list->AddUIData(std::make_shared<RowData>(9));
  h.Step(2);
  EXPECT_TRUE(list->cells().empty());
}

// ---------------------------------------------------------------- nested views

TEST(NestedScroll, ACrossAxisDragOnTheChildScrollsTheParent) {
  test::Harness h{FullSize()};
  Object* canvas = Object::Create("Canvas");
  canvas->AddComponent<eng::ui::Canvas>();
  // A horizontal strip of two pages; page 0 holds a vertical list.
  Object* view = Object::Create("Strip", canvas);
  RectOf(view)->Stretch();
  view->AddComponent<eng::ui::Image>();
  auto* parent = view->AddComponent<eng::ui::ScrollRect>();
  parent->vertical = false;
  // With inertia off, the strip stays where the first drag leaves it, which the later comparison
  // with stripX relies on.
  parent->inertia = false;
  auto* strip = Rect(view, "Content", {2160, 0}, {0, 0});
  strip->anchorMax.y = 1;
  strip->pivot = {0, 0.5f};
  parent->content = strip;
  auto* listView = Rect(strip->gameObject(), "List", {1000, 1800}, {0, 0.5f});
  listView->pivot = {0, 0.5f};
  listView->anchoredPosition.x = 40;
  listView->gameObject()->AddComponent<eng::ui::Image>();
  auto* child = listView->gameObject()->AddComponent<SayChildScrollRect>();
  child->horizontal = false;
  child->inertia = false;
  auto* rows = Rect(listView->gameObject(), "Rows", {0, 5000}, {0, 1});
  rows->anchorMax = {1, 1};
  rows->pivot = {0.5f, 1};
  child->content = rows;
  h.Step(2);
  EXPECT_TRUE(child->IsVertical);
  // Mostly sideways: the strip moves, the list does not.
  h.Drag({800, 900}, {300, 950}, 10);
  EXPECT_EQ(child->parentScroll(), parent);
  EXPECT_LT(strip->anchoredPosition.x, -400);
  EXPECT_NEAR(rows->anchoredPosition.y, 0, 0.01);
  // Mostly up: the list scrolls, the strip stays.
  float stripX = strip->anchoredPosition.x;
  // The list began at 40 and is 1000 wide. With the strip moved left by up to 500, its right edge
  // is still at 540 or beyond, so a press at 500 lands on it.
  h.Drag({500, 1200}, {520, 700}, 10);
  EXPECT_NEAR(strip->anchoredPosition.x, stripX, 0.01);
  EXPECT_GT(rows->anchoredPosition.y, 400);
}

// ---------------------------------------------------------------- lifting an entry

struct Lifting : ::testing::Test {
  test::Harness h{FullSize()};
  ScrollViewEntryMover* mover = nullptr;
  RectTransform* content = nullptr;
  std::vector<Object*> rows;
  std::vector<std::pair<Object*, Object*>> ups;
  void SetUp() override {
    Object* canvas = Object::Create("Canvas");
    canvas->AddComponent<eng::ui::Canvas>();
    Object* view = Object::Create("Ranking", canvas);
    view->SetActive(false);
    RectOf(view)->sizeDelta = {600, 500};
    view->AddComponent<eng::ui::Image>();
    auto* scroll = view->AddComponent<eng::ui::ScrollRect>();
    scroll->horizontal = false;
    content = Rect(view, "Content", {0, 0}, {0, 1});
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    auto* group = content->gameObject()->AddComponent<eng::ui::VerticalLayoutGroup>();
    // The rows keep their own height of 100, and the fitter then makes the content 8 * 100 = 800
    // high.
    group->childControlHeight = group->childForceExpandHeight = false;
    content->gameObject()->AddComponent<eng::ui::ContentSizeFitter>()->verticalFit =
        eng::ui::ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = content;
    for (int i = 0; i < 8; ++i) rows.push_back(Rect(content->gameObject(), ("Row" + std::to_string(i)).c_str(), {600, 100})->gameObject());
    mover = view->AddComponent<ScrollViewEntryMover>();
    view->SetActive(true);
    mover->OnUp.Add([this](Object* below, Object* lifted) { ups.push_back({below, lifted}); });
    // The layout group and fitter need a step to place the rows before a test reads their
    // positions.
    h.Step();
  }
  // Screen y grows downwards, so a rising entry has a falling top.
  float ScreenTop(Object* o) { return RectOf(o)->ScreenRect().y; }
};

TEST_F(Lifting, AnEntryRisesOnePlaceAndDropsIntoTheGap) {
  Object* row = rows[4];
  const float startTop = ScreenTop(row), aboveTop = ScreenTop(rows[3]);
  mover->SetMoveTarget(row);
  mover->MoveTargetUp();
  EXPECT_TRUE(mover->isMoving());
  EXPECT_NE(row->parent(), content->gameObject()) << "the entry floats above the list while it rises";
  h.Step();
  EXPECT_NEAR(ScreenTop(row), startTop, 0.5) << "it starts where it was";
  // 100 units at 300 per second: a third of a second, rising all the way.
  float last = ScreenTop(row);
  // The rise takes about 20 steps, so these 10 stay within it and the entry has not landed yet.
  for (int i = 0; i < 10; ++i) {
    h.Step();
    EXPECT_LE(ScreenTop(row), last + 0.01f);
    last = ScreenTop(row);
  }
  ASSERT_TRUE(h.StepUntil([&] { return !ups.empty(); }, 2));
  EXPECT_EQ(row->parent(), content->gameObject());
  // The entry has swapped places with row 3, which is now below it and is reported as the first of
  // the pair.
  EXPECT_EQ(row->GetSiblingIndex(), 3);
  EXPECT_EQ(ups[0].first, rows[3]);
  EXPECT_EQ(ups[0].second, row);
  h.Step();
  EXPECT_NEAR(ScreenTop(row), aboveTop, 0.5);
  EXPECT_NEAR(content->rect().height, 800, 0.5) << "the spacers left the list";
  // The first entry cannot rise; a lift stopped early lands at once.
  mover->SetMoveTarget(rows[0]);
  mover->MoveTargetUp();
  EXPECT_FALSE(mover->isMoving());
  mover->SetMoveTarget(rows[6]);
  mover->MoveTargetUp();
  h.Step(2);
  mover->StopMove();
  EXPECT_EQ(rows[6]->GetSiblingIndex(), 5);
  // The second event comes from the interrupted lift: StopMove completes the move, raising OnUp as
  // a full rise does.
  EXPECT_EQ(ups.size(), 2u);
}

TEST_F(Lifting, TheViewFollowsTheEntry) {
  mover->SetMoveTarget(rows[7]);
  mover->SetTargetToBottom();
  h.Step();
  // Row 7 spans 700..800 down the content; the view is 500 high.
  EXPECT_NEAR(content->anchoredPosition.y, 300, 0.5);
  mover->ScrollUp();
  h.StepSeconds(0.6);
  EXPECT_NEAR(content->anchoredPosition.y, 200, 0.5);
}

}  // namespace
}  // namespace tf
