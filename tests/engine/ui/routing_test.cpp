#include "engine/ui/event_system.h"
#include "engine/ui/scroll_rect.h"
#include "ui_fixture.h"

using namespace uitest;

// Records what the world (the board) sees of the pointer each frame.
class WorldProbe : public Component {
 public:
  int downs = 0, ups = 0;
  void Update() override {
    Input& in = Engine::Get().input();
    if (in.worldPointerDown()) ++downs;
    if (in.worldPointerUp()) ++ups;
  }
};

class Routing : public ::testing::Test {
 protected:
  // 540 x 960: canvas scale 0.5, so a 200 x 100 button at the centre covers x 220..320, y 455..505.
  tf::test::Harness h{WindowOf(540, 960)};
  Canvas* canvas = MakeCanvas();
  WorldProbe* world = Object::Create("Board")->AddComponent<WorldProbe>();
  Button* button = MakeButton(canvas->gameObject(), "Button", {200, 100});
  int clicks = 0;
  void SetUp() override {
    button->onClick.Add([this] { ++clicks; });
    h.Step();
  }
  Input& input() { return h.engine().input(); }
};

TEST_F(Routing, PressOnButtonNeverReachesTheWorld) {
  h.PointerDown({270, 480});
  h.Step();
  EXPECT_FALSE(input().worldPointerDown());
  EXPECT_TRUE(input().pointerDown());
  EXPECT_TRUE(button->isPressed());
  h.PointerUp({270, 480});
  h.Step();
  EXPECT_FALSE(input().worldPointerUp());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(world->downs, 0);
  EXPECT_EQ(world->ups, 0);

  // Beside the button the world gets the press and the button nothing.
  h.Tap({100, 480});
  EXPECT_EQ(world->downs, 1);
  EXPECT_EQ(world->ups, 1);
  EXPECT_EQ(clicks, 1);
  // The next press on the button is the interface's again.
  h.Tap({300, 500});
  EXPECT_EQ(world->downs, 1);
  EXPECT_EQ(clicks, 2);
}

TEST_F(Routing, ClickNeedsReleaseOnTheSameControl) {
  h.PointerDown({270, 480});
  h.Step();
  h.PointerUp({20, 20});
  h.Step();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(button->isPressed());
  // A disabled button takes the press (the world stays blind) but does not click.
  button->SetInteractable(false);
  h.Tap({270, 480});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(world->downs, 0);
}

TEST_F(Routing, TopmostControlWins) {
  // A later sibling draws above; a canvas with a higher order draws above all of this one.
  Button* over = MakeButton(canvas->gameObject(), "Over", {100, 100});
  int overClicks = 0, topClicks = 0;
  over->onClick.Add([&] { ++overClicks; });
  h.Tap({270, 480});
  EXPECT_EQ(overClicks, 1);
  EXPECT_EQ(clicks, 0);

  Canvas* top = MakeCanvas(5, "Top");
  Button* topButton = MakeButton(top->gameObject(), "TopButton", {40, 40});
  topButton->onClick.Add([&] { ++topClicks; });
  // Lower sorting order below: made later but drawn first.
  Canvas* bottom = MakeCanvas(-5, "Bottom");
  Button* bottomButton = MakeButton(bottom->gameObject(), "BottomButton", {1080, 1920});
  int bottomClicks = 0;
  bottomButton->onClick.Add([&] { ++bottomClicks; });
  h.Tap({270, 480});
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(overClicks, 1);
  h.Tap({240, 460});  // off the small ones, on the first button
  EXPECT_EQ(clicks, 1);
  h.Tap({10, 10});    // only the full-screen one below
  EXPECT_EQ(bottomClicks, 1);
  EXPECT_EQ(world->downs, 0);
}

TEST_F(Routing, CanvasGroupsAndMasksLimitRaycasts) {
  auto* group = button->gameObject()->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  h.Tap({270, 480});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(world->downs, 1);
  group->blocksRaycasts = true;
  group->interactable = false;
  h.Tap({270, 480});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(world->downs, 1);
  group->interactable = true;

  // A control outside its mask's rectangle cannot be hit where it is clipped away.
  auto* viewport = MakeRect(canvas->gameObject(), "Viewport", {200, 200}, {0, 600});
  viewport->gameObject()->AddComponent<RectMask2D>();
  Button* clipped = MakeButton(viewport->gameObject(), "Item", {200, 400}, {0, -300});
  int clippedClicks = 0;
  clipped->onClick.Add([&] { ++clippedClicks; });
  // Viewport covers y 130..230 on screen; the item spans y 255..455 (outside) and 230..255 hidden too.
  h.Tap({270, 300});
  EXPECT_EQ(clippedClicks, 0);
  EXPECT_EQ(world->downs, 2);
}

