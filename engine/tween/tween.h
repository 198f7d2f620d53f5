#pragma once
// Tweens: values of objects and components driven over time with an ease.
//
//   eng::DoLocalMove(tile, {0, -3, 0}, 0.3f).SetEase(eng::Ease::OutBounce).OnComplete([] {...});
//   auto s = eng::NewTweenSequence(this);
//   s.Append(eng::DoScale(icon, 1.2f, 0.1f)).Append(eng::DoScale(icon, 1.f, 0.1f)).AppendCallback(done);
//   co_await s;  // inside a Seq: resumes when it completes or is killed
//
// A tween is killed, without its callbacks, once its target is freed; so it never writes to
// freed memory. Handles are weak and safe to use after the tween ended.
#include <concepts>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/seq/seq.h"
#include "engine/tween/ease.h"

namespace eng {

enum class LoopType : uint8_t { Restart, Yoyo };
class Tweens;
class TweenHandle;
class TweenSequence;

namespace detail {

class TweenCore {
 public:
  virtual ~TweenCore() = default;

  // Settings.
  float duration = 0;
  float delay = 0;
  int loops = 1;  // -1 loops forever
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Default;
  bool unscaled = false;
  bool relative = false;
  bool paused = false;
  const Lifetime* targetPtr = nullptr;
  WeakLife target;
  bool hasTarget = false;
  std::function<void()> onStart, onUpdate, onComplete, onKill;
  std::vector<SeqWaker> waiters;

  // State.
  bool alive = true;       // not yet completed or killed
  bool started = false;    // past its delay; start value captured
  bool nested = false;     // driven by a sequence
  bool nestedDone = false;  // reached its end inside the sequence
  double elapsed = 0;      // top level: time since it began, delay included (double: many small steps)
  int64_t createdFrame = 0;

  bool Infinite() const { return loops < 0; }
  int LoopCount() const { return loops < 1 ? 1 : loops; }
  float Span() const { return delay + duration * LoopCount(); }
  void SetTarget(const Lifetime* t);

  virtual bool TargetsAlive() const { return !hasTarget || !target.expired(); }
  virtual bool Targets(const Lifetime* t) const;
  // Puts everything in the state for time `t` since it began (delay included).
  virtual void Render(float t, bool fireCallbacks);
  virtual void Capture() {}
  virtual void ApplyAt(float eased) {}
  virtual void MakeFrom() {}
  // Ends every nested tween (sequences); `callbacks` false when targets died.
  virtual void EndChildren(bool callbacks) {}

  // Top level: advance by dt; Kill with or without jumping to the end.
  void Advance(float dt);
  void Kill(bool complete);
  // Target freed: stop without callbacks, but release whoever awaits it.
  void Die();
  void WakeWaiters();
};

template <class V> V AddValues(V a, V b) {
  if constexpr (requires { a + b; })
    return a + b;
  else
    return b;
}

template <class V> class PropTween : public TweenCore {
 public:
  std::function<V()> get;
  std::function<void(V)> set;
  V start{}, end{};
  bool fromSet = false;
  void Capture() override {
    if (fromSet) return;
    start = get();
    if (relative) end = AddValues(start, end);
  }
  void ApplyAt(float e) override { set(Lerp(start, end, e)); }
  void MakeFrom() override {
    if (started || fromSet) return;
    V cur = get();
    start = relative ? AddValues(cur, end) : end;
    end = cur;
    fromSet = true;
    set(start);
  }
};

class TweenSeqCore : public TweenCore {
 public:
  struct Item {
    float at = 0;
    std::shared_ptr<TweenCore> tween;
    std::function<void()> callback;
    bool fired = false;
  };
  std::vector<Item> items;
  float lastStart = 0;  // where the last appended item began (Join goes there)
  int lastLoop = 0;
  bool sorted = true;

  bool TargetsAlive() const override;
  bool Targets(const Lifetime* t) const override;
  void Render(float t, bool fireCallbacks) override;
  void EndChildren(bool callbacks) override;
  void Recompute();
  bool Adopt(const std::shared_ptr<TweenCore>& child);

