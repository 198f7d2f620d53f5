/*
 * Compares easing curves and tweens with values worked out separately, at known frames. Reference
 * gives closed forms for eight curves, and one test sets Evaluate against them. The tween tests
 * share a fixture with an engine, its Sequences and Tweens services and one object: each makes
 * tweens, runs a number of frames and reads back transforms, component values or the order of
 * callbacks. Time is frames divided by 60, counted from the frame after a tween was made, so 30
 * frames put a one-second tween halfway. Callbacks write to locals by reference, so those must
 * outlive the tweens.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/seq/seq.h"
#include "engine/tween/tween.h"

namespace {
using namespace eng;

// Closed forms of the curves the game uses.
double OutBounce(double t) {
  // The curve is one parabola shifted and lifted so that its four pieces meet. d * d equals n, so
  // at t = 1/d the first piece gives 1 and the second gives 0.25 + 0.75 = 1.
  const double n = 7.5625, d = 2.75;
  auto arc = [&](double off, double lift) { return n * (t - off / d) * (t - off / d) + lift; };
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return arc(1.5, 0.75);
  if (t < 2.5 / d) return arc(2.25, 0.9375);
  return arc(2.625, 0.984375);
}
double Reference(Ease e, double t) {
  const double c1 = 1.70158, c3 = c1 + 1;
  switch (e) {
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
    case Ease::InOutExpo:
      return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutSine: return -(std::cos(M_PI * t) - 1) / 2;
    // NaN makes EXPECT_NEAR fail, so a curve without a closed form here cannot pass by accident.
    default: return NAN;
  }
}

TEST(Ease, MatchesTheClosedFormsAtKnownPoints) {
  const Ease eases[] = {Ease::InCirc,    Ease::InBack,      Ease::OutBack,  Ease::InOutExpo,
                        Ease::OutBounce, Ease::InOutBounce, Ease::OutQuad, Ease::InOutSine};
  // 0 and 1 are left out because the InOutExpo formula does not quite reach its ends: at t = 0 it
  // gives 2^-10 / 2, about 0.0005, far over the tolerance. The next test covers the ends.
  const double points[] = {0.05, 0.1, 0.25, 0.3, 0.45, 0.5, 0.55, 0.6, 0.75, 0.8, 0.95};
  for (Ease e : eases)
    for (double t : points) {
      SCOPED_TRACE(std::string(EaseName(e)) + " at " + std::to_string(t));
      EXPECT_NEAR(Evaluate(e, (float)t), Reference(e, t), 2e-5);
    }
  // Overshooting curves really overshoot.
  EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1);
}

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClampsItsInput) {
  // Walks the enum by number, which needs its values to run from 0 without gaps and InOutBounce to
  // stay last; a curve added after it would be skipped.
  for (int i = 0; i <= (int)Ease::InOutBounce; ++i) {
    Ease e = (Ease)i;
    SCOPED_TRACE(EaseName(e));
    EXPECT_EQ(Evaluate(e, 0), 0);
    EXPECT_EQ(Evaluate(e, 1), 1);
    EXPECT_EQ(Evaluate(e, -0.5f), 0);
    EXPECT_EQ(Evaluate(e, 1.0001f), 1);  // no NaN from the circular curves
    // NaN is neither below 0 nor above 1, so a plain range test would let it through.
    EXPECT_EQ(Evaluate(e, NAN), 0);
    EXPECT_TRUE(std::isfinite(Evaluate(e, 0.37f)));
  }
  EXPECT_EQ(Ease::Default, Ease::OutQuad);
}

TEST(Ease, NamesReadBackFromConfiguration) {
  for (int i = 0; i <= (int)Ease::InOutBounce; ++i) EXPECT_EQ(ParseEase(EaseName((Ease)i)), (Ease)i);
  EXPECT_EQ(ParseEase("Default"), Ease::OutQuad);
  // Matching is by exact case, and an unknown name gives nullopt and not a default curve, so the
  // caller can tell.
  EXPECT_EQ(ParseEase("outback"), std::nullopt);
  EXPECT_EQ(ParseEase(""), std::nullopt);
}

// A component with the members fades, fills and colour tweens look for.
struct Fader : Component {
  // Alpha is kept apart from c.a, so a fade and a colour tween can run on the same Fader without
  // overwriting each other.
  float a = 1, fill = 0;
  Color c = Color::White();
  float alpha() const { return a; }
  void SetAlpha(float v) { a = v; }
  float fillAmount() const { return fill; }
  void SetFillAmount(float v) { fill = v; }
  Color color() const { return c; }
  void SetColor(Color v) { c = v; }
};

class TweenTest : public ::testing::Test {
 protected:
  Engine engine{EngineOptions{}};
  Sequences& seqs = engine.AddService<Sequences>();
  Tweens& tweens = engine.AddService<Tweens>();
  Object* o = Object::Create("tile");
  int64_t Frame() { return engine.time().frameCount; }
  // 60 frames a second: frame n of the tween is at n/60 s.
  void Frames(int n) { engine.RunFrames(n); }
};

TEST_F(TweenTest, ValuesFollowTheEaseOverGameTime) {
  int completes = 0;
  TweenHandle lin = DoLocalMoveX(o, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  Object* b = Object::Create("b");
  b->localScale = {2, 2, 2};
  DoScale(b, 4.f, 1).SetEase(Ease::OutBack);
  Frames(1);
  EXPECT_NEAR(o->localPosition.x, 10 / 60.f, 1e-4);  // counts from the frame after it was made
  Frames(29);
  EXPECT_NEAR(o->localPosition.x, 5, 1e-3);
  // OutBack at 0.5 is about 1.088, so the scale stands near 4.18 here, already beyond its end
  // value of 4.
  EXPECT_NEAR(b->localScale.y, 2 + 2 * Reference(Ease::OutBack, 0.5), 1e-3);
  EXPECT_TRUE(lin.IsPlaying());
  Frames(30);
  EXPECT_EQ(o->localPosition.x, 10);
  EXPECT_EQ(b->localScale, (Vec3{4, 4, 4}));
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(lin.IsPlaying());
  Frames(10);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, WorldTweensLandInWorldSpaceUnderAParent) {
  Object* parent = Object::Create("parent");
  parent->localPosition = {10, 0, 0};
  parent->localScale = {2, 2, 1};
  parent->localRotation = 90;
  Object* child = Object::Create("child", parent);
  DoMove(child, {4, 6, 0}, 0.5f);
  DoRotate(child, 135, 0.5f);
  Object* other = Object::Create("other", parent);
  // The parent is turned 90 degrees, so world y runs along the object's local x. The tween must
  // convert through the parent, and world x has to stay at 10.
  DoMoveY(other, -3, 0.5f);
  Frames(30);
  EXPECT_NEAR(child->position().x, 4, 1e-4);
  EXPECT_NEAR(child->position().y, 6, 1e-4);
  EXPECT_NEAR(child->rotation(), 135, 1e-3);
  EXPECT_NEAR(child->localRotation, 45, 1e-3);
  EXPECT_NEAR(other->position().y, -3, 1e-4);
  EXPECT_NEAR(other->position().x, 10, 1e-4);  // the other axis stays put
}

TEST_F(TweenTest, DelayLoopsFromAndTimeScale) {
  Object* d = Object::Create("delayed");
  DoLocalMoveX(d, 10, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
  Frames(20);
  d->localPosition.x = 4;  // moved during the delay: the tween starts from here
  // 20 + 25 frames less the 30 of the delay leaves 15 of the tween's own 30, so x is halfway from
  // 4 to 10.
  Frames(25);
  EXPECT_NEAR(d->localPosition.x, 4 + 6 * 0.5, 1e-3);

  Object* y = Object::Create("yoyo");
  DoLocalMoveY(y, 1, 0.5f).SetEase(Ease::Linear).SetLoops(3, LoopType::Yoyo);
  Object* r = Object::Create("restart");
  TweenHandle rh = DoLocalMoveY(r, 1, 0.5f).SetEase(Ease::Linear).SetLoops(-1);
  Object* f = Object::Create("from");
  f->localPosition.x = 2;
  // From swaps the ends: the given 8 becomes the start and the current 2 becomes the value it
  // lands on.
  DoLocalMoveX(f, 8, 0.5f).From();
  EXPECT_EQ(f->localPosition.x, 8);  // jumps to the given value at once
  Frames(45);  // 0.75 s: second (backward) pass of the yoyo, second pass of the restart
  EXPECT_NEAR(y->localPosition.y, 0.5, 1e-3);
  EXPECT_NEAR(r->localPosition.y, 0.5, 1e-3);
  EXPECT_EQ(f->localPosition.x, 2);
  Frames(45);  // 1.5 s: the yoyo ended its third pass on the far side
  EXPECT_EQ(y->localPosition.y, 1);
  EXPECT_TRUE(rh.IsPlaying());

  Object* s = Object::Create("scaled");
  Object* u = Object::Create("unscaled");
  DoLocalMoveX(s, 1, 0.5f);
  // SetUpdate(true) puts this tween on real time, so it finishes while timeScale 0 holds its twin
  // at the start.
  DoLocalMoveX(u, 1, 0.5f).SetUpdate(true);
  engine.time().timeScale = 0;
  Frames(30);
  EXPECT_EQ(s->localPosition.x, 0);
  EXPECT_EQ(u->localPosition.x, 1);
}

TEST_F(TweenTest, PropertyTweensOnComponentsAndValues) {
  Fader* fd = o->AddComponent<Fader>();
  DoFade(fd, 0, 0.5f).SetEase(Ease::Linear);
  DoFill(fd, 1, 0.5f).SetEase(Ease::Linear);
  DoColor(fd, Color{1, 0, 0, 1}, 0.5f).SetEase(Ease::Linear);
  std::vector<float> seen;
  DoValue(nullptr, 100, 0, 0.5f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  Frames(15);
  EXPECT_NEAR(fd->a, 0.5, 1e-3);
  EXPECT_NEAR(fd->fill, 0.5, 1e-3);
  EXPECT_NEAR(fd->c.g, 0.5, 1e-3);
  Frames(15);
  EXPECT_EQ(fd->a, 0);
  EXPECT_EQ(fd->c, (Color{1, 0, 0, 1}));
  // One call for each of the 30 frames and none when the tween is made; seen[14] is the 15th call,
  // half of the way from 100 to 0.
  ASSERT_EQ(seen.size(), 30u);
  EXPECT_EQ(seen.back(), 0);
  EXPECT_NEAR(seen[14], 50, 1e-2);

  o->localScale = {1, 1, 1};
  DoPunchScale(o, {0.5f, 0.5f, 0}, 0.5f);
  Frames(2);
  EXPECT_GT(std::abs(o->localScale.x - 1), 0.1);
  Frames(31);
  EXPECT_EQ(o->localScale, (Vec3{1, 1, 1}));  // settles on the start scale
}

TEST_F(TweenTest, SequencePlaysAppendJoinIntervalAndCallbacksInOrder) {
  std::vector<std::string> log;
  auto at = [&](std::string s) { return s + "@" + std::to_string(Frame()); };
  Object* b = Object::Create("b");
  TweenSequence s = NewTweenSequence();
  // A fills 0 to 0.5 s and B joins at its start, ending in frame 15. The interval runs to 0.75 s
  // (frame 45, the callback), C to 1.25 s (frame 75) and the last move to 1.75 s (frame 105).
  s.Append(DoLocalMoveX(o, 1, 0.5f).SetEase(Ease::Linear).OnComplete([&] { log.push_back(at("A")); }))
      .Join(DoScale(b, 3.f, 0.25f).OnComplete([&] { log.push_back(at("B")); }))
      .AppendInterval(0.25f)
      .AppendCallback([&] {
        // Everything before it has reached its end value, nothing after it has begun.
        log.push_back(at("cb x=" + std::to_string((int)o->localPosition.x) + " y=" +
                         std::to_string((int)o->localPosition.y)));
      })
      .Append(DoLocalMoveY(o, 2, 0.5f).OnComplete([&] { log.push_back(at("C")); }))
      .Append(DoLocalMoveX(o, 5, 0.5f).SetEase(Ease::Linear))  // starts where A left x
      .OnComplete([&] { log.push_back(at("seq")); });
  EXPECT_EQ(s.Duration(), 1.75f);
  // Frame 90 is 1.5 s, the middle of the last move, which takes its start value of 1 when it
  // begins and not when it was appended.
  Frames(105 - 15);
  EXPECT_NEAR(o->localPosition.x, 3, 1e-3);  // halfway from 1 to 5
  Frames(30);
  EXPECT_EQ(log, (std::vector<std::string>{"B@15", "A@30", "cb x=1 y=0@45", "C@75", "seq@105"}));
  EXPECT_EQ(o->localPosition, (Vec3{5, 2, 0}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceLoopsRestartFromTheStart) {
  int calls = 0;
  auto s = NewTweenSequence()
               .Append(DoLocalMoveX(o, 1, 0.5f).SetEase(Ease::Linear))
               .AppendCallback([&] { ++calls; })
               .SetLoops(2);
  Frames(35);
  EXPECT_NEAR(o->localPosition.x, 5 / 30.f, 1e-3);  // back at the start and going again
  EXPECT_EQ(calls, 1);
  Frames(30);
  EXPECT_EQ(o->localPosition.x, 1);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(s.IsActive());

  // Yoyo plays the timeline backwards on odd passes; callbacks only fire going forwards.
  Object* y = Object::Create("y");
  int yc = 0;
  // The callback sits at the far end, where the direction turns. Passes 1 and 3 run forwards
  // through it and pass 2 runs away from it, so three passes give 2 calls.
  NewTweenSequence()
      .Append(DoLocalMoveY(y, 1, 0.5f).SetEase(Ease::Linear))
      .AppendCallback([&] { ++yc; })
      .SetLoops(3, LoopType::Yoyo);
  Frames(45);
  EXPECT_NEAR(y->localPosition.y, 0.5, 1e-3);
  EXPECT_EQ(yc, 1);
  Frames(45);
  EXPECT_EQ(y->localPosition.y, 1);
  EXPECT_EQ(yc, 2);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  struct Case {
    const char* name;
    bool complete;
    float x;
    std::vector<std::string> calls;
  } cases[] = {
      {"kill", false, 5, {"kill"}},
      {"kill and complete", true, 10, {"complete", "kill"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object* t = Object::Create(c.name);
    std::vector<std::string> calls;
    TweenHandle h = DoLocalMoveX(t, 10, 1)
                        .SetEase(Ease::Linear)
                        .OnComplete([&] { calls.push_back("complete"); })
                        .OnKill([&] { calls.push_back("kill"); });
    Frames(30);
    h.Kill(c.complete);
    h.Kill(c.complete);  // a second kill does nothing
    Frames(30);
    EXPECT_NEAR(t->localPosition.x, c.x, 1e-3);
    EXPECT_EQ(calls, c.calls);
    EXPECT_FALSE(h.IsActive());
  }
}

TEST_F(TweenTest, CompletingASequenceRunsWhatIsLeftInOrder) {
  std::vector<std::string> calls;
  Object* b = Object::Create("b");
  TweenSequence s = NewTweenSequence()
                        .Append(DoLocalMoveX(o, 1, 0.5f))
                        .AppendCallback([&] { calls.push_back("first"); })
                        .Append(DoLocalMoveY(b, 4, 0.5f).OnComplete([&] { calls.push_back("y done"); }))
                        .AppendCallback([&] { calls.push_back("last"); })
                        .OnComplete([&] { calls.push_back("seq"); });
  TweenSequence k = NewTweenSequence().Append(DoScale(b, 9.f, 1)).AppendCallback([&] { calls.push_back("never"); });
  Frames(40);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  // Complete works through the rest of the timeline inside the call: the list is checked before
  // another frame runs.
  s.Complete();
  k.Kill();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "y done", "last", "seq"}));
  EXPECT_EQ(b->localPosition.y, 4);
  Frames(60);
  EXPECT_LT(b->localScale.x, 9);  // killed without completing: left where it was
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(TweenTest, TweensDieWithTheirTarget) {
  int callbacks = 0;
  Object* gone = Object::Create("gone");
  Fader* fd = Object::Create("fader")->AddComponent<Fader>();
  TweenHandle move = DoLocalMove(gone, {5, 5, 0}, 1).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
  TweenHandle fade = DoFade(fd, 0, 1);
  // gone is a target only of the second move, which has not begun when gone is destroyed after 10
  // frames; the first takes 12. The whole sequence still ends, and x stops short of 1.
  TweenSequence s = NewTweenSequence()
                        .Append(DoLocalMoveX(o, 1, 0.2f))
                        .Append(DoScale(gone, 2.f, 0.2f))
                        .AppendCallback([&] { ++callbacks; });
  Frames(10);
  Object::Destroy(gone);
  Object::Destroy(fd);
  Frames(60);  // under ASan any write to the freed object or component shows here
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(s.IsActive());  // a sequence goes with any of its targets
  // Losing a target is silent: unlike Kill, it runs neither OnComplete nor OnKill.
  EXPECT_EQ(callbacks, 0);
  EXPECT_LT(o->localPosition.x, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, KillTargetStopsOnlyThatTargetsTweens) {
  Object* other = Object::Create("other");
  DoLocalMoveX(o, 1, 1);
  DoScale(o, 2.f, 1);
  TweenSequence s = NewTweenSequence().Append(DoLocalMoveY(o, 1, 1));
  TweenHandle keep = DoLocalMoveX(other, 1, 1);
  Frames(10);
  EXPECT_TRUE(tweens.IsTweening(o));
  // The sequence counts once, which with the move and the scale makes 3. Passing true also puts
  // each at its end value.
  EXPECT_EQ(KillTarget(o, true), 3);
  EXPECT_EQ(o->localPosition, (Vec3{1, 1, 0}));
  EXPECT_EQ(o->localScale, (Vec3{2, 2, 2}));
  EXPECT_FALSE(tweens.IsTweening(o));
  EXPECT_TRUE(keep.IsPlaying());
}

Seq<> AwaitTween(Object* o, std::vector<std::string>* log) {
  co_await DoLocalMoveX(o, 3, 0.5f);
  log->push_back("move@" + std::to_string(Engine::Get().time().frameCount) + " x=" +
                 std::to_string((int)o->localPosition.x));
  TweenSequence s = NewTweenSequence().Append(DoScale(o, 2.f, 0.25f)).AppendInterval(0.25f);
  co_await s;
  log->push_back("seq@" + std::to_string(Engine::Get().time().frameCount));
  TweenHandle killed = DoLocalMoveY(o, 3, 5);
  // A copied handle refers to the same tween, so this stops the one awaited below. The kill after
  // 6 frames ends the wait at frame 66, although the tween had 5 s to run.
  Delay(nullptr, 0.1f, [killed] { killed.Kill(); });
  co_await killed;
  log->push_back("killed@" + std::to_string(Engine::Get().time().frameCount));
  co_await TweenHandle();  // an empty handle does not wait
  std::vector<TweenHandle> all;  // (a braced list inside co_await trips GCC 12)
  all.push_back(DoScale(o, 1.f, 0.5f));
  all.push_back(DoLocalMoveX(o, 0, 0.25f));
  all.push_back(DoLocalMoveZ(o, 1, 0.1f));
  co_await WaitTweens(std::move(all));
  log->push_back("all@" + std::to_string(Engine::Get().time().frameCount));
  log->push_back("done");
}

TEST_F(TweenTest, ASequenceAwaitsTweensUntilTheyCompleteOrDie) {
  std::vector<std::string> log;
  seqs.Start(o, AwaitTween(o, &log));
  Frames(120);
  // Tweens finish in the update; the awaiting sequence goes on in that same frame.
  EXPECT_EQ(log, (std::vector<std::string>{"move@30 x=3", "seq@60", "killed@66", "all@96", "done"}));

  // The awaited tween's target and the sequence's owner die together.
  Object* t = Object::Create("t");
  std::vector<std::string> log2;
  SeqHandle h = seqs.Start(t, AwaitTween(t, &log2));
  Frames(5);
  // The dying tween must not wake the coroutine, which is owned by the same object; log2 would
  // show an entry if it did.
  Object::Destroy(t);
  Frames(60);
  EXPECT_TRUE(log2.empty());
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(TweenTest, BadInputIsRefusedWithAnError) {
  std::vector<std::string> errors;
  int id = Log::AddListener([&](LogLevel l, const std::string& m) {
    if (l != LogLevel::Info) errors.push_back(m);
  });
  TweenHandle none = DoMove(nullptr, {1, 1, 0}, 1);
  EXPECT_FALSE(none.IsActive());
  none.SetEase(Ease::InBack).Kill(true);  // calls on an empty handle do nothing

  // A zero or broken duration lands on the end value in its first frame.
  DoLocalMoveX(o, 7, 0);
  DoScale(o, 3.f, NAN);
  // A throwing callback is logged; the frame loop carries on.
  DoLocalMoveY(o, 1, 0.1f).OnComplete([] { throw std::runtime_error("callback broke"); });
  TweenHandle started = DoLocalMoveZ(o, 1, 1);
  Frames(10);
  // A tween that is already playing by itself cannot be taken into a sequence; the Append is
  // refused and the tween keeps running.
  NewTweenSequence().Append(started);  // already running
  EXPECT_EQ(o->localPosition.x, 7);
  EXPECT_EQ(o->localScale.x, 3);
  EXPECT_EQ(o->localPosition.y, 1);
  EXPECT_TRUE(started.IsPlaying());
  // The listener captures errors by reference and the fixture's engine outlives this body, so it
  // has to be removed first.
  Log::RemoveListener(id);
  // The null target, the throwing callback and the late Append account for three; more are
  // allowed.
  EXPECT_GE(errors.size(), 3u);
}

}  // namespace
