#pragma once
// Awaitable sequences: C++20 coroutines run by the Sequences service on the main thread.
//
//   eng::Seq<> Blink(Object* o) {
//     for (int i = 0; i < 3; ++i) { o->SetActive(false); co_await eng::WaitSeconds(0.1f);
//                                   o->SetActive(true);  co_await eng::WaitSeconds(0.1f); }
//   }
//   eng::StartSeq(this, Blink(gameObject()));
//
// A sequence is tied to an owner (a component or object); once the owner is freed the
// sequence's frames are destroyed without being resumed, so code after a wait never sees
// a dead `this`. Locals of a sequence must not touch the owner from their destructors.
//
// GCC 12 miscompiles a lambda that copies something (a shared_ptr, a handle, a string) when
// it is written inside a statement that contains co_await: the copies are destroyed twice, so
// a shared object is freed while the sequence still reads it. Name such a lambda first:
//   auto moved = [over] { return *over != 0; };   // not inside the co_await statement
//   co_await eng::WaitUntil(moved);
// Capturing only `this` or references is safe. `awaitcheck` (a test) refuses the bad form.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

class Sequences;
template <class T = void> class Seq;

namespace detail {

struct SeqTask;

// Everything a Seq may co_await derives from this; anything else is refused at compile time
// because the scheduler could not tell where the sequence is suspended.
struct SeqAwaitableTag {};

// The member-pointer form (rather than a call of `operator co_await` in the requirement)
// keeps the header readable to static analysers that cannot parse such a call.
template <class A>
concept SeqAwaitable =
    std::is_base_of_v<SeqAwaitableTag, std::remove_cvref_t<A>> ||
    requires {
      requires std::is_base_of_v<SeqAwaitableTag,
                                 std::remove_cvref_t<std::invoke_result_t<
                                     decltype(&std::remove_cvref_t<A>::operator co_await), A>>>;
    };

struct PromiseBase {
  SeqTask* task = nullptr;
  std::coroutine_handle<> continuation;  // the awaiting parent, if any
  std::exception_ptr error;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto c = h.promise().continuation;
      return c ? c : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }

  template <class A> A&& await_transform(A&& a) noexcept {
    static_assert(SeqAwaitable<A>,
                  "a Seq can only co_await engine waits, tweens and other Seqs");
    return std::forward<A>(a);
  }
};

template <class T> struct SeqPromise : PromiseBase {
  std::optional<T> value;
  Seq<T> get_return_object() noexcept;
  template <class U> void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
};
template <> struct SeqPromise<void> : PromiseBase {
  Seq<void> get_return_object() noexcept;
  void return_void() noexcept {}
};

enum class WaitKind : uint8_t { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until, External, Woken, Children };

// One running top-level sequence, or one branch of a WhenAll. Owned by the scheduler.
struct SeqTask : std::enable_shared_from_this<SeqTask> {
  Sequences* sched = nullptr;
  std::coroutine_handle<> root;
  PromiseBase* rootPromise = nullptr;
  std::coroutine_handle<> leaf;  // the innermost suspended frame, resumed next
  const Lifetime* ownerPtr = nullptr;
  WeakLife owner;
  bool hasOwner = false;
  bool running = false;      // its code is on the call stack
  bool killPending = false;  // killed while running; frames go once it suspends
  bool finished = false;
  WaitKind wait = WaitKind::None;
  double remaining = 0;
  int64_t waitFrame = 0;
  uint32_t wakeGen = 0;
  std::function<bool()> until;
  std::exception_ptr waitError;  // a WaitUntil condition threw; rethrown where it waited
  // WhenAll.
  SeqTask* parent = nullptr;
  std::vector<std::shared_ptr<SeqTask>> branches;
  int pendingBranches = 0;
  bool startingBranches = false;
  std::exception_ptr branchError;

  bool OwnerGone() const { return hasOwner && owner.expired(); }
};

class SeqWakerAccess;

}  // namespace detail

// Wakes one external wait of a sequence (a tween finishing, a signal). Safe to keep and call
// after the sequence ended or was killed: then it does nothing.
class SeqWaker {
 public:
  SeqWaker() = default;
  void Wake() const;
  bool armed() const;

 private:
  friend class detail::SeqWakerAccess;
  std::weak_ptr<detail::SeqTask> task_;
  uint32_t gen_ = 0;
};

// A lazily started coroutine task. Start it with Sequences::Start / StartSeq, or co_await it
// from another Seq to run it as a child and get its value.
template <class T>
class [[nodiscard]] Seq {
 public:
  using promise_type = detail::SeqPromise<T>;
  using handle_type = std::coroutine_handle<promise_type>;

