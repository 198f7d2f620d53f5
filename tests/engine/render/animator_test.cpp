#include "engine/render/animator.h"
#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"

using namespace eng;
using rtest::RenderFixture;

namespace {

// A dialog-like controller: Idle -> Open (trigger) -> Shown (exit time) -> Close (bool) -> Hidden,
// and any state -> Hurt when "hp" drops under 1, Hurt -> Idle when "mood" equals 2.
ControllerPtr DialogController(ClipPtr& open) {
  auto c = std::make_shared<AnimatorController>();
  open = std::make_shared<AnimationClip>();
  open->name = "open";
  auto& sc = open->Track(AnimProperty::Scale);
  sc.keys = {{0, 0}, {0.2f, 1.1f}, {0.3f, 1}};
  open->Track(AnimProperty::Alpha, "Body").keys = {{0, 0}, {0.3f, 1}};
  open->events = {{0.3f, "opened"}};
  auto close = std::make_shared<AnimationClip>();
  close->Track(AnimProperty::Scale).keys = {{0, 1}, {0.15f, 0}};
  auto idle = std::make_shared<AnimationClip>();
  idle->loop = true;
  idle->length = 1;
  c->AddState("Idle", idle);
  c->AddState("Open", open);
  c->AddState("Shown");
  c->AddState("Close", close);
  c->AddState("Hurt");
  c->AddParameter("Open", AnimParamType::Trigger);
  c->AddParameter("closing", AnimParamType::Bool);
  c->AddParameter("hp", AnimParamType::Int, 3);
  c->AddParameter("mood", AnimParamType::Float);
  c->AddTransition("Idle", "Open").When("Open");
  c->AddTransition("Open", "Shown").ExitTime(1);
  c->AddTransition("Shown", "Close").When("closing");
  c->AddAnyStateTransition("Hurt").When("hp", AnimCondMode::Less, 1);
  c->AddTransition("Hurt", "Idle").When("mood", AnimCondMode::Equals, 2).When("hp", AnimCondMode::Greater, 0);
  return c;
}

}  // namespace

class AnimatorTest : public RenderFixture {};

TEST_F(AnimatorTest, TriggerExitTimeAndParameters) {
  Boot(100, 100);
  ClipPtr open;
  auto* o = Object::Create("Dialog");
  auto* body = Object::Create("Body", o)->AddComponent<SpriteRenderer>();
  auto* a = o->AddComponent<Animator>(DialogController(open));
  std::vector<std::string> events;
  a->animationEvent.Add([&](const std::string& e) { events.push_back(e); });
  EXPECT_EQ(a->currentState(), "Idle");
  EXPECT_EQ(a->GetInteger("hp"), 3);

  a->Tick(0.5f);
  EXPECT_EQ(a->currentState(), "Idle");  // nothing asked yet
  a->SetTrigger("Open");
  a->Tick(0.01f);
  EXPECT_EQ(a->currentState(), "Open");
  EXPECT_FALSE(a->GetBool("Open"));      // the trigger was used up
  EXPECT_NEAR(o->localScale.x, 0, 1e-5);
  a->Tick(0.1f);
  EXPECT_NEAR(o->localScale.x, 0.55f, 1e-4);
  EXPECT_NEAR(body->alpha(), 1.f / 3, 1e-3);
  EXPECT_NEAR(a->normalizedTime(), 0.1f / 0.3f, 1e-4);
  a->Tick(0.15f);
  EXPECT_EQ(a->currentState(), "Open");
  EXPECT_TRUE(events.empty());
  a->Tick(0.06f);  // past the clip's end: the event fires and exit time moves on
  EXPECT_EQ(a->currentState(), "Shown");
  EXPECT_EQ(events, std::vector<std::string>{"opened"});
  a->Tick(5);
  EXPECT_EQ(a->currentState(), "Shown");  // waits for its condition
  a->SetBool("closing", true);
  a->Tick(0.01f);
  EXPECT_EQ(a->currentState(), "Close");
  a->Tick(1);
  EXPECT_NEAR(o->localScale.x, 0, 1e-5);  // held at the clip's last key

  // Any-state transition by an int, and back by a float and int together.
  a->SetInteger("hp", 0);
  a->Tick(0.01f);
  EXPECT_EQ(a->currentState(), "Hurt");
  a->Tick(0.01f);
  EXPECT_EQ(a->currentState(), "Hurt");   // not re-entered every frame
  a->SetFloat("mood", 2);
  a->Tick(0.01f);
  EXPECT_EQ(a->currentState(), "Hurt");   // hp is still 0
  a->SetInteger("hp", 2);
  a->Tick(0.01f);
  EXPECT_EQ(a->currentState(), "Idle");

  // Unknown names are refused quietly, not crashes.
  EXPECT_FALSE(a->Play("Nope"));
  a->SetTrigger("Nope");
  EXPECT_FALSE(a->HasParameter("Nope"));
  EXPECT_TRUE(a->HasState("Close"));
  EXPECT_TRUE(a->Play("Close", 0.5f));
  EXPECT_EQ(a->currentState(), "Close");
  EXPECT_NEAR(o->localScale.x, 0.5f, 1e-4);

  // Re-enabling starts from the default state with default parameters.
  a->SetEnabled(false);
  a->SetEnabled(true);
  EXPECT_EQ(a->currentState(), "Idle");
  EXPECT_EQ(a->GetInteger("hp"), 3);
}

TEST_F(AnimatorTest, SpriteFramesAndLoopingExitTimeInGameTime) {
  Boot(100, 100);
  auto clip = std::make_shared<AnimationClip>();
  clip->loop = true;
  clip->fps = 10;
  for (int i = 0; i < 4; ++i) {
    clip->frames.push_back(std::make_shared<Sprite>());
    clip->frames.back()->name = "f" + std::to_string(i);
  }
  auto c = std::make_shared<AnimatorController>();
  c->AddState("Blink", clip);
  c->AddState("Done");
  c->AddParameter("stop", AnimParamType::Bool);
  // Leaves only at the middle of a loop, once asked.
  c->AddTransition("Blink", "Done").ExitTime(0.5f).When("stop");
  auto* o = Object::Create("cat");
  auto* sr = o->AddComponent<SpriteRenderer>();
  auto* a = o->AddComponent<Animator>(c);
  engine->Step();  // first frame starts it
  // Frames follow game time: 1/60 s steps, 10 frames a second.
  engine->RunFrames(12);  // 13/60 s = frame 2
  ASSERT_TRUE(sr->sprite);
  EXPECT_EQ(sr->sprite->name, "f2");
  engine->time().timeScale = 0;
  engine->RunFrames(30);
  EXPECT_EQ(sr->sprite->name, "f2");
  engine->time().timeScale = 1;
  engine->RunFrames(18);  // 31/60 s: past 0.4 s, wrapped to frame 1 of the second loop
  EXPECT_EQ(sr->sprite->name, "f1");
  EXPECT_GT(a->normalizedTime(), 1.f);
  a->SetBool("stop", true);
  engine->RunFrames(4);
  EXPECT_EQ(a->currentState(), "Blink");  // 35/60 s: not yet at the loop's middle (0.6 s)
  engine->RunFrames(10);
  EXPECT_EQ(a->currentState(), "Done");
}
