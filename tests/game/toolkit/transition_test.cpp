/*
 * Runs transitions, animator calls and small decorations on the harness's manual clock, so their
 * timing can be checked to within a frame or two. Fly transitions are followed through probes that
 * write to one shared log, which makes the order of hide, callback and display visible. The other
 * tests read scale, animator state or position after a known stretch of game time.
 */
#include <gtest/gtest.h>

#include "engine/render/animator.h"
#include "engine/ui/rect_transform.h"
#include "game/toolkit/transition/animator_helper.h"
#include "game/toolkit/transition/decorations.h"
#include "game/toolkit/transition/fly_transition.h"
#include "support/harness.h"

namespace tf {
namespace {

// Writes into the test's own vector, which must outlive the probe. Sharing one vector shows the
// order across objects, not just the calls each one got.
struct Probe : FlyTransitionObject {
  std::vector<std::string>* log;
  explicit Probe(std::vector<std::string>* l) : log(l) {}
  void PlayHide() override { log->push_back("hide"); }
  void PlayDisplay() override { log->push_back("display"); }
};

struct TransitionTest : ::testing::Test {
  double Now() { return h.engine().time().time; }
  test::Harness h;
};

TEST_F(TransitionTest, HideNowTheCallbackAfterTheWaitAndTheDisplayATenthLater) {
  std::vector<std::string> log;
  std::vector<double> at;
  eng::Object::Create("A")->AddComponent<Probe>(&log);
  eng::Object::Create("B")->AddComponent<Probe>(&log);
  auto* m = eng::Object::Create("FlyTransitionManager")->AddComponent<FlyTransitionManager>();
  double start = Now();
  m->Transition(0.5f, [&] {
    log.push_back("swap");
    at.push_back(Now() - start);
  });
  // Checked before any frame is stepped, so both hides must happen inside Transition itself.
  EXPECT_EQ(log, (std::vector<std::string>{"hide", "hide"}));
  // Five entries are two hides, the swap and two displays; the limit of 2 s ends the wait if one
  // never comes.
  h.StepUntil([&] { return log.size() == 5; }, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"hide", "hide", "swap", "display", "display"}));
  ASSERT_EQ(at.size(), 1u);
  EXPECT_NEAR(at[0], 0.5, 1.0 / 60);
  // 0.5 s of waiting plus the tenth gives 0.6, with two frames of slack because two waits can each
  // round up to a frame.
  EXPECT_NEAR(Now() - start, 0.6, 1.0 / 30);

  log.clear();
  m->Out(0.2f, [&] { log.push_back("swap"); });
  // A full second runs well past 0.2 s, so a display that Out should not cause would have shown up
  // in the log.
  h.StepSeconds(1);
  EXPECT_EQ(log, (std::vector<std::string>{"hide", "hide", "swap"}));
  log.clear();
  m->In(0.2f, [&] { log.push_back("swap"); });
  h.StepSeconds(1);
  EXPECT_EQ(log, (std::vector<std::string>{"swap", "display", "display"}));
}

TEST_F(TransitionTest, APopupWaitsThenOvershootsAndSettles) {
  eng::Object* o = eng::Object::Create("Popup");
  o->SetActive(false);
  o->AddComponent<PopupSmoothScaleAnim>();
  o->SetActive(true);
  double start = Now();
  auto scaleAt = [&](double t) {
    // Times count from start, so calls must go in rising order. StepSeconds rounds up to whole
    // frames: 0.19 asks for 0.189 s and gets 12 frames (0.2 s), then 0.5 asks for 0.299 s and gets
    // 18, landing on 0.5.
    h.StepSeconds(t - (Now() - start) - 1e-3);
    return o->localScale.x;
  };
  EXPECT_NEAR(scaleAt(0.19), 0, 1e-5);
  EXPECT_NEAR(scaleAt(0.5), 1.1f, 0.03f);
  EXPECT_NEAR(scaleAt(0.7), 1.0f, 0.001f);

  o->GetComponent<PopupSmoothScaleAnim>()->PlayHide();
  h.StepSeconds(0.5);
  EXPECT_NEAR(o->localScale.x, 0, 1e-5);
}