  Seq() = default;
  Seq(Seq&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Seq& operator=(Seq&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Seq(const Seq&) = delete;
  Seq& operator=(const Seq&) = delete;
  ~Seq() {
    if (h_) h_.destroy();
  }
  bool valid() const { return (bool)h_; }

  struct Awaiter : detail::SeqAwaitableTag {
    handle_type child;
    bool await_ready() const noexcept { return !child; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      auto& pp = parent.promise();
      child.promise().task = pp.task;
      child.promise().continuation = parent;
      return child;
    }
    T await_resume() {
      if (!child) throw std::logic_error("awaited an empty Seq");
      auto& p = child.promise();
      if (p.error) std::rethrow_exception(p.error);
      if constexpr (!std::is_void_v<T>) return std::move(*p.value);
    }
  };
  // The Seq expression keeps the child frame alive until the parent has read its result.
  Awaiter operator co_await() && noexcept { return Awaiter{{}, h_}; }

  handle_type release() { return std::exchange(h_, {}); }

 private:
  friend promise_type;
  explicit Seq(handle_type h) : h_(h) {}
  handle_type h_;
};

namespace detail {
template <class T> Seq<T> SeqPromise<T>::get_return_object() noexcept {
  return Seq<T>(Seq<T>::handle_type::from_promise(*this));
}
inline Seq<void> SeqPromise<void>::get_return_object() noexcept {
  return Seq<void>(Seq<void>::handle_type::from_promise(*this));
}
}  // namespace detail

// A weak handle to a started sequence; safe to use after it ended.
class SeqHandle {
 public:
  SeqHandle() = default;
  void Kill() const;
  bool IsRunning() const;
  // The owner while it is alive; null for an ownerless sequence or a dead owner.
  const Lifetime* owner() const;
  explicit operator bool() const { return IsRunning(); }

 private:
  friend class Sequences;
  explicit SeqHandle(std::weak_ptr<detail::SeqTask> t) : task_(std::move(t)) {}
  std::weak_ptr<detail::SeqTask> task_;
};

// The scheduler. Time waits, NextFrame and WaitUntil resume in OnUpdate (after components'
// Update); EndOfFrame waits in OnEndOfFrame; woken external waits (tweens, WhenAll) at the
// next of OnUpdate, OnLateUpdate or OnEndOfFrame.
class Sequences : public EngineService {
 public:
  Sequences() = default;
  ~Sequences() override;

  // Runs `s` synchronously up to its first wait. A null owner lives until it ends or is killed.
  SeqHandle Start(const Lifetime* owner, Seq<> s);
  template <class T>
    requires(!std::is_void_v<T>)
  SeqHandle Start(const Lifetime* owner, Seq<T> s, std::type_identity_t<std::function<void(T)>> onDone = {}) {
    return Start(owner, WithResult(std::move(s), std::move(onDone)));
  }

  void Kill(const SeqHandle& h);
  void KillAll(const Lifetime* owner);
  void KillEverything();
  // Running top-level sequences (WhenAll branches are not counted).
  int RunningCount() const;

  void OnUpdate() override;
  void OnLateUpdate() override { FlushReady(); }
  void OnEndOfFrame() override;

  // Awaiter side.
  void ParkEndOfFrame(detail::SeqTask* t);
  // Starts WhenAll branches; false when they all finished (or one failed) without waiting.
  bool StartBranches(detail::SeqTask* t, std::vector<Seq<>> seqs);
  void Wake(detail::SeqTask* t);

 private:
  template <class T> static Seq<> WithResult(Seq<T> s, std::function<void(T)> onDone) {
    T v = co_await std::move(s);
    if (onDone) onDone(std::move(v));
  }
  std::shared_ptr<detail::SeqTask> MakeTask(const Lifetime* owner, Seq<> s, detail::SeqTask* parent);
  void Resume(detail::SeqTask* t);
  void AfterRun(detail::SeqTask* t);
  void Finish(detail::SeqTask* t);
  void DestroyTask(detail::SeqTask* t);
  void KillTree(detail::SeqTask* top);
  void BranchEnded(detail::SeqTask* parent, std::exception_ptr err);
  void FlushReady();
  void Compact();
  static detail::SeqTask* Top(detail::SeqTask* t);
  static bool AnyRunning(const detail::SeqTask* t);

  std::vector<std::shared_ptr<detail::SeqTask>> tasks_;
  std::vector<std::shared_ptr<detail::SeqTask>> endOfFrame_;
  std::vector<std::shared_ptr<detail::SeqTask>> ready_;
  int passDepth_ = 0;
  bool dying_ = false;
};

// ---------------------------------------------------------------- waits

namespace detail {
// Sets the wait of the task the awaiting frame belongs to.
template <class P> SeqTask& Suspending(std::coroutine_handle<P> h) {
  static_assert(std::is_base_of_v<PromiseBase, P>, "engine waits work inside a Seq only");
  SeqTask* t = h.promise().task;
  t->leaf = h;
  return *t;
}
int64_t CurrentFrame();

class SeqWakerAccess {
 public:
  static SeqWaker Arm(SeqTask& t);
};

struct TimeWait : SeqAwaitableTag {
  double seconds;
  WaitKind kind;
  bool await_ready() const noexcept { return false; }  // always at least one frame
  template <class P> void await_suspend(std::coroutine_handle<P> h) {
    SeqTask& t = Suspending(h);
    t.wait = kind;
    t.remaining = seconds;
    t.waitFrame = CurrentFrame();
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Seconds of game time (scaled; a time scale of 0 holds it). Waits at least one frame.
inline detail::TimeWait WaitSeconds(float seconds) {
  return {{}, seconds > 0 ? (double)seconds : 0.0, detail::WaitKind::Seconds};
}
// Seconds of unscaled time.
inline detail::TimeWait WaitRealSeconds(float seconds) {
  return {{}, seconds > 0 ? (double)seconds : 0.0, detail::WaitKind::RealSeconds};
}
// Milliseconds of game time.
inline detail::TimeWait WaitMs(int ms) { return {{}, ms > 0 ? ms / 1000.0 : 0.0, detail::WaitKind::Seconds}; }
// Resumes in the next frame's update.
inline detail::TimeWait NextFrame() { return {{}, 0.0, detail::WaitKind::NextFrame}; }

// Resumes at the end of this frame, before destroyed objects are freed.
struct EndOfFrame : detail::SeqAwaitableTag {
  bool await_ready() const noexcept { return false; }
  template <class P> void await_suspend(std::coroutine_handle<P> h) {
    detail::SeqTask& t = detail::Suspending(h);
    t.wait = detail::WaitKind::EndOfFrame;
    t.sched->ParkEndOfFrame(&t);
  }
  void await_resume() const noexcept {}
};

// Resumes in the first update in which `pred` is true (at once when it already is). `pred`
// may stop its own sequence. A predicate that copies state is named before the co_await
// statement (see the top of this file).
struct WaitUntil : detail::SeqAwaitableTag {
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
  detail::SeqTask* task = nullptr;
  bool await_ready() { return !pred || pred(); }
  template <class P> void await_suspend(std::coroutine_handle<P> h) {
    detail::SeqTask& t = detail::Suspending(h);
    task = &t;
    t.wait = detail::WaitKind::Until;
    t.until = std::move(pred);
  }
  void await_resume() {
    if (task && task->waitError) std::rethrow_exception(std::exchange(task->waitError, {}));
  }
};

// Suspends until something calls the waker handed to `arm` (used by tween waits).
template <class Ready, class Arm>
struct WaitExternal : detail::SeqAwaitableTag {
  WaitExternal(Ready r, Arm a) : ready(std::move(r)), arm(std::move(a)) {}
  Ready ready;
  Arm arm;
  bool await_ready() { return ready(); }
  template <class P> void await_suspend(std::coroutine_handle<P> h) {
    detail::SeqTask& t = detail::Suspending(h);
    arm(detail::SeqWakerAccess::Arm(t));
  }
  void await_resume() const noexcept {}
};
template <class Ready, class Arm> WaitExternal(Ready, Arm) -> WaitExternal<Ready, Arm>;

// Runs every sequence side by side and resumes when all have ended. An exception in one
// stops the others and is rethrown here.
struct WhenAll : detail::SeqAwaitableTag {
  explicit WhenAll(std::vector<Seq<>> s) : seqs(std::move(s)) {}
  std::vector<Seq<>> seqs;
  detail::SeqTask* task = nullptr;
  bool await_ready() const noexcept { return seqs.empty(); }
  template <class P> bool await_suspend(std::coroutine_handle<P> h) {
    detail::SeqTask& t = detail::Suspending(h);
    task = &t;
    return t.sched->StartBranches(&t, std::move(seqs));
  }
  void await_resume() {
    if (task && task->branchError) std::rethrow_exception(std::exchange(task->branchError, {}));
  }
};

// ---------------------------------------------------------------- helpers

// Starts on the running engine's Sequences service (logs and returns an empty handle without one).
SeqHandle StartSeq(const Lifetime* owner, Seq<> s);
template <class T>
  requires(!std::is_void_v<T>)
SeqHandle StartSeq(const Lifetime* owner, Seq<T> s, std::type_identity_t<std::function<void(T)>> onDone = {}) {
  auto* sq = Engine::Get().Service<Sequences>();
  if (!sq) {
    Log::Error("StartSeq: the engine has no Sequences service");
    return {};
  }
  return sq->Start(owner, std::move(s), std::move(onDone));
}

// Runs `fn` once after `seconds` of game time / at the end of this frame. The job dies with
// its owner (pass null to keep it alive until it has run). A job list that must outlive its
// client yet stop on its request keeps {SeqHandle, client, client->life()} per job, starts
// with a null owner, and kills the handles whose client matches.
SeqHandle Delay(const Lifetime* owner, float seconds, std::function<void()> fn);
SeqHandle DelayEndOfFrame(const Lifetime* owner, std::function<void()> fn);

}  // namespace eng
