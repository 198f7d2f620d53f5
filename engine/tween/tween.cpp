/*
 * Moves tweens forward in time and writes their eased values to the targets. Tweens::OnUpdate
 * calls Advance on the live top-level tweens; Advance adds the frame's time and calls Render,
 * which turns time into a loop and a fraction for ApplyAt. A sequence has its own Render, which
 * passes its local time on to its items; these are marked nested so that the service leaves them
 * alone. Sequences are filled before they start, and changes after that are refused. A callback
 * may end a tween at any point, so alive is tested again between steps.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace detail {

namespace {
// A throwing callback must not take the frame loop down with it.
void Call(const std::function<void()>& f, const char* what) {
  // Callbacks are optional, and calling an empty function would itself throw and be logged as a
  // failure.
  if (!f) return;
  try {
    f();
  } catch (const std::exception& ex) {
    Log::Error(std::string("Tween ") + what + " callback threw: " + ex.what());
  } catch (...) {
    Log::Error(std::string("Tween ") + what + " callback threw an unknown exception");
  }
}

// Which pass of its loops a tween is in; clamped so an endless loop never overflows.
int LoopIndex(float pt, float duration) {
  // The boundary belongs to the next pass: with duration 2, pt 3.5 gives 1 and pt 4 gives 2.
  // Callers deal with a duration of zero or less before dividing here.
  float q = std::floor(pt / duration);
  return q < 0 ? 0 : q > 1e9f ? 1000000000 : (int)q;
}

// The address alone is not enough, because a new object can sit where a dead one was. Neither life
// ordering before the other means both share one owner. A null t returns early, since SetTarget
// sets hasTarget only for a real pointer.
bool SameTarget(const TweenCore& c, const Lifetime* t) {
  if (!c.hasTarget || c.targetPtr != t || c.target.expired()) return false;
  WeakLife life = t->life();
  return !c.target.owner_before(life) && !life.owner_before(c.target);
}
}  // namespace

// hasTarget tells a tween that never had a target from one whose target is gone; the weak
// reference is expired in both cases.
void TweenCore::SetTarget(const Lifetime* t) {
  targetPtr = t;
  hasTarget = t != nullptr;
  target = t ? t->life() : WeakLife();
}

bool TweenCore::Targets(const Lifetime* t) const { return SameTarget(*this, t); }

// The time t includes the delay. With delay 1, duration 2, three loops and t = 4.5, pt is 3.5,
// loop 1, local 1.5 and frac 0.75, or 0.25 on a Yoyo's way back.
void TweenCore::Render(float t, bool fire) {
  if (t < delay) {
    if (started) ApplyAt(Evaluate(ease, 0));  // a restarted sequence rewinds us
    return;
  }
  if (!started) {
    started = true;
    // Start values are taken when the delay is over, not when the tween is made, and before
    // OnStart can change them.
    Capture();
    if (fire) Call(onStart, "OnStart");
    if (!alive) return;
  }
  float pt = t - delay;
  int loop;
  float frac;
  if (duration <= 0) {
    // Without a length the tween goes straight to the end of its last pass. The pass number still
    // matters: a Yoyo of two loops ends on its start value.
    loop = Infinite() ? 0 : LoopCount() - 1;
    frac = 1;
  } else {
    loop = LoopIndex(pt, duration);
    float local = pt - loop * duration;
    // Time at or past the end is pinned to the end of the last pass. With duration 2 and three
    // loops, pt 6 gives loop 3, which becomes loop 2 with frac 1 instead of the start of a fourth
    // pass.
    if (!Infinite() && loop >= LoopCount()) {
      loop = LoopCount() - 1;
      local = duration;
    }
    frac = local / duration;
  }
  // The fraction is flipped before easing, so the way back retraces the same curve.
  if (loopType == LoopType::Yoyo && (loop & 1)) frac = 1 - frac;
  ApplyAt(Evaluate(ease, frac));
}

void TweenCore::Advance(float dt) {
  if (!alive || paused || nested) return;
  // Setters such as those made by the factories below hold plain object pointers, so a tween whose
  // target is gone must end before anything is rendered.
  if (!TargetsAlive()) {
    Die();
    return;
  }
  elapsed += dt;
  // The last step renders exactly Span(), however far the frame ran past it.
  bool done = !Infinite() && elapsed >= Span();
  Render(done ? Span() : (float)elapsed, true);
  if (!alive) return;  // a callback killed it
  if (started) Call(onUpdate, "OnUpdate");
  if (!alive || !done) return;
  // Cleared before the callbacks, so a Kill from inside OnComplete returns at once and nothing is
  // reported twice.
  alive = false;
  Call(onComplete, "OnComplete");
  Call(onKill, "OnKill");
  EndChildren(true);
  WakeWaiters();
}

void TweenCore::Kill(bool complete) {
  if (!alive) return;
  // A nested tween shares its sequence's timeline, so it cannot be ended alone; EndChildren ends
  // it with the sequence.
  if (nested) {
    Log::Warning("Kill: this tween is driven by its sequence; kill the sequence instead");
    return;
  }
  if (!TargetsAlive()) {
    Die();
    return;
  }
  if (complete) {
    float end = Span();
    if (Infinite()) {
      float pt = std::max(0.f, (float)elapsed - delay);
      end = delay + (duration > 0 ? (std::floor(pt / duration) + 1) * duration : 0);
    }
    elapsed = end;
    // Rendering the end also starts a tween that had not begun, so its start values are captured
    // and OnStart comes before OnComplete.
    Render(end, true);
    if (!alive) return;
    if (started) Call(onUpdate, "OnUpdate");
    if (!alive) return;
    alive = false;
    Call(onComplete, "OnComplete");
  }
  // Without complete, the target keeps the value last written and only OnKill is called.
  alive = false;
  Call(onKill, "OnKill");
  EndChildren(true);
  WakeWaiters();
}

// Ends without callbacks, for a target that is gone or a service shutting down. Waiters are still
// woken, or whatever waits on the tween would never go on.
void TweenCore::Die() {
  if (!alive) return;
  alive = false;
  EndChildren(false);
  WakeWaiters();
}

void TweenCore::WakeWaiters() {
  // The list is taken out first, so a waiter added while these are woken does not disturb the
  // loop.
  auto list = std::move(waiters);
  waiters.clear();
  for (auto& w : list) w.Wake();
}

// ---------------------------------------------------------------- sequences

bool TweenSeqCore::TargetsAlive() const {
  // One item with a dead target counts for the whole sequence, which then ends through Die without
  // callbacks.
  if (!TweenCore::TargetsAlive()) return false;
  for (auto& it : items)
    if (it.tween && !it.tween->TargetsAlive()) return false;
  return true;
}

// Items are searched too, and nested sequences in turn, so killing the tweens of one item's target
// ends the whole sequence.
bool TweenSeqCore::Targets(const Lifetime* t) const {
  if (SameTarget(*this, t)) return true;
  for (auto& it : items)
    if (it.tween && it.tween->Targets(t)) return true;
  return false;
}

void TweenSeqCore::Recompute() {
  // Starting from the present duration keeps time that no item covers: items ending at 2 plus an
  // interval of 1 make 3, and it stays 3. The length can therefore only grow.
  float d = duration;
  for (auto& it : items) d = std::max(d, it.at + (it.tween ? it.tween->Span() : 0.f));
  duration = d;
}

bool TweenSeqCore::Adopt(const std::shared_ptr<TweenCore>& child) {
  if (!child || !child->alive) {
    Log::Error("TweenSequence: cannot add a tween that has already ended");
    return false;
  }
  if (child.get() == this || child->nested || child->started || child->elapsed > 0) {
    Log::Error("TweenSequence: a tween can join one sequence, before it has started");
    return false;
  }
  // The sequence's length comes from its items' spans, so each of them has to end.
  if (child->Infinite()) {
    Log::Warning("TweenSequence: a nested tween cannot loop forever; it plays once");
    child->loops = 1;
  }
  // From here on OnUpdate skips the child and later drops it from the service's list; the
  // sequence's item then keeps it in memory.
  child->nested = true;
  return true;
}

void TweenSeqCore::ResetPass() {
  for (auto& it : items) it.fired = false;
  // Rewind in reverse, so the earliest tween of a property sets its start value last.
  for (auto i = items.size(); i-- > 0;)
    if (auto& c = items[i].tween; c && c->started) {
      // started stays set, so a later pass reuses the start value captured in the first. Clearing
      // nestedDone lets OnComplete come again in the new pass.
      c->Render(0, false);
      c->nestedDone = false;
    }
}

void TweenSeqCore::RenderItems(float st, bool fire, bool backward) {
  auto step = [&](Item& it) {
    if (!it.tween) {
      // A callback item goes off once in each forward pass. The test is for reached or passed, so
      // a long frame that jumps over its time still catches it.
      if (!backward && !it.fired && st >= it.at) {
        it.fired = true;
        if (fire) Call(it.callback, "sequence");
      }
      return;
    }
    TweenCore& c = *it.tween;
    float span = c.Span();
    float ct = st - it.at;
    // An item whose time has not come is left untouched, so it captures its start values only when
    // its turn arrives.
    if (ct < 0 && !c.started) return;
    // A long frame still gives the item its exact end: at 1 with span 2, st 3.5 makes 2.5, which
    // becomes 2.
    ct = std::clamp(ct, 0.f, span);
    c.Render(ct, fire);
    if (!alive) return;
    if (c.started && fire) Call(c.onUpdate, "OnUpdate");
    // A finished child stays alive because another pass may play it again. nestedDone is what
    // limits OnComplete and the waking of waiters to once per pass.
    if (!backward && ct >= span && !c.nestedDone) {
      c.nestedDone = true;
      if (fire) Call(c.onComplete, "OnComplete");
      c.WakeWaiters();
    }
  };
  if (backward) {
    for (auto i = items.size(); i-- > 0 && alive;) step(items[i]);
  } else {
    for (size_t i = 0; i < items.size() && alive; ++i) step(items[i]);
  }
}

void TweenSeqCore::Render(float t, bool fire) {
  if (t < delay) return;
  if (!started) {
    started = true;
    // Join and the inserts add items out of time order. Sorting can wait until now because no item
    // is accepted after the start, and a stable sort keeps items of equal time in the order they
    // were added.
    if (!sorted) {
      std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.at < b.at; });
      sorted = true;
    }
    // Measured again, since a child's span may have grown after it was added.
    Recompute();
    if (fire) Call(onStart, "OnStart");
    if (!alive) return;
  }
  float pt = t - delay;
  int loop;
  float local;
  if (duration <= 0) {
    loop = Infinite() ? 0 : LoopCount() - 1;
    local = 0;
  } else {
    loop = LoopIndex(pt, duration);
    local = pt - loop * duration;
    if (!Infinite() && loop >= LoopCount()) {
      loop = LoopCount() - 1;
      local = duration;
    }
  }
  if (loop != lastLoop) {
    // Finish the pass we left, then start the new one from its beginning.
    bool wasBackward = loopType == LoopType::Yoyo && (lastLoop & 1);
    // Brings the old pass to its end, so callbacks between the last frame and the boundary still
    // go off. However many passes a long frame spans, only the one left is finished and only the
    // one reached is rendered.
    RenderItems(wasBackward ? 0 : duration, fire && !wasBackward, wasBackward);
    if (!alive) return;
    lastLoop = loop;
    bool backwardNow = loopType == LoopType::Yoyo && (loop & 1);
    // A backward pass sets out from where the forward one ended, so it needs no rewind.
    if (!backwardNow) ResetPass();
  }
  bool backward = loopType == LoopType::Yoyo && (loop & 1);
  // On the way back the time is mirrored: with duration 4 and local 1, the items are shown at 3.
  float st = duration <= 0 ? 0 : (backward ? duration - local : local);
  RenderItems(st, fire && !backward, backward);
}

// Kill refuses nested tweens, so this is how they end. Each is marked dead before its callback
// runs, and nested sequences pass the call down.
void TweenSeqCore::EndChildren(bool callbacks) {
  for (auto& it : items)
    if (auto& c = it.tween; c && c->alive) {
      c->alive = false;
      if (callbacks) Call(c->onKill, "OnKill");
      c->EndChildren(callbacks);
      c->WakeWaiters();
    }
}

// ---------------------------------------------------------------- service access

Tweens* TweensService() {
  Engine* e = Engine::TryGet();
  Tweens* t = e ? e->Service<Tweens>() : nullptr;
  if (!t) Log::Error("Tweens: the engine has no Tweens service; the tween does nothing");
  return t;
}

// A TweenSequence refers to its core weakly, so the service's list is what keeps the tween in
// memory.
void Register(const std::shared_ptr<TweenCore>& t) {
  if (Tweens* s = TweensService()) s->Add(t);
}

}  // namespace detail

using detail::TweenCore;
using detail::TweenSeqCore;

// ---------------------------------------------------------------- sequence building

namespace {
TweenSeqCore* SeqOf(const std::shared_ptr<TweenCore>& c) {
  // The cast is unchecked, so c must be null or the core of a sequence. An ended sequence gives
  // null without a message, a started one logs an error.
  auto* s = static_cast<TweenSeqCore*>(c.get());
  if (!s || !s->alive) return nullptr;
  if (s->started) {
    Log::Error("TweenSequence: cannot change a sequence that has started");
    return nullptr;
  }
  return s;
}
}  // namespace

TweenSequence TweenSequence::Append(const TweenHandle& t) {
  auto self = core_.lock();
  if (auto* s = SeqOf(self)) {
    auto c = t.core();
    if (s->Adopt(c)) {
      // The present end becomes the start of the new item, and lastStart remembers it for Join.
      // Append A of 1 second, Join B of 3, and the next Append starts at 3. No sorting is needed,
      // as no earlier item starts later.
      s->lastStart = s->duration;
      s->items.push_back({s->duration, c, nullptr});
      s->Recompute();
    }
  }
  return *this;
}

TweenSequence TweenSequence::Join(const TweenHandle& t) {
  auto self = core_.lock();
  if (auto* s = SeqOf(self)) {
    auto c = t.core();
    if (s->Adopt(c)) {
      // lastStart moves only in Append, so a join goes with the last appended tween even when an
      // interval or callback came between.
      s->items.push_back({s->lastStart, c, nullptr});
      s->sorted = false;
      s->Recompute();
    }
  }
  return *this;
}

TweenSequence TweenSequence::AppendInterval(float seconds) {
  auto self = core_.lock();
  if (auto* s = SeqOf(self)) {
    s->Recompute();
    // The gap has no item; it exists only as extra duration, which Recompute preserves.
    if (seconds > 0) s->duration += seconds;
  }
  return *this;
}

TweenSequence TweenSequence::AppendCallback(std::function<void()> fn) {
  auto self = core_.lock();
  if (auto* s = SeqOf(self)) {
    s->Recompute();
    // A callback takes no time, so the next appended item starts at the same moment.
    s->items.push_back({s->duration, nullptr, std::move(fn)});
  }
  return *this;
}

TweenSequence TweenSequence::Insert(float atTime, const TweenHandle& t) {
  auto self = core_.lock();
  if (auto* s = SeqOf(self)) {
    auto c = t.core();
    if (s->Adopt(c)) {
      s->items.push_back({atTime > 0 ? atTime : 0, c, nullptr});
      s->sorted = false;
      s->Recompute();
    }
  }
  return *this;
}

TweenSequence TweenSequence::InsertCallback(float atTime, std::function<void()> fn) {
  auto self = core_.lock();
  if (auto* s = SeqOf(self)) {
    s->items.push_back({atTime > 0 ? atTime : 0, nullptr, std::move(fn)});
    s->sorted = false;
    // A callback placed past the end lengthens the sequence, so its time is reached.
    s->Recompute();
  }
  return *this;
}

TweenSequence NewTweenSequence(const Lifetime* target) {
  if (!detail::TweensService()) return {};
  auto s = std::make_shared<TweenSeqCore>();
  s->SetTarget(target);
  // Registered while still empty. OnUpdate passes over tweens made in the current frame, which
  // leaves the caller the rest of that frame to fill it.
  detail::Register(s);
  return TweenSequence(s);
}

// ---------------------------------------------------------------- service

Tweens::~Tweens() {
  // At shutdown targets and callback captures may already be gone: end silently.
  auto list = std::move(list_);
  for (auto& t : list) t->Die();
}

void Tweens::Add(std::shared_ptr<TweenCore> t) {
  Engine* e = Engine::TryGet();
  t->createdFrame = e ? e->time().frameCount : 0;
  list_.push_back(std::move(t));
}

void Tweens::OnUpdate() {
  const Time& time = Engine::Get().time();
  // A callback may lead back into this method. Only the outermost call erases entries, as doing so
  // deeper down would shift the indices and free tweens still in use.
  ++depth_;
  // The count is fixed here, so tweens added by callbacks wait for a later update.
  size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    // Callbacks may add tweens (the vector can grow); hold this one while it runs.
    TweenCore* t = list_[i].get();
    if (!t->alive || t->nested) continue;
    // A tween made during this frame starts counting from the next one.
    if (t->createdFrame >= time.frameCount) continue;
    t->Advance(t->unscaled ? time.unscaledDeltaTime : time.deltaTime);
  }
  --depth_;
  if (depth_ == 0) std::erase_if(list_, [](const auto& t) { return !t->alive || t->nested; });
}

int Tweens::KillTarget(const Lifetime* target, bool complete) {
  if (!target) return 0;
  // Matches are collected first because Kill runs callbacks that may add to list_ while it is
  // being walked. The returned count is of matches, even if a callback ended one of them earlier.
  std::vector<std::shared_ptr<TweenCore>> hit;
  for (auto& t : list_)
    if (t->alive && !t->nested && t->Targets(target)) hit.push_back(t);
  for (auto& t : hit) t->Kill(complete);
  return (int)hit.size();
}

void Tweens::KillAll(bool complete) {
  // Works on a copy for the same reason; tweens that callbacks add meanwhile are not killed.
  auto all = list_;
  for (auto& t : all)
    if (!t->nested) t->Kill(complete);
}

// A sequence counts as one whatever it holds, and paused or delayed tweens count too.
int Tweens::ActiveCount() const {
  int n = 0;
  for (auto& t : list_)
    if (t->alive && !t->nested) ++n;
  return n;
}

bool Tweens::IsTweening(const Lifetime* target) const {
  for (auto& t : list_)
    if (t->alive && !t->nested && t->Targets(target)) return true;
  return false;
}

// The vector is taken by value so that it lives in the coroutine while it is suspended.
Seq<> WaitTweens(std::vector<TweenHandle> tweens) {
  // They run side by side, so waiting for each in turn ends with the last one.
  for (auto& t : tweens) co_await t;
}

int KillTarget(const Lifetime* target, bool complete) {
  // Having no engine or service is a quiet 0 here: there is nothing to kill, so nothing is logged.
  Engine* e = Engine::TryGet();
  Tweens* t = e ? e->Service<Tweens>() : nullptr;
  return t ? t->KillTarget(target, complete) : 0;
}

// ---------------------------------------------------------------- factories

namespace {
bool Check(Object* o, const char* what) {
  if (o) return true;
  Log::Error(std::string(what) + ": no object to tween");
  return false;
}
}  // namespace

using detail::MakeTween;

TweenHandle DoMove(Object* o, Vec3 to, float d) {
  if (!Check(o, "DoMove")) return {};
  return MakeTween<Vec3>(o, [o] { return o->position(); }, [o](Vec3 v) { o->SetPosition(v); }, to, d);
}
TweenHandle DoMoveX(Object* o, float to, float d) {
  if (!Check(o, "DoMoveX")) return {};
  return MakeTween<float>(
      o, [o] { return o->position().x; },
      [o](float x) {
        // The position is read afresh at each step and only x is replaced, so a DoMoveY can run on
        // the same object at the same time.
        Vec3 p = o->position();
        p.x = x;
        o->SetPosition(p);
      },
      to, d);
}
TweenHandle DoMoveY(Object* o, float to, float d) {
  if (!Check(o, "DoMoveY")) return {};
  return MakeTween<float>(
      o, [o] { return o->position().y; },
      [o](float y) {
        Vec3 p = o->position();
        p.y = y;
        o->SetPosition(p);
      },
      to, d);
}
TweenHandle DoLocalMove(Object* o, Vec3 to, float d) {
  if (!Check(o, "DoLocalMove")) return {};
  return MakeTween<Vec3>(o, [o] { return o->localPosition; }, [o](Vec3 v) { o->localPosition = v; }, to, d);
}
TweenHandle DoLocalMoveX(Object* o, float to, float d) {
  if (!Check(o, "DoLocalMoveX")) return {};
  return MakeTween<float>(o, [o] { return o->localPosition.x; }, [o](float v) { o->localPosition.x = v; }, to, d);
}
TweenHandle DoLocalMoveY(Object* o, float to, float d) {
  if (!Check(o, "DoLocalMoveY")) return {};
  return MakeTween<float>(o, [o] { return o->localPosition.y; }, [o](float v) { o->localPosition.y = v; }, to, d);
}
TweenHandle DoLocalMoveZ(Object* o, float to, float d) {
  if (!Check(o, "DoLocalMoveZ")) return {};
  return MakeTween<float>(o, [o] { return o->localPosition.z; }, [o](float v) { o->localPosition.z = v; }, to, d);
}
TweenHandle DoScale(Object* o, Vec3 to, float d) {
  if (!Check(o, "DoScale")) return {};
  return MakeTween<Vec3>(o, [o] { return o->localScale; }, [o](Vec3 v) { o->localScale = v; }, to, d);
}
TweenHandle DoScale(Object* o, float to, float d) { return DoScale(o, Vec3{to, to, to}, d); }
TweenHandle DoScaleX(Object* o, float to, float d) {
  if (!Check(o, "DoScaleX")) return {};
  return MakeTween<float>(o, [o] { return o->localScale.x; }, [o](float v) { o->localScale.x = v; }, to, d);
}
TweenHandle DoScaleY(Object* o, float to, float d) {
  if (!Check(o, "DoScaleY")) return {};
  return MakeTween<float>(o, [o] { return o->localScale.y; }, [o](float v) { o->localScale.y = v; }, to, d);
}
TweenHandle DoRotate(Object* o, float to, float d) {
  if (!Check(o, "DoRotate")) return {};
  return MakeTween<float>(o, [o] { return o->rotation(); }, [o](float v) { o->SetRotation(v); }, to, d);
}
TweenHandle DoLocalRotate(Object* o, float to, float d) {
  if (!Check(o, "DoLocalRotate")) return {};
  return MakeTween<float>(o, [o] { return o->localRotation; }, [o](float v) { o->localRotation = v; }, to, d);
}

namespace {
// A decaying sine on the scale: full swing at the start, back on the start scale at the end.
class PunchTween : public TweenCore {
 public:
  Object* o = nullptr;
  Vec3 base, punch;
  int swings = 10;
  void Capture() override { base = o->localScale; }
  void ApplyAt(float p) override {
    // Each swing is half a sine wave, shrinking with 1 - p. With 10 swings, p = 0.05 adds 0.95 of
    // punch and p = 0.15 takes away 0.85; at p = 1 the factor is 0.
    o->localScale = base + punch * (std::sin(p * swings * 3.14159265f) * (1 - p));
  }
};
}  // namespace

TweenHandle DoPunchScale(Object* o, Vec3 punch, float d, int vibrato) {
  if (!Check(o, "DoPunchScale") || !detail::TweensService()) return {};
  auto t = std::make_shared<PunchTween>();
  t->o = o;
  t->punch = punch;
  // Zero swings would keep the sine at 0 and the scale would not move.
  t->swings = std::max(1, vibrato);
  // The formula brings its own decay, so it needs plain progress.
  t->ease = Ease::Linear;
  t->duration = d > 0 ? d : 0;
  // PunchTween holds a plain pointer; this link lets Advance end the tween once the object is
  // gone.
  t->SetTarget(o);
  detail::Register(t);
  return TweenHandle(t);
}

TweenHandle DoValue(const Lifetime* owner, float from, float to, float d, std::function<void(float)> fn) {
  if (!fn) {
    Log::Error("DoValue: no setter");
    return {};
  }
  // The getter returns the fixed from, so the start does not depend on any object's state.
  return MakeTween<float>(owner, [from] { return from; }, std::move(fn), to, d);
}

}  // namespace eng