TEST_F(TransitionTest, AnimatorCallsOnADisabledControllerAreIgnored) {
  auto controller = std::make_shared<eng::AnimatorController>();
  controller->AddState("idle");
  controller->AddState("jump");
  controller->AddParameter("go", eng::AnimParamType::Trigger);
  controller->AddParameter("level", eng::AnimParamType::Int);
  controller->AddTransition("idle", "jump").When("go");
  auto* a = eng::Object::Create("Cat")->AddComponent<eng::Animator>(controller);
  h.Step();
  a->SetEnabled(false);
  AnimatorHelper::SetTrigger(a, "go");
  AnimatorHelper::SetParameter(a, "level", 3);
  EXPECT_EQ(AnimatorHelper::GetInteger(a, "level"), 0);
  a->SetEnabled(true);
  h.Step(2);
  // Two enabled frames later the cat is still idle, so the trigger set while disabled was dropped,
  // not saved up.
  EXPECT_TRUE(AnimatorHelper::IsPlaying(a, "idle"));
  AnimatorHelper::SetTrigger(a, "go");
  h.Step(2);
  EXPECT_TRUE(AnimatorHelper::IsPlaying(a, "jump"));
  AnimatorHelper::SetIntegerIfExitParameter(a, "level", 4);
  // No parameter is called "nope" and no state "fly"; such names must leave the level at 4 and the
  // jump playing.
  AnimatorHelper::SetIntegerIfExitParameter(a, "nope", 4);
  EXPECT_EQ(AnimatorHelper::GetInteger(a, "level"), 4);
  EXPECT_FALSE(AnimatorHelper::IsStateExit(a, "fly"));
  AnimatorHelper::PlayIfExitState(a, "fly");
  EXPECT_TRUE(AnimatorHelper::IsPlaying(a, "jump"));
  AnimatorHelper::SetTrigger(nullptr, "go");  // no controller at all
}

TEST_F(TransitionTest, DecorationsFollowTheirSettings) {
  auto* shadow = eng::Object::Create("Body")->AddComponent<ShadowFitter>();
  shadow->_rectWidthRange = {100, 300};
  shadow->_shadowYRange = {2, 6};
  // Width 200 is halfway through 100..300, so the offset is halfway through 2..6, negated: -4.
  // Widths outside the range take the nearer end.
  EXPECT_FLOAT_EQ(shadow->OffsetFor(200), -4);
  EXPECT_FLOAT_EQ(shadow->OffsetFor(500), -6);
  EXPECT_FLOAT_EQ(shadow->OffsetFor(0), -2);

  auto* floater = eng::Object::Create("Leaf")->AddComponent<ObjectFloater>();
  floater->Curve.keys = {{0, 0}, {1, 10}};
  EXPECT_FLOAT_EQ(floater->Evaluate(0.5), 5);
  // The curve lasts 1 s and is then played backwards, so 1.5 reads the key time 0.5.
  EXPECT_FLOAT_EQ(floater->Evaluate(1.5), 5);  // back down
  EXPECT_FLOAT_EQ(floater->Evaluate(2.0), 0);

  eng::Object* origin = eng::Object::Create("Origin");
  origin->localPosition = {10, 20, 0};
  auto* mover = eng::Object::Create("Moth")->AddComponent<CircleMover>();
  mover->_origin = origin;
  mover->_radius = 5;
  mover->_rotateSpeed = 3.14159265f;  // half a turn a second
  h.StepSeconds(0.5);
  eng::Vec3 p = mover->gameObject()->position();
  // Measured against the mover's own angle, so neither the start angle nor the exact number of
  // frames matters.
  EXPECT_NEAR(p.x, 10 + 5 * std::cos(mover->angle()), 1e-3);
  EXPECT_NEAR(p.y, 20 + 5 * std::sin(mover->angle()), 1e-3);
}

}  // namespace
}  // namespace tf
