/*
 * Checks how DialogManager loads and keeps dialogs, how dialogs share one drawing order counter,
 * and how the floating message runs over time. The dialog fixture registers small templates, and
 * GetDialog builds a dialog from them once and returns the same hidden object afterwards. Activate
 * and Deactivate then move the static counter Dialog::DialogShowStack up and down, so opens and
 * closes must balance. The floating window tests use a separate fixture that steps the clock and
 * samples the opacity.
 */
#include <gtest/gtest.h>

#include "engine/render/animator.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/toolkit/dialog/dialog_manager.h"
#include "game/toolkit/dialog/floating_window.h"
#include "game/toolkit/dialog/yes_no_dialog.h"
#include "support/harness.h"

namespace tf {
namespace {

// The class name matters: GetDialog finds the template registered as "Dialogs/" plus this name,
// and the loaded object is named after it.
class SettingDialog : public Dialog {};
class LanguageDialog : public Dialog {};
class AnimatedDialog : public Dialog {};

struct DialogTest : ::testing::Test {
  DialogTest() {
    auto& res = *h.engine().Service<eng::Resources>();
    res.RegisterTemplate("Dialogs/SettingDialog", [this](eng::Object* p) { ++loads; return Make<SettingDialog>(p); });
    res.RegisterTemplate("Dialogs/LanguageDialog", [](eng::Object* p) { return Make<LanguageDialog>(p); });
    res.RegisterTemplate("Dialogs/AnimatedDialog", [](eng::Object* p) {
      eng::Object* o = Make<AnimatedDialog>(p);
      auto* d = o->GetComponent<AnimatedDialog>();
      // Setting _animator makes Deactivate wait for the hide animation; the other two dialogs hide
      // at once.
      d->_animator = o->AddComponent<eng::Animator>();
      return o;
    });
    manager = eng::Object::Create("DialogManager")->AddComponent<DialogManager>();
  }
  template <class T> static eng::Object* Make(eng::Object* parent) {
    eng::Object* o = eng::Object::Create("template", parent);
    // The canvas sits on a child object, and the dialog is expected to reach it through canvas().
    eng::Object::Create("Canvas", o)->AddComponent<eng::ui::Canvas>();
    o->AddComponent<T>();
    return o;
  }
  // Declared first because the constructor body takes the engine from it, and so destroyed last.
  test::Harness h;
  int loads = 0;
  DialogManager* manager = nullptr;
};

TEST_F(DialogTest, FetchedTwiceItLoadsOnceAndWaitsHidden) {
  SettingDialog* a = manager->GetDialog<SettingDialog>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(manager->GetDialog<SettingDialog>(), a);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(a->gameObject()->name(), "SettingDialog");
  EXPECT_EQ(a->gameObject()->parent(), manager->gameObject());
  EXPECT_FALSE(a->IsShown());
  EXPECT_TRUE(manager->ContainDialog("SettingDialog"));
  EXPECT_FALSE(manager->HaveActiveDialog());
}

TEST_F(DialogTest, EachOpenedDialogDrawsAboveTheLastAndClosingGivesTheOrderBack) {
  auto* s = manager->GetDialog<SettingDialog>();
  auto* l = manager->GetDialog<LanguageDialog>();
  s->Activate();
  l->Activate();
  // The counter starts at 110: the first dialog takes 110, the second 111. After both close it is
  // back at 110, so orders don't creep up over a session.
  EXPECT_EQ(s->canvas()->sortingOrder, 110);
  EXPECT_EQ(l->canvas()->sortingOrder, 111);
  EXPECT_TRUE(manager->IsActive<LanguageDialog>());
  EXPECT_TRUE(manager->HaveActiveDialog());
  l->Deactivate();
  s->Deactivate();
  EXPECT_EQ(Dialog::DialogShowStack, 110);
  EXPECT_FALSE(s->IsShown());
  EXPECT_EQ(l->canvas()->sortingOrder, 0);
  EXPECT_FALSE(manager->HaveActiveDialog());
}

TEST_F(DialogTest, CloseHandlerRunsOnTheFirstCloseOnlyAndOpenRunsEachTime) {
  auto* s = manager->GetDialog<SettingDialog>();
  int opened = 0, closed = 0;
  s->OnOpen.Add([&] { ++opened; });
  s->OnClose.Add([&] { ++closed; });
  s->Activate();
  s->Deactivate();
  // The second round shows the difference: the open handler is kept and counts 2, while the close
  // handler was dropped after its first run and stays at 1.
  s->Activate();
  s->Deactivate();
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(closed, 1);
}

TEST_F(DialogTest, WithAnAnimatorTheDialogHidesAfterItsHideAnimation) {
  auto* d = manager->GetDialog<AnimatedDialog>();
  d->Activate();
  d->Deactivate();
  // Deactivate only starts the hide animation here, so the dialog still counts as shown until time
  // passes.
  EXPECT_TRUE(d->IsShown());
  h.StepSeconds(0.2);
  EXPECT_FALSE(d->IsShown());

  // Reopened during the hide animation it stays open.
  d->Activate();
  d->Deactivate();
  h.StepSeconds(0.05);
  d->Activate();
  // Waiting 0.3 s is longer than the 0.2 s that was enough to hide it above, so a hide left
  // pending from the earlier Deactivate would show up.
  h.StepSeconds(0.3);
  EXPECT_TRUE(d->IsShown());
}

TEST_F(DialogTest, AMissingTemplateGivesNoDialog) {
  // No template is registered under this name. The failed load must leave no entry behind either.
  class HelpDialog : public Dialog {};
  EXPECT_EQ(manager->GetDialog<HelpDialog>(), nullptr);
  EXPECT_FALSE(manager->ContainDialog("HelpDialog"));
}

TEST_F(DialogTest, YesNoWithTwoButtonsOrOne) {
  auto* d = manager->GetDialog<YesNoDialog>();
  ASSERT_NE(d, nullptr);
  std::vector<std::string> calls;
  // The type of the third argument picks the form: a callback gives two buttons, a string gives a
  // single button with that label.
  d->Show("Sure?", [&] { calls.push_back("ok"); }, [&] { calls.push_back("cancel"); });
  EXPECT_TRUE(d->IsShown());
  EXPECT_EQ(d->_text->text(), "Sure?");
  EXPECT_TRUE(d->_btnCancel->gameObject()->activeSelf());
  EXPECT_EQ(eng::ui::RectOf(d->_btnOk->gameObject())->anchoredPosition.x, d->_existCancelOkX);
  d->_btnCancel->Press();
  EXPECT_EQ(calls, std::vector<std::string>{"cancel"});
  EXPECT_FALSE(d->IsShown());

  // The same dialog object is reused, so this Show must undo the two-button layout: the cancel
  // button goes and the OK button moves to x = 0.
  d->Show("Done", [&] { calls.push_back("ok"); }, std::string("Great"));
  EXPECT_FALSE(d->_btnCancel->gameObject()->activeSelf());
  EXPECT_EQ(eng::ui::RectOf(d->_btnOk->gameObject())->anchoredPosition.x, 0.f);
  EXPECT_EQ(d->_okText->text(), "Great");
  d->_btnOk->Press();
  EXPECT_EQ(calls, (std::vector<std::string>{"cancel", "ok"}));
  EXPECT_FALSE(d->IsShown());
  EXPECT_EQ(Dialog::DialogShowStack, 110);
}

struct FloatingWindowTest : ::testing::Test {
  // Seconds from now until the message is hidden, and the opacity at `probe` seconds.
  std::pair<double, float> Watch(double probe) {
    double start = h.engine().time().time;
    // -1 means not sampled yet. If the message goes before the probe time it stays -1, and the
    // opacity checks fail.
    float at = -1;
    // The 10 s limit turns a message that never hides into a failed check instead of an endless
    // loop.
    while (w->IsShowing() && h.engine().time().time - start < 10) {
      h.Step();
      // The small tolerance keeps rounding in the summed step times from pushing the sample one
      // step later.
      if (at < 0 && h.engine().time().time - start >= probe - 1e-6) at = w->alpha();
    }
    return {h.engine().time().time - start, at};
  }
  test::Harness h;
  FloatingWindow* w = FloatingWindow::Instance();
};

TEST_F(FloatingWindowTest, DefaultTimesAndAGivenWait) {
  w->Show("No coins");
  EXPECT_EQ(w->_text->text(), "No coins");
  auto [gone, visible] = Watch(0.5);
  EXPECT_NEAR(gone, 1.0, 0.05);
  EXPECT_NEAR(visible, 1.f, 0.01f);

  // A wait of 2 s gives about 2.5 s in all: full opacity at 2.0 s, then 0.5 s of fading. Watch
  // counts from its own call, so it sees just those last 0.5 s.
  w->Show("Wait", 2.f);
  h.StepSeconds(2.0);
  EXPECT_NEAR(w->alpha(), 1.f, 0.01f);  // fading out starts now
  auto [rest, mid] = Watch(0.25);
  EXPECT_NEAR(rest, 0.5, 0.05);
  EXPECT_GT(mid, 0.05f);  // half way through the fade
  EXPECT_LT(mid, 0.95f);
}

TEST_F(FloatingWindowTest, ANewMessageReplacesTheRunningOneAndStartsOver) {
  w->Show("first");
  h.StepSeconds(0.3);
  w->Show("second");
  EXPECT_EQ(w->_text->text(), "second");
  // Opacity drops back to 0 at once, so the new message fades in from the start.
  EXPECT_FLOAT_EQ(w->alpha(), 0.f);
  auto [gone, visible] = Watch(0.5);
  EXPECT_NEAR(gone, 1.0, 0.05);  // a full run from the second Show, not 0.7 s
  EXPECT_NEAR(visible, 1.f, 0.01f);
}

}  // namespace
}  // namespace tf
