/*
 * Presses real UI buttons and checks that the toggle widgets keep three things in step: the state
 * flag, the child objects shown for it and the events raised. The fixture boots an engine and a
 * canvas, and the tests put their widgets under that canvas. Plain toggles and groups answer
 * within the press itself, while the switch needs frames to slide its knob before it reports.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/widgets.h"
#include "game/toolkit/resources/resources_manager.h"
#include "game/toolkit/toggle/toggle_button.h"
#include "support/harness.h"

namespace tf {
namespace {

using eng::Object;

// Members initialise in declaration order, so the harness has booted its engine before the canvas
// initialiser creates an object; keep h first.
struct Toggles : ::testing::Test {
  test::Harness h;
  Object* canvas = [] {
    Object* o = Object::Create("Canvas");
    o->AddComponent<eng::ui::Canvas>();
    return o;
  }();
  // A button with its on and off looks.
  ToggleButton* MakeButton(const std::string& name) {
    Object* o = Object::Create(name, canvas);
    // Inactive while it is put together, so both looks are assigned before the button first
    // becomes active.
    o->SetActive(false);
    o->AddComponent<eng::ui::Image>();
    o->AddComponent<eng::ui::Button>();
    auto* t = o->AddComponent<ToggleButton>();
    t->_onObject = Object::Create("On", o);
    t->_offObject = Object::Create("Off", o);
    o->SetActive(true);
    return t;
  }
  static eng::ui::Button* ButtonOf(eng::Component* c) { return c->GetComponent<eng::ui::Button>(); }
};

TEST_F(Toggles, AButtonFlipsShowsItsLookAndReports) {
  ToggleButton* t = MakeButton("Music");
  EXPECT_FALSE(t->_onObject->activeSelf());
  EXPECT_TRUE(t->_offObject->activeSelf());
  std::vector<bool> seen;
  t->OnChange.Add([&](bool on, ToggleButton* who) {
    EXPECT_EQ(who, t);
    seen.push_back(on);
  });
  ButtonOf(t)->Press();
  ButtonOf(t)->Press();
  // The button starts off, so two presses give true, then false. No frame is stepped between them:
  // the event comes within Press.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  t->SetToggleState(true);  // no event
  EXPECT_TRUE(t->_onObject->activeSelf());
  EXPECT_FALSE(t->_offObject->activeSelf());
  EXPECT_EQ(seen.size(), 2u);
  // Disabled, a click does nothing.
  t->SetEnabled(false);
  // SetToggleState left the button on, so a click that got through would flip it to false.
  ButtonOf(t)->Press();
  EXPECT_TRUE(t->IsOn);
}

TEST_F(Toggles, AGroupKeepsOneSelectedAndKnowsWhetherItChanged) {
  Object* g = Object::Create("Languages", canvas);
  g->SetActive(false);
  auto* group = g->AddComponent<ToggleGroup>();
  for (int i = 0; i < 4; ++i) group->_buttons.push_back(MakeButton("L" + std::to_string(i)));
  g->SetActive(true);
  std::vector<int> events;
  group->OnToggleChange.Add([&](int i) { events.push_back(i); });
  auto on = [&] {
    std::vector<bool> out;
    // Counts a button as on only when flag and look agree, so a stale picture fails the comparison
    // too.
    for (auto* b : group->_buttons) out.push_back(b->IsOn && b->_onObject->activeSelf());
    return out;
  };
  group->Init(2);
  EXPECT_EQ(on(), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(group->CurrentIndex(), 2);
  EXPECT_FALSE(group->Changed());
  // Init(2) reports its choice here, unlike the switch's Init below, and makes 2 the index that
  // Changed compares with.
  EXPECT_EQ(events, (std::vector<int>{2}));
  ButtonOf(group->_buttons[0])->Press();
  EXPECT_EQ(on(), (std::vector<bool>{true, false, false, false}));
  EXPECT_TRUE(group->Changed());
  EXPECT_EQ(events, (std::vector<int>{2, 0}));
  // A click on the selected one turns it off; the group keeps its choice and says nothing.
  ButtonOf(group->_buttons[0])->Press();
  EXPECT_EQ(on(), (std::vector<bool>{false, false, false, false}));
  // The index stays 0 although no button is lit, so it can't be worked out from the buttons'
  // flags.
  EXPECT_EQ(group->CurrentIndex(), 0);
  EXPECT_EQ(events.size(), 2u);
  // Back to the first choice: no longer changed. A negative Init selects nothing.
  ButtonOf(group->_buttons[2])->Press();
  EXPECT_FALSE(group->Changed());
  group->Init(-1);
  // The three are 2 from Init, then 0 and 2 from the presses; Init(-1) adds none.
  EXPECT_EQ(events.size(), 3u);
  // A disabled group no longer listens.
  group->SetEnabled(false);
  ButtonOf(group->_buttons[1])->Press();
  EXPECT_TRUE(group->_buttons[1]->IsOn);
  // Button 2 is still on from its last press; a listening group would have turned it off when 1
  // was pressed.
  EXPECT_TRUE(group->_buttons[2]->IsOn);
}

TEST_F(Toggles, TheSwitchSlidesThenReportsTheStateEachClickSet) {
  Object* o = Object::Create("Sound", canvas);
  o->SetActive(false);
  o->AddComponent<eng::ui::Image>();
  o->AddComponent<eng::ui::Button>();
  auto* s = o->AddComponent<SwitchToggle>();
  s->_toggleToy = Object::Create("Knob", o);
  s->_onImage = Object::Create("On", o);
  s->_offImage = Object::Create("Off", o);
  s->_onX = -40;
  s->_offX = 40;
  o->SetActive(true);
  std::vector<bool> events;
  s->OnValueChange.Add([&](bool v) { events.push_back(v); });
  auto knobX = [&] { return eng::ui::RectOf(s->_toggleToy)->anchoredPosition.x; };

  s->Init(true);
  h.StepSeconds(0.25);
  // After 0.25 s the knob is past the middle but short of -40; by 0.55 s in all it has arrived.
  EXPECT_GT(knobX(), -40);
  EXPECT_LT(knobX(), 0);
  EXPECT_FALSE(s->_onImage->activeSelf()) << "the pictures change when the knob arrives";
  h.StepSeconds(0.3);
  EXPECT_NEAR(knobX(), -40, 0.01);
  EXPECT_TRUE(s->_onImage->activeSelf());
  EXPECT_FALSE(s->_offImage->activeSelf());
  EXPECT_TRUE(events.empty()) << "Init raises no event";

  // Two quick clicks: two events, each with its own state.
  ButtonOf(s)->Press();
  // Three frames are 0.05 s, so the second click comes while the knob is still on its way.
  h.Step(3);
  ButtonOf(s)->Press();
  EXPECT_EQ(events, (std::vector<bool>{false}));
  h.StepSeconds(0.6);
  EXPECT_EQ(events, (std::vector<bool>{false, true}));
  EXPECT_TRUE(s->IsOn);
  EXPECT_NEAR(knobX(), -40, 0.01);
  EXPECT_TRUE(s->_onImage->activeSelf());
}

TEST_F(Toggles, AnAvatarShowsABuiltInPictureAndKeepsItWhenADownloadCannotHappen) {
  Object* o = Object::Create("Avatar", canvas);
  auto* img = o->AddComponent<eng::ui::Image>();
  auto* a = o->AddComponent<Avatar>();
  auto seven = ResourcesManager::Load<eng::Sprite>("Textures/Avatar/7");
  // Stop here if nothing loaded, since the checks below would otherwise compare against an empty
  // sprite.
  ASSERT_TRUE(seven) << "built-in avatar 7 is missing";
  a->SetByURL("7");
  EXPECT_EQ(img->sprite, seven);
  struct Case {
    const char* url;
  } keep[] = {{""}, {"https://example.invalid/me.png"}, {"99"}, {"12345678901234567890"}, {"7a"}};
  // Nothing resets the picture between cases, so each must leave 7 as it found it: no text, a web
  // address, the id 99, a number beyond a signed 64-bit integer, and a digit with a letter after
  // it.
  for (auto& c : keep) {
    a->SetByURL(c.url);
    EXPECT_EQ(img->sprite, seven) << c.url;
  }
  a->SetByID(3);
  EXPECT_EQ(img->sprite, ResourcesManager::Load<eng::Sprite>("Textures/Avatar/3"));
}

}  // namespace
}  // namespace tf