TEST_F(Routing, ImageWithoutHandlerStillShieldsTheWorld) {
  auto* panel = MakeRect(canvas->gameObject(), "Panel", {1080, 400}, {0, -700});
  panel->gameObject()->AddComponent<ui::Image>();
  h.Tap({270, 900});
  EXPECT_EQ(world->downs, 0);
  panel->gameObject()->GetComponent<ui::Image>()->raycastTarget = false;
  h.Tap({270, 900});
  EXPECT_EQ(world->downs, 1);
}

TEST_F(Routing, PointerEventsAndToggles) {
  auto* rt = MakeRect(canvas->gameObject(), "Pad", {200, 200}, {0, -500});
  rt->gameObject()->AddComponent<ui::Image>();
  auto* pe = rt->gameObject()->AddComponent<PointerEvents>();
  std::vector<std::string> log;
  pe->onPointerDown.Add([&](const PointerEventData&) { log.push_back("down"); });
  pe->onBeginDrag.Add([&](const PointerEventData&) { log.push_back("begin"); });
  pe->onDrag.Add([&](const PointerEventData&) { log.push_back("drag"); });
  pe->onEndDrag.Add([&](const PointerEventData&) { log.push_back("end"); });
  pe->onPointerUp.Add([&](const PointerEventData&) { log.push_back("up"); });
  pe->onPointerClick.Add([&](const PointerEventData&) { log.push_back("click"); });
  h.Drag({270, 730}, {270, 780}, 2);
  // A drag is not a click.
  EXPECT_EQ(log, (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "end"}));

  auto* g = Object::Create("Group", canvas->gameObject())->AddComponent<ToggleGroup>();
  RectOf(g->gameObject())->Stretch();
  Toggle* t[2];
  for (int i = 0; i < 2; ++i) {
    auto* trt = MakeRect(g->gameObject(), "Toggle", {100, 100}, {-300.f + i * 600, 600});
    trt->gameObject()->AddComponent<ui::Image>();
    t[i] = trt->gameObject()->AddComponent<Toggle>();
    t[i]->SetGroup(g);
  }
  t[0]->SetIsOn(true);
  int changes = 0;
  t[1]->onValueChanged.Add([&](bool) { ++changes; });
  // Toggle 1 sits at x 395..445, y 155..205 on screen.
  h.Tap({420, 180});
  EXPECT_TRUE(t[1]->isOn());
  EXPECT_FALSE(t[0]->isOn());
  EXPECT_EQ(changes, 1);
  // The group keeps one on.
  h.Tap({420, 180});
  EXPECT_TRUE(t[1]->isOn());
  EXPECT_EQ(g->ActiveToggle(), t[1]);
}

// ---- scroll view

class Scrolling : public ::testing::Test {
 protected:
  // At the reference size one canvas unit is one pixel.
  tf::test::Harness h{WindowOf(1080, 1920)};
  Canvas* canvas = MakeCanvas();
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  int begins = 0, drags = 0, ends = 0;
  void SetUp() override {
    auto* view = MakeRect(canvas->gameObject(), "Scroll", {400, 400});  // x 340..740, y 760..1160
    view->gameObject()->AddComponent<ui::Image>();
    view->gameObject()->AddComponent<RectMask2D>();
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    content = MakeRect(view->gameObject(), "Content", {0, 1000}, {}, {0, 1});
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    scroll->content = content;
    scroll->onBeginDrag.Add([this](const PointerEventData&) { ++begins; });
    scroll->onDrag.Add([this](const PointerEventData&) { ++drags; });
    scroll->onEndDrag.Add([this](const PointerEventData&) { ++ends; });
    h.Step();
  }
};

TEST_F(Scrolling, DragMovesContentUnderTheFinger) {
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);  // at the top
  h.PointerDown({540, 1100});
  h.Step();
  for (int i = 1; i <= 10; ++i) {
    h.PointerMove({540, 1100.f - 20 * i});
    h.Step();
  }
  EXPECT_NEAR(content->anchoredPosition.y, 200, 0.01);
  EXPECT_NEAR(content->anchoredPosition.x, 0, 0.01);  // horizontal is off
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 200.f / 600, 1e-3);
  EXPECT_GT(scroll->velocity().y, 100);
  // Stopping before letting go leaves little to glide on... but a fling keeps going.
  h.PointerUp({540, 900});
  h.Step();
  float atRelease = content->anchoredPosition.y;
  h.Step(10);
  EXPECT_GT(content->anchoredPosition.y, atRelease);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(drags, 10);
  EXPECT_EQ(ends, 1);
  // The glide slows down and stops inside the content.
  float v1 = scroll->velocity().y;
  h.StepSeconds(0.5);
  EXPECT_LT(scroll->velocity().y, v1);
  h.StepSeconds(8);
  EXPECT_EQ(scroll->velocity().y, 0);
  EXPECT_GE(content->anchoredPosition.y, 0);
  EXPECT_LE(content->anchoredPosition.y, 600 + 0.5f);
}