 private:
  void RenderItems(float st, bool fire, bool backward);
  void ResetPass();
};

Tweens* TweensService();
void Register(const std::shared_ptr<TweenCore>& t);

template <class V>
TweenHandle MakeTween(const Lifetime* target, std::function<V()> get, std::function<void(V)> set, V to,
                      float duration);

}  // namespace detail

// Chainable settings shared by tweens and sequences. Calls on an ended tween do nothing.
template <class Self>
class TweenControl {
 public:
  Self SetEase(Ease e) { return Set([&](auto& t) { t.ease = e; }); }
  Self SetDelay(float s) { return Set([&](auto& t) { t.delay = s > 0 ? s : 0; }); }
  // n = -1 loops forever.
  Self SetLoops(int n, LoopType type = LoopType::Restart) {
    return Set([&](auto& t) { t.loops = n < 0 ? -1 : n; t.loopType = type; });
  }
  Self SetUpdate(bool unscaledTime) { return Set([&](auto& t) { t.unscaled = unscaledTime; }); }
  // The end value is an offset from the start value.
  Self SetRelative(bool r = true) { return Set([&](auto& t) { t.relative = r; }); }
  // Killed (silently) once `target` is freed; also what KillTarget matches.
  Self SetTarget(const Lifetime* target) { return Set([&](auto& t) { t.SetTarget(target); }); }
  // Jumps to the end value now and plays back to where the target was.
  Self From() { return Set([&](auto& t) { t.MakeFrom(); }); }
  Self OnStart(std::function<void()> f) { return Set([&](auto& t) { t.onStart = std::move(f); }); }
  Self OnUpdate(std::function<void()> f) { return Set([&](auto& t) { t.onUpdate = std::move(f); }); }
  Self OnComplete(std::function<void()> f) { return Set([&](auto& t) { t.onComplete = std::move(f); }); }
  Self OnKill(std::function<void()> f) { return Set([&](auto& t) { t.onKill = std::move(f); }); }

  // complete = true jumps to the end values and runs OnComplete first.
  void Kill(bool complete = false) const {
    if (auto t = core_.lock()) t->Kill(complete);
  }
  void Complete() const { Kill(true); }
  void Pause() const {
    if (auto t = core_.lock()) t->paused = true;
  }
  void Play() const {
    if (auto t = core_.lock()) t->paused = false;
  }
  // Alive and not paused (its delay counts as playing).
  bool IsPlaying() const {
    auto t = core_.lock();
    return t && t->alive && !t->paused && !t->nestedDone;
  }
  // Not yet completed or killed.
  bool IsActive() const {
    auto t = core_.lock();
    return t && t->alive;
  }
  float Duration() const {
    auto t = core_.lock();
    return t ? t->duration : 0;
  }
  explicit operator bool() const { return IsActive(); }

  // co_await from a Seq: resumes when it completes or is killed.
  auto operator co_await() const {
    std::weak_ptr<detail::TweenCore> w = core_;
    return WaitExternal(
        [w] {
          auto t = w.lock();
          return !t || !t->alive || t->nestedDone;
        },
        [w](SeqWaker k) {
          if (auto t = w.lock()) t->waiters.push_back(std::move(k));
        });
  }

  std::shared_ptr<detail::TweenCore> core() const { return core_.lock(); }

 protected:
  TweenControl() = default;
  explicit TweenControl(std::weak_ptr<detail::TweenCore> c) : core_(std::move(c)) {}
  template <class F> Self Set(F&& f) {
    if (auto t = core_.lock()) f(*t);
    return static_cast<Self&>(*this);
  }
  std::weak_ptr<detail::TweenCore> core_;
};

class TweenHandle : public TweenControl<TweenHandle> {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<detail::TweenCore> c) : TweenControl(std::move(c)) {}
};

// A timeline of tweens and callbacks. Nested tweens are driven by it and cannot be killed alone.
class TweenSequence : public TweenControl<TweenSequence> {
 public:
  TweenSequence() = default;
  explicit TweenSequence(std::weak_ptr<detail::TweenCore> c) : TweenControl(std::move(c)) {}
  operator TweenHandle() const { return TweenHandle(core_); }

  TweenSequence Append(const TweenHandle& t);
  // Runs with the previously appended tween.
  TweenSequence Join(const TweenHandle& t);
  TweenSequence AppendInterval(float seconds);
  TweenSequence AppendCallback(std::function<void()> fn);
  TweenSequence Insert(float atTime, const TweenHandle& t);
  TweenSequence InsertCallback(float atTime, std::function<void()> fn);
};

