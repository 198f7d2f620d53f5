/*
 * Drives coroutine sequences: each becomes a task that is resumed when its wait is over, and its
 * frames are destroyed when it ends, is killed or loses its owner. Resume runs the innermost frame
 * to its next suspension, then AfterRun carries out a pending kill or finishes the task. OnUpdate
 * and OnEndOfFrame check parked tasks, while wakers and completed WhenAll groups queue theirs in
 * ready_ for FlushReady. A kill takes the whole tree from its top task, and is put off while code
 * of that tree is on the stack.
 */
#include "engine/seq/seq.h"

#include <algorithm>
#include <cmath>

namespace eng {
using detail::SeqTask;
using detail::WaitKind;

namespace {
// Float frame deltas summed over many frames land a hair short of round durations.
constexpr double kTimeEpsilon = 1e-5;

std::string Describe(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

std::string OwnerName(const SeqTask* t) {
  // The owner's life is tested first, because the casts below would otherwise read a freed object.
  if (!t->hasOwner || t->owner.expired()) return "no owner";
  if (auto* o = dynamic_cast<const Object*>(t->ownerPtr)) return "owner '" + o->name() + "'";
  if (auto* c = dynamic_cast<const Component*>(t->ownerPtr); c && c->object())
    return "owner on '" + c->object()->name() + "'";
  return "owner";
}
}  // namespace

int64_t detail::CurrentFrame() {
  Engine* e = Engine::TryGet();
  return e ? e->time().frameCount : 0;
}

// Raising wakeGen makes wakers of the task's earlier waits stale: once the second wait holds 2, a
// late call from the waker with 1 is ignored. The wait is set before the waker is handed out, so a
// call made at once still counts.
SeqWaker detail::SeqWakerAccess::Arm(SeqTask& t) {
  t.wait = WaitKind::External;
  SeqWaker w;
  w.gen_ = ++t.wakeGen;
  w.task_ = t.weak_from_this();
  return w;
}

void SeqWaker::Wake() const {
  auto t = task_.lock();
  if (!t || t->finished || t->wakeGen != gen_ || t->wait != WaitKind::External) return;
  // Only queues the task, so the caller never runs sequence code from here. The wait becomes
  // Woken, which makes a second call do nothing.
  t->sched->Wake(t.get());
}

bool SeqWaker::armed() const {
  auto t = task_.lock();
  return t && !t->finished && t->wakeGen == gen_ && t->wait == WaitKind::External;
}

// ---------------------------------------------------------------- handle

void SeqHandle::Kill() const {
  if (auto t = task_.lock()) t->sched->Kill(*this);
}

bool SeqHandle::IsRunning() const {
  auto t = task_.lock();
  return t && !t->finished && !t->killPending;
}

const Lifetime* SeqHandle::owner() const {
  auto t = task_.lock();
  if (!t || !t->hasOwner || t->owner.expired()) return nullptr;
  return t->ownerPtr;
}

// ---------------------------------------------------------------- scheduler

Sequences::~Sequences() {
  // Set first, so that a Start called while frames are being destroyed is refused.
  dying_ = true;
  KillEverything();
}

// Takes the coroutine frame over from the Seq; from here the task must destroy it. Only the root
// promise is given the task, as a child Seq gets it from its parent when awaited.
std::shared_ptr<SeqTask> Sequences::MakeTask(const Lifetime* owner, Seq<> s, SeqTask* parent) {
  auto t = std::make_shared<SeqTask>();
  t->sched = this;
  auto h = s.release();
  h.promise().task = t.get();
  t->root = h;
  t->leaf = h;
  t->rootPromise = &h.promise();
  if (owner) {
    t->ownerPtr = owner;
    t->owner = owner->life();
    t->hasOwner = true;
  }
  t->parent = parent;
  tasks_.push_back(t);
  return t;
}

SeqHandle Sequences::Start(const Lifetime* owner, Seq<> s) {
  if (!s.valid()) {
    Log::Error("Sequences::Start: the sequence is empty (already started or moved from)");
    return {};
  }
  if (dying_) return {};
  auto t = MakeTask(owner, std::move(s), nullptr);
  Resume(t.get());
  return SeqHandle(t);
}

SeqTask* Sequences::Top(SeqTask* t) {
  while (t->parent) t = t->parent;
  return t;
}

bool Sequences::AnyRunning(const SeqTask* t) {
  if (t->running) return true;
  for (auto& b : t->branches)
    if (AnyRunning(b.get())) return true;
  return false;
}

void Sequences::Resume(SeqTask* raw) {
  if (raw->finished) return;
  if (raw->OwnerGone()) {
    KillTree(Top(raw));
    return;
  }
  // Keep the record alive even if the sequence kills everything while it runs.
  std::shared_ptr<SeqTask> keep = raw->shared_from_this();
  // Cleared before resuming, because the code sets its next wait while it runs.
  raw->wait = WaitKind::None;
  raw->until = nullptr;
  raw->running = true;
  raw->leaf.resume();
  raw->running = false;
  AfterRun(raw);
}

// A kill asked for while the tree was running is carried out here, once its last running part has
// suspended. It comes before the finish check, so a killed sequence reports nothing.
void Sequences::AfterRun(SeqTask* t) {
  SeqTask* top = Top(t);
  if (top->killPending && !AnyRunning(top)) {
    DestroyTask(top);
    return;
  }
  if (!t->finished && !t->killPending && t->root && t->root.done()) Finish(t);
}

void Sequences::Finish(SeqTask* t) {
  t->finished = true;
  // Copied out before the destroy, since the promise that holds it lives inside the frame.
  std::exception_ptr err = t->rootPromise->error;
  auto r = std::exchange(t->root, {});
  t->rootPromise = nullptr;
  r.destroy();
  if (t->parent) {
    BranchEnded(t->parent, err);
  } else if (err) {
    Log::Error("A sequence (" + OwnerName(t) + ") stopped with an exception: " + Describe(err));
  }
}

// Keeps the first error only, and stops the siblings for it. While StartBranches is still looping
// it merely records the result; otherwise the parent is queued, not resumed on the branch's stack.
void Sequences::BranchEnded(SeqTask* p, std::exception_ptr err) {
  if (p->finished) return;
  --p->pendingBranches;
  if (err && !p->branchError) {
    p->branchError = err;
    for (auto& b : p->branches)
      if (!b->finished && !b->running) DestroyTask(b.get());
    p->pendingBranches = 0;
  }
  if (p->pendingBranches > 0 || p->startingBranches) return;
  p->branches.clear();
  if (p->wait == WaitKind::Children) Wake(p);
}

void Sequences::DestroyTask(SeqTask* t) {
  if (t->finished) return;
  // Marked before anything is freed, so a destructor that kills the same task again finds nothing
  // to do.
  t->finished = true;
  t->killPending = true;
  for (auto& b : t->branches) DestroyTask(b.get());
  t->branches.clear();
  t->until = nullptr;
  // Destroying the root destroys every child frame: they live in their parents' awaiters.
  if (auto r = std::exchange(t->root, {})) r.destroy();
  t->rootPromise = nullptr;
}

void Sequences::KillTree(SeqTask* top) {
  if (top->finished) return;
  top->killPending = true;
  if (!AnyRunning(top)) DestroyTask(top);
}

void Sequences::Kill(const SeqHandle& h) {
  if (auto t = h.task_.lock(); t && t->sched == this) KillTree(Top(t.get()));
}

void Sequences::KillAll(const Lifetime* owner) {
  if (!owner) return;
  WeakLife life = owner->life();
  // Collected before killing, since destructors run by a kill may change tasks_. Comparing the
  // lives as well as the address keeps a new object at a reused address from matching an old
  // owner's tasks.
  std::vector<std::shared_ptr<SeqTask>> hit;
  for (auto& t : tasks_)
    if (!t->parent && !t->finished && t->hasOwner && t->ownerPtr == owner &&
        !t->owner.owner_before(life) && !life.owner_before(t->owner))
      hit.push_back(t);
  for (auto& t : hit) KillTree(t.get());
  Compact();
}

void Sequences::KillEverything() {
  auto all = tasks_;
  for (auto& t : all)
    if (!t->parent) KillTree(t.get());
  Compact();
}

int Sequences::RunningCount() const {
  int n = 0;
  for (auto& t : tasks_)
    if (!t->parent && !t->finished && !t->killPending) ++n;
  return n;
}

void Sequences::ParkEndOfFrame(SeqTask* t) {
  endOfFrame_.push_back(t->shared_from_this());
}

void Sequences::Wake(SeqTask* t) {
  if (t->finished) return;
  t->wait = WaitKind::Woken;
  ready_.push_back(t->shared_from_this());
}

// Each branch runs to its first wait inside this loop. Returning false lets the parent go straight
// on to WhenAll's await_resume, which rethrows branchError if there is one.
bool Sequences::StartBranches(SeqTask* t, std::vector<Seq<>> seqs) {
  t->branchError = nullptr;
  t->pendingBranches = 0;
  t->startingBranches = true;
  const Lifetime* owner = t->hasOwner && !t->owner.expired() ? t->ownerPtr : nullptr;
  for (auto& s : seqs) {
    if (!s.valid()) {
      Log::Error("WhenAll: skipped an empty sequence");
      continue;
    }
    if (t->branchError || t->killPending) break;  // the rest never start
    auto b = MakeTask(owner, std::move(s), t);
    t->branches.push_back(b);
    // Counted before Resume, as a branch may end inside it. With two branches that never wait, the
    // count goes 1, 0, 1, 0, and startingBranches keeps the first 0 from ending the group early.
    ++t->pendingBranches;
    Resume(b.get());
  }
  t->startingBranches = false;
  // Killed meanwhile: stay suspended so nothing more of it runs; AfterRun frees it.
  if (t->killPending) return true;
  if (t->branchError || t->pendingBranches <= 0) {
    for (auto& b : t->branches)
      if (!b->finished && !b->running) DestroyTask(b.get());
    t->branches.clear();
    t->pendingBranches = 0;
    return false;
  }
  t->wait = WaitKind::Children;
  return true;
}

// Stops after 64 rounds, so sequences that keep waking each other cannot hold up the frame; what
// is left stays queued for the next flush.
void Sequences::FlushReady() {
  // Resuming may wake more; those run in this same flush.
  for (int guard = 0; !ready_.empty() && guard < 64; ++guard) {
    auto list = std::move(ready_);
    ready_.clear();
    for (auto& t : list)
      if (!t->finished && t->wait == WaitKind::Woken) Resume(t.get());
  }
  Compact();
}

void Sequences::OnUpdate() {
  Engine& e = Engine::Get();
  const Time& time = e.time();
  ++passDepth_;
  // Tasks started during the pass are appended beyond n and first looked at in the next one.
  // passDepth_ holds Compact off, so indices and task pointers stay valid.
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    SeqTask* t = tasks_[i].get();
    if (t->finished || t->running) continue;
    if (t->OwnerGone()) {
      KillTree(Top(t));
      continue;
    }
    bool go = false;
    switch (t->wait) {
      case WaitKind::Seconds:
      case WaitKind::RealSeconds:
        // The frame in which the wait began is not charged. A 0.1 s wait with later deltas of 0.04
        // leaves 0.06, 0.02, then -0.02, and resumes on the third.
        if (t->waitFrame < time.frameCount) {
          t->remaining -= t->wait == WaitKind::Seconds ? time.deltaTime : time.unscaledDeltaTime;
          go = t->remaining <= kTimeEpsilon;
        }
        break;
      case WaitKind::NextFrame:
        go = t->waitFrame < time.frameCount;
        break;
      case WaitKind::Until: {
        // Called from a local: a condition that stops its own sequence frees the stored one.
        std::function<bool()> pred = std::move(t->until);
        try {
          go = !pred || pred();
        } catch (...) {
          // Rethrown inside the sequence, so it ends like any other exception there.
          t->waitError = std::current_exception();
          go = true;
        }
        // Put back only if the predicate did not kill its own sequence; in that case Resume below
        // also returns at once.
        if (!go && !t->finished) t->until = std::move(pred);
        break;
      }
      default:
        break;
    }
    if (go) Resume(t);
  }
  --passDepth_;
  FlushReady();
}

void Sequences::OnEndOfFrame() {
  // Flushed first, so a woken sequence that now awaits EndOfFrame is still resumed this frame. One
  // that awaits it again during the loop parks in the emptied list, for the next frame.
  FlushReady();
  auto list = std::move(endOfFrame_);
  endOfFrame_.clear();
  for (auto& t : list) {
    if (t->finished || t->wait != WaitKind::EndOfFrame) continue;
    if (t->OwnerGone()) {
      KillTree(Top(t.get()));
      continue;
    }
    Resume(t.get());
  }
  FlushReady();
}

void Sequences::Compact() {
  if (passDepth_ > 0) return;
  for (auto& t : tasks_)
    if (t->finished) t->parent = nullptr;  // finished branches must not point at a freed parent
  std::erase_if(tasks_, [](const std::shared_ptr<SeqTask>& t) { return t->finished; });
}

// ---------------------------------------------------------------- helpers

SeqHandle StartSeq(const Lifetime* owner, Seq<> s) {
  auto* sq = Engine::Get().Service<Sequences>();
  if (!sq) {
    Log::Error("StartSeq: the engine has no Sequences service");
    return {};
  }
  return sq->Start(owner, std::move(s));
}

namespace {
// `fn` is taken by value so that it lives in the coroutine frame across the wait.
Seq<> DelaySeq(float seconds, std::function<void()> fn) {
  co_await WaitSeconds(seconds);
  fn();
}
Seq<> EndOfFrameSeq(std::function<void()> fn) {
  co_await EndOfFrame();
  fn();
}
}  // namespace

SeqHandle Delay(const Lifetime* owner, float seconds, std::function<void()> fn) {
  if (!fn) return {};
  return StartSeq(owner, DelaySeq(seconds, std::move(fn)));
}

SeqHandle DelayEndOfFrame(const Lifetime* owner, std::function<void()> fn) {
  if (!fn) return {};
  return StartSeq(owner, EndOfFrameSeq(std::move(fn)));
}

}  // namespace eng