TEST_F(Scrolling, ElasticEdgeSpringsBack) {
  // Pull the top of the list down by 300 pixels.
  h.Drag({540, 800}, {540, 1100}, 6);
  float pulled = content->anchoredPosition.y;
  EXPECT_LT(pulled, 0);
  EXPECT_GT(pulled, -300);  // it resists
  h.StepSeconds(2);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5);

  // Clamped content never leaves its bounds.
  scroll->movementType = ScrollRect::MovementType::Clamped;
  h.Drag({540, 800}, {540, 1100}, 6);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.01);
}

TEST_F(Scrolling, NormalizedPositionAndPressStopsGlide) {
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(content->anchoredPosition.y, 600, 0.01);
  scroll->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(content->anchoredPosition.y, 300, 0.01);
  scroll->SetVelocity({0, 500});
  h.Step(3);
  EXPECT_GT(scroll->velocity().y, 0);
  h.PointerDown({540, 900});
  h.Step();
  EXPECT_EQ(scroll->velocity().y, 0);
  h.PointerUp({540, 900});
  h.Step();
}

TEST_F(Scrolling, DraggingFromAButtonScrollsInsteadOfClicking) {
  Button* item = MakeButton(content->gameObject(), "Item", {400, 100}, {0, -100});
  RectOf(item->gameObject())->anchorMin = RectOf(item->gameObject())->anchorMax = {0.5f, 1};
  int clicks = 0;
  item->onClick.Add([&] { ++clicks; });
  h.Step();
  // The item is at y 810..910 on screen.
  h.Tap({540, 860});
  EXPECT_EQ(clicks, 1);
  h.Drag({540, 860}, {540, 760}, 4);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(item->isPressed());
  // Followed the finger by 100, then glides on a little.
  EXPECT_GE(content->anchoredPosition.y, 99.99);
  EXPECT_LT(content->anchoredPosition.y, 200);
}

TEST_F(Scrolling, TheWheelScrollsTheViewUnderThePointerAndStopsAtTheEnds) {
  Input& in = h.engine().input();
  auto wheel = [&](float y) {
    in.QueueWheel({0, y});
    h.Step();
  };
  h.PointerMove({540, 960});
  h.Step();
  wheel(-1);  // towards the player: further down the list
  EXPECT_NEAR(content->anchoredPosition.y, scroll->scrollSensitivity, 0.01);
  wheel(-3);
  EXPECT_NEAR(content->anchoredPosition.y, 4 * scroll->scrollSensitivity, 0.01);
  wheel(-20);
  EXPECT_NEAR(content->anchoredPosition.y, 600, 0.01);  // the bottom, not past it
  h.Step(30);
  EXPECT_NEAR(content->anchoredPosition.y, 600, 0.01);
  wheel(2.5f);
  EXPECT_NEAR(content->anchoredPosition.y, 600 - 2.5f * scroll->scrollSensitivity, 0.01);
  wheel(50);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.01);
  // Away from the view the wheel moves nothing.
  h.PointerMove({100, 100});
  h.Step();
  wheel(-2);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.01);
}

TEST_F(Scrolling, AViewThatCannotMoveThatWayLeavesTheWheelToTheOneAroundIt) {
  // A horizontal strip inside the vertical list, already at its left end.
  auto* inner = MakeRect(content->gameObject(), "Strip", {400, 200}, {0, -100}, {0.5f, 1});
  inner->gameObject()->AddComponent<ui::Image>();
  auto* strip = inner->gameObject()->AddComponent<ScrollRect>();
  strip->vertical = false;
  auto* row = MakeRect(inner->gameObject(), "Row", {1200, 200}, {}, {0, 0.5f});
  row->pivot = {0, 0.5f};
  strip->content = row;
  h.Step();
  h.PointerMove({540, 860});  // over the strip (y 760..960 on screen)
  h.Step();
  h.engine().input().QueueWheel({0, 1});  // away: the strip is at its start, the list at its top
  h.Step();
  EXPECT_NEAR(row->anchoredPosition.x, 0, 0.01);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.01);
  h.engine().input().QueueWheel({0, -1});  // towards: the strip moves on, the list stays
  h.Step();
  EXPECT_NEAR(row->anchoredPosition.x, -strip->scrollSensitivity, 0.01);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.01);
  h.engine().input().QueueWheel({0, -100});  // the strip reaches its end; the rest is not passed on
  h.Step();
  EXPECT_NEAR(row->anchoredPosition.x, -800, 0.01);
  h.engine().input().QueueWheel({0, -1});  // at its end: now the list scrolls
  h.Step();
  EXPECT_NEAR(content->anchoredPosition.y, scroll->scrollSensitivity, 0.01);
}

TEST_F(Scrolling, ContentDestroyedLeavesAnEmptyView) {
  Object::Destroy(content->gameObject());
  h.Step();
  EXPECT_FALSE(scroll->content);
  h.Drag({540, 1000}, {540, 900}, 3);
  EXPECT_EQ(scroll->normalizedPosition(), (Vec2{0, 0}));
}