// Drives every tween in OnUpdate, after components' Update. A tween made during a frame
// first moves in the next one, so it ends exactly its duration of game time after it was made.
class Tweens : public EngineService {
 public:
  ~Tweens() override;
  void OnUpdate() override;

  void Add(std::shared_ptr<detail::TweenCore> t);
  // Kills the tweens and sequences aimed at `target`; returns how many.
  int KillTarget(const Lifetime* target, bool complete = false);
  void KillAll(bool complete = false);
  // Running top-level tweens and sequences.
  int ActiveCount() const;
  bool IsTweening(const Lifetime* target) const;

 private:
  std::vector<std::shared_ptr<detail::TweenCore>> list_;
  int depth_ = 0;
};

// ---------------------------------------------------------------- factories

TweenHandle DoMove(Object* o, Vec3 to, float duration);
TweenHandle DoMoveX(Object* o, float to, float duration);
TweenHandle DoMoveY(Object* o, float to, float duration);
TweenHandle DoLocalMove(Object* o, Vec3 to, float duration);
TweenHandle DoLocalMoveX(Object* o, float to, float duration);
TweenHandle DoLocalMoveY(Object* o, float to, float duration);
TweenHandle DoLocalMoveZ(Object* o, float to, float duration);
TweenHandle DoScale(Object* o, Vec3 to, float duration);
TweenHandle DoScale(Object* o, float to, float duration);
TweenHandle DoScaleX(Object* o, float to, float duration);
TweenHandle DoScaleY(Object* o, float to, float duration);
// Degrees about z; turns the long way when asked (0 to 720 spins twice).
TweenHandle DoRotate(Object* o, float toDeg, float duration);
TweenHandle DoLocalRotate(Object* o, float toDeg, float duration);
// Shakes the scale by `punch` and settles back on the start scale.
TweenHandle DoPunchScale(Object* o, Vec3 punch, float duration, int vibrato = 10);
// Calls `fn` with a value from `from` to `to`; `owner` (may be null) is its target.
TweenHandle DoValue(const Lifetime* owner, float from, float to, float duration, std::function<void(float)> fn);
TweenSequence NewTweenSequence(const Lifetime* target = nullptr);
int KillTarget(const Lifetime* target, bool complete = false);
// co_await WaitTweens(list): resumes once every tween of the list has completed or died.
Seq<> WaitTweens(std::vector<TweenHandle> tweens);

template <class T>
concept HasAlpha = std::derived_from<T, Lifetime> && requires(T& t, float a) {
  { t.alpha() } -> std::convertible_to<float>;
  t.SetAlpha(a);
};
template <class T>
concept HasFill = std::derived_from<T, Lifetime> && requires(T& t, float a) {
  { t.fillAmount() } -> std::convertible_to<float>;
  t.SetFillAmount(a);
};
template <class T>
concept HasColor = std::derived_from<T, Lifetime> && requires(T& t, Color c) {
  { t.color() } -> std::convertible_to<Color>;
  t.SetColor(c);
};

template <HasAlpha T> TweenHandle DoFade(T* target, float to, float duration) {
  if (!target) {
    Log::Error("DoFade: no target");
    return {};
  }
  return detail::MakeTween<float>(target, [target] { return (float)target->alpha(); },
                                  [target](float a) { target->SetAlpha(a); }, to, duration);
}
template <HasFill T> TweenHandle DoFill(T* target, float to, float duration) {
  if (!target) {
    Log::Error("DoFill: no target");
    return {};
  }
  return detail::MakeTween<float>(target, [target] { return (float)target->fillAmount(); },
                                  [target](float a) { target->SetFillAmount(a); }, to, duration);
}
template <HasColor T> TweenHandle DoColor(T* target, Color to, float duration) {
  if (!target) {
    Log::Error("DoColor: no target");
    return {};
  }
  return detail::MakeTween<Color>(target, [target] { return (Color)target->color(); },
                                  [target](Color c) { target->SetColor(c); }, to, duration);
}

namespace detail {
template <class V>
TweenHandle MakeTween(const Lifetime* target, std::function<V()> get, std::function<void(V)> set, V to,
                      float duration) {
  if (!TweensService()) return {};
  auto t = std::make_shared<PropTween<V>>();
  t->get = std::move(get);
  t->set = std::move(set);
  t->end = to;
  t->duration = duration > 0 ? duration : 0;
  t->SetTarget(target);
  Register(t);
  return TweenHandle(t);
}
}  // namespace detail

}  // namespace eng
