/*
 * Runs coroutine sequences in a real Engine and checks the frame in which each resumes, ends or is
 * dropped. Small coroutines append name@frame strings to a trace or bump counters through pointers
 * to the test's locals; the test then steps the engine and compares. Starting a sequence runs it
 * at once to its first wait, so work before the first co_await carries the current frame, 0 in a
 * new engine. FrameGuard counters show that coroutine frames are destroyed once. Frame numbers
 * rest on 60 frames a second, so 0.5 s is 30 frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/seq/seq.h"

namespace {
using namespace eng;

// Collects Error lines for the length of a scope. The listener captures this, so the object must
// stay where it was built until the destructor removes the listener.
struct ErrorLog {
  std::vector<std::string> errors;
  int id;
  ErrorLog() {
    id = Log::AddListener([this](LogLevel l, const std::string& m) {
      if (l == LogLevel::Error) errors.push_back(m);
    });
  }
  ~ErrorLog() { Log::RemoveListener(id); }
  bool Has(const std::string& part) const {
    for (auto& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
};

// Flips a flag when its frame is destroyed; it never looks at the sequence's owner.
struct FrameGuard {
  // Shared, so the count outlives the coroutine frame that holds the guard. It adds up over all
  // frames given the same pointer: 2 means a parent and its child were both destroyed, and a frame
  // destroyed twice would push it higher.
  std::shared_ptr<int> destroyed;
  ~FrameGuard() { ++*destroyed; }
};

using Trace = std::vector<std::string>;

class SeqTest : public ::testing::Test {
 protected:
  Engine engine{EngineOptions{}};
  Sequences& seqs = engine.AddService<Sequences>();
  int64_t Frame() { return engine.time().frameCount; }
  std::string At(const char* what) { return std::string(what) + "@" + std::to_string(Frame()); }
};

// Records its Update and LateUpdate so sequence steps can be placed between them.
struct Recorder : Component {
  Trace* trace = nullptr;
  void Update() override { trace->push_back("U@" + std::to_string(Engine::Get().time().frameCount)); }
  void LateUpdate() override { trace->push_back("L@" + std::to_string(Engine::Get().time().frameCount)); }
};

std::string FrameTag(const char* what) {
  return std::string(what) + "@" + std::to_string(Engine::Get().time().frameCount);
}

Seq<> Steps(Trace* t, const char* name) {
  t->push_back(FrameTag(name));
  co_await NextFrame();
  t->push_back(FrameTag(name));
  co_await EndOfFrame();
  t->push_back(FrameTag((std::string(name) + ".eof").c_str()));
  co_await NextFrame();
  t->push_back(FrameTag(name));
}

TEST_F(SeqTest, ResumesAtItsPlaceInTheFrameAndInStartOrder) {
  Trace trace;
  Object::Create("rec")->AddComponent<Recorder>()->trace = &trace;
  seqs.Start(nullptr, Steps(&trace, "a"));
  seqs.Start(nullptr, Steps(&trace, "b"));
  // Started before any frame: each ran synchronously up to its first wait.
  EXPECT_EQ(trace, (Trace{"a@0", "b@0"}));
  // In each frame components update first, then NextFrame waits resume, then LateUpdate runs, then
  // EndOfFrame waits resume. A NextFrame awaited at the end of frame 1 comes back in frame 2,
  // where both sequences finish, so frame 3 holds only the recorder's entries.
  engine.RunFrames(3);
  EXPECT_EQ(trace, (Trace{"a@0", "b@0",                                  //
                          "U@1", "a@1", "b@1", "L@1", "a.eof@1", "b.eof@1",  //
                          "U@2", "a@2", "b@2", "L@2",                      //
                          "U@3", "L@3"}));
  EXPECT_EQ(seqs.RunningCount(), 0);
}

Seq<> StampAfter(detail::TimeWait w, int64_t* frame) {
  co_await w;
  *frame = Engine::Get().time().frameCount;
}

TEST(SeqEngine, TimeWaitsFollowTheirClock) {
  struct Case {
    const char* name;
    detail::TimeWait wait;
    float timeScale;
    int64_t frame;  // frame in which it resumes at 60 frames a second; 0 = not within 200
  } cases[] = {
      {"half a second", WaitSeconds(0.5f), 1, 30},
      {"scaled double speed", WaitSeconds(0.5f), 2, 15},
      {"scale 0 holds game time", WaitSeconds(0.5f), 0, 0},
      {"real time ignores scale 0", WaitRealSeconds(0.5f), 0, 30},
      {"milliseconds", WaitMs(250), 1, 15},
      {"zero still waits a frame", WaitSeconds(0), 1, 1},
      {"negative still waits a frame", WaitSeconds(-3), 1, 1},
      {"next frame", NextFrame(), 0, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each row starts the frame count at 0 again, so the expected frames don't
    // depend on row order. At scale 2, 0.5 s of game time passes in 0.25 s, which is 15 frames.
    Engine e{EngineOptions{}};
    e.AddService<Sequences>();
    e.time().timeScale = c.timeScale;
    int64_t frame = 0;
    StartSeq(nullptr, StampAfter(c.wait, &frame));
    // Stops at the first resumption. The row that never resumes uses up all 200 steps and leaves
    // frame at 0.
    for (int i = 0; i < 200 && frame == 0; ++i) e.Step();
    EXPECT_EQ(frame, c.frame);
  }
}

Seq<int> Answer(int* stage) {
  *stage = 1;
  co_await NextFrame();
  *stage = 2;
  co_return 42;
}
Seq<bool> AskTwice(int* stage, int* sum) {
  // A child that ends hands control straight back to its parent. In frame 1 stage therefore goes
  // to 2 and back to 1, as the second Answer starts at once; frame 2 ends that one and gives 42 +
  // 42 = 84.
  int a = co_await Answer(stage);
  int b = co_await Answer(stage);
  *sum = a + b;
  co_return *sum == 84;
}

TEST_F(SeqTest, ChildSequencesReturnValuesToTheirParent) {
  int stage = 0, sum = 0;
  std::vector<bool> results;
  seqs.Start(nullptr, AskTwice(&stage, &sum), [&](bool r) { results.push_back(r); });
  EXPECT_EQ(stage, 1);  // the child also ran up to its first wait
  engine.Step();
  EXPECT_EQ(stage, 1);  // second child started in the same frame the first ended
  EXPECT_TRUE(results.empty());
  engine.Step();
  EXPECT_EQ(sum, 84);
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(seqs.RunningCount(), 0);
}

Seq<int> Throws() {
  co_await NextFrame();
  throw std::runtime_error("child broke");
}
Seq<> CatchesChild(std::string* caught, bool* after) {
  try {
    co_await Throws();
  } catch (const std::exception& e) {
    *caught = e.what();
  }
  co_await NextFrame();
  *after = true;
}

TEST_F(SeqTest, AChildsExceptionReachesItsParent) {
  ErrorLog log;
  std::string caught;
  bool after = false;
  seqs.Start(nullptr, CatchesChild(&caught, &after));
  engine.RunFrames(3);
  EXPECT_EQ(caught, "child broke");
  EXPECT_TRUE(after);
  EXPECT_TRUE(log.errors.empty());  // handled, so nothing to report
}

Seq<> WaitThenMark(float s, std::vector<std::string>* marks, std::string name) {
  co_await WaitSeconds(s);
  marks->push_back(name + "@" + std::to_string(Engine::Get().time().frameCount));
}
Seq<> FailAfter(int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  throw std::runtime_error("branch broke");
}
Seq<> AllOf(std::vector<Seq<>> branches, std::vector<std::string>* marks, std::string* caught) {
  try {
    co_await WhenAll(std::move(branches));
    marks->push_back("all@" + std::to_string(Engine::Get().time().frameCount));
  } catch (const std::exception& e) {
    *caught = e.what();
    marks->push_back("failed@" + std::to_string(Engine::Get().time().frameCount));
  }
}

TEST_F(SeqTest, WhenAllResumesOnceEveryBranchEnded) {
  std::vector<std::string> marks;
  std::string caught;
  std::vector<Seq<>> b;
  b.push_back(WaitThenMark(0.5f, &marks, "half"));
  b.push_back(WaitThenMark(0.25f, &marks, "quarter"));
  b.push_back(WaitThenMark(0.1f, &marks, "tenth"));
  seqs.Start(nullptr, AllOf(std::move(b), &marks, &caught));
  // Branches run inside their parent and do not count as sequences of their own.
  EXPECT_EQ(seqs.RunningCount(), 1);
  engine.RunFrames(40);
  // 0.1, 0.25 and 0.5 s are 6, 15 and 30 frames, and the marks follow that order whatever the
  // order in the vector. The parent goes on in the frame its last branch ends.
  EXPECT_EQ(marks, (std::vector<std::string>{"tenth@6", "quarter@15", "half@30", "all@30"}));
  EXPECT_EQ(seqs.RunningCount(), 0);

  // Nothing to wait for: goes straight on.
  marks.clear();
  seqs.Start(nullptr, AllOf({}, &marks, &caught));
  EXPECT_EQ(marks, (std::vector<std::string>{"all@40"}));
}

TEST_F(SeqTest, AFailingBranchStopsTheOthersAndReachesTheParent) {
  std::vector<std::string> marks;
  std::string caught;
  std::vector<Seq<>> b;
  b.push_back(FailAfter(2));
  b.push_back(WaitThenMark(1.f, &marks, "slow"));
  seqs.Start(nullptr, AllOf(std::move(b), &marks, &caught));
  engine.RunFrames(90);
  EXPECT_EQ(caught, "branch broke");
  EXPECT_EQ(marks, (std::vector<std::string>{"failed@2"}));  // "slow" never ran
  EXPECT_EQ(seqs.RunningCount(), 0);
}

// A component that keeps writing to itself after its waits.
struct Worker : Component {
  int steps = 0;
  // Heap storage, so a write after the component is destroyed lands in freed memory, which a
  // sanitizer build can report.
  std::vector<int> scratch = std::vector<int>(64);
  static Seq<> Inner(Worker* w, std::shared_ptr<int> destroyed) {
    FrameGuard g{destroyed};
    for (;;) {
      co_await WaitSeconds(0.1f);
      w->scratch[w->steps++ % 64] = 1;  // use-after-free if this ever ran after the owner died
    }
  }
  static Seq<> Outer(Worker* w, std::shared_ptr<int> destroyed) {
    FrameGuard g{destroyed};
    co_await Inner(w, destroyed);
    // Inner loops for ever, so this line would run only if the parent were wrongly resumed while
    // its child was being torn down.
    w->steps = -1000;
  }
};

TEST_F(SeqTest, DestroyingTheOwnerStopsItsSequencesWithoutResuming) {
  auto destroyed = std::make_shared<int>(0);
  Object* o = Object::Create("worker");
  Worker* w = o->AddComponent<Worker>();
  SeqHandle h = seqs.Start(w, Worker::Outer(w, destroyed));
  SeqHandle other = seqs.Start(nullptr, Worker::Outer(Object::Create("other")->AddComponent<Worker>(),
                                                      std::make_shared<int>(0)));
  EXPECT_EQ(h.owner(), w);
  // 0.1 s is 6 frames, so Inner writes in frames 6 and 12 and is waiting again in frame 13.
  engine.RunFrames(13);
  EXPECT_EQ(w->steps, 2);
  Object::Destroy(o);
  EXPECT_TRUE(h.IsRunning());  // still alive until the end of the frame
  engine.RunFrames(30);
  EXPECT_EQ(*destroyed, 2);  // the parent frame and its child frame, neither resumed
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(h.owner(), nullptr);
  EXPECT_TRUE(other.IsRunning());
  EXPECT_EQ(seqs.RunningCount(), 1);
}

// Starts a sequence owned by itself, as game components do.
struct SelfStarter : Component {
  std::shared_ptr<int> destroyed;
  void Start() override { StartSeq(this, Worker::Outer(GetComponent<Worker>(), destroyed)); }
};

TEST_F(SeqTest, UnloadingTheOwnersSceneStopsItsSequences) {
  auto destroyed = std::make_shared<int>(0);
  engine.scenes().Register("Level", [&](Scene&) {
    Object* o = Object::Create("board");
    o->AddComponent<Worker>();
    // destroyed is assigned after AddComponent returns, so the test relies on Start running later
    // than this; FrameGuard needs a non-null counter.
    o->AddComponent<SelfStarter>()->destroyed = destroyed;
  });
  engine.scenes().Register("Home", [](Scene&) { Object::Create("home"); });
  engine.scenes().LoadScene("Level");
  engine.RunFrames(20);
  ASSERT_EQ(seqs.RunningCount(), 1);
  engine.scenes().LoadScene("Home");
  engine.RunFrames(20);
  EXPECT_EQ(*destroyed, 2);
  EXPECT_EQ(seqs.RunningCount(), 0);
}

Seq<> Boom(int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  throw std::runtime_error("bad tile index");
}
Seq<> Count(int* n) {
  for (;;) {
    // Counts before it waits, so n is 1 as soon as Start returns and 1 plus the number of
    // resumptions after that.
    ++*n;
    co_await NextFrame();
  }
}

TEST_F(SeqTest, AnExceptionEndsOnlyItsOwnSequence) {
  ErrorLog log;
  int n = 0;
  Object* o = Object::Create("thrower");
  SeqHandle bad = seqs.Start(o, Boom(2));
  SeqHandle good = seqs.Start(nullptr, Count(&n));
  seqs.Start(nullptr, Boom(0));  // throws before its first wait
  engine.RunFrames(5);
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_TRUE(good.IsRunning());
  EXPECT_EQ(n, 6);
  EXPECT_EQ(log.errors.size(), 2u);
  EXPECT_TRUE(log.Has("bad tile index"));
  EXPECT_TRUE(log.Has("'thrower'"));
}

Seq<> KillsItself(SeqHandle* self, int* reached) {
  // Start returns at this wait and the caller then stores the handle; before it *self is still
  // empty and Kill would do nothing.
  co_await NextFrame();
  *reached = 1;
  self->Kill();
  *reached = 2;  // runs on to the next wait, then stops there
  co_await NextFrame();
  *reached = 3;
}

TEST_F(SeqTest, KillStopsOneSequenceKillAllOneOwner) {
  int a = 0, b = 0, c = 0, d = 0;
  Object* owner = Object::Create("owner");
  Object* other = Object::Create("other");
  SeqHandle ha = seqs.Start(owner, Count(&a));
  SeqHandle hb = seqs.Start(owner, Count(&b));
  SeqHandle hc = seqs.Start(other, Count(&c));
  SeqHandle hd = seqs.Start(nullptr, Count(&d));
  // One step takes each counter from 1 to 2. The killed ones (a, b and d) stay there, while c goes
  // on for 3 more frames to 5.
  engine.Step();
  hd.Kill();
  hd.Kill();  // twice is harmless
  seqs.KillAll(owner);
  engine.RunFrames(3);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(d, 2);
  EXPECT_FALSE(ha.IsRunning());
  EXPECT_TRUE(hc.IsRunning());
  EXPECT_EQ(seqs.RunningCount(), 1);

  int reached = 0;
  // Built first and assigned afterwards, because the coroutine is given the address of self before
  // Start returns a handle.
  SeqHandle self;
  self = seqs.Start(nullptr, KillsItself(&self, &reached));
  engine.RunFrames(3);
  EXPECT_EQ(reached, 2);
  EXPECT_FALSE(self.IsRunning());

  seqs.KillEverything();
  EXPECT_EQ(seqs.RunningCount(), 0);
  EXPECT_FALSE(hc.IsRunning());
  SeqHandle empty;
  empty.Kill();  // a default handle does nothing
  EXPECT_FALSE(empty.IsRunning());
}

Seq<> KillOther(SeqHandle* victim) {
  co_await NextFrame();
  victim->Kill();
}

TEST_F(SeqTest, ASequenceMayKillAnotherWaitingInTheSameFrame) {
  int n = 0;
  SeqHandle victim;
  seqs.Start(nullptr, KillOther(&victim));  // resumes first in frame 1
  victim = seqs.Start(nullptr, Count(&n));
  engine.RunFrames(3);
  // The 1 comes from the synchronous start. The victim was due in frame 1 as well, but its turn
  // came after the kill.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(seqs.RunningCount(), 0);
}

Seq<> UntilThen(std::function<bool()> p, int64_t* frame) {
  co_await WaitUntil(std::move(p));
  *frame = Engine::Get().time().frameCount;
}

TEST_F(SeqTest, WaitUntilResumesInTheFirstUpdateItHolds) {
  ErrorLog log;
  // -1 marks a wait that never came back; 0 will not do, since frame 0 is a valid result for
  // nowFrame.
  int64_t frame = -1, thrownFrame = -1, nowFrame = -1;
  seqs.Start(nullptr, UntilThen([&] { return engine.time().frameCount >= 4; }, &frame));
  seqs.Start(nullptr, UntilThen([] { return true; }, &nowFrame));
  seqs.Start(nullptr, UntilThen(
                          [&]() -> bool {
                            // The condition is false when first asked in frame 0. The throw in
                            // frame 2 ends the sequence as one in its body would: it is logged,
                            // and the line after the wait does not run.
                            if (engine.time().frameCount == 2) throw std::runtime_error("no board");
                            return false;
                          },
                          &thrownFrame));
  EXPECT_EQ(nowFrame, 0);  // already true: no wait at all
  engine.RunFrames(6);
  EXPECT_EQ(frame, 4);
  EXPECT_EQ(thrownFrame, -1);
  EXPECT_TRUE(log.Has("no board"));
  EXPECT_EQ(seqs.RunningCount(), 0);
}

// ---------------------------------------------------------------- lifetime cases
// Each case plays a few frames and leaves a trace; the sanitizer builds watch the frames (a
// read after free, a frame freed twice or never).

// The tutorial's shape: the board plays a move as its own sequence and reports through a
// callback; the page sequence awaits that, turns the page (starting the next page's wait from
// inside its own resumption) and ends; on the last page it also destroys its owner.
Seq<> BoardMove(std::function<void(bool)> done, Trace* tr) {
  co_await NextFrame();
  co_await NextFrame();
  tr->push_back(FrameTag("moved"));
  done(false);
}
Seq<> ShowHandLater(Trace* tr) {
  co_await WaitMs(50);
  tr->push_back(FrameTag("hand"));
}
Seq<> TurnPageAfterMove(Object* board, Object* guide, bool lastPage, Trace* tr) {
  // 0 while the move runs, 1 for done, 2 for done with a boost. Shared, because the callback and
  // the condition belong to two sequences, and either may be destroyed first.
  auto over = std::make_shared<int>(0);
  StartSeq(board, BoardMove([over](bool boost) { *over = boost ? 2 : 1; }, tr));
  auto moved = [over] { return *over != 0; };
  co_await WaitUntil(moved);
  tr->push_back(FrameTag(*over == 1 ? "page" : "?"));
  StartSeq(guide, ShowHandLater(tr));
  // Destruction waits for the end of the frame, so this coroutine still returns normally. The
  // hand's wait has the same owner and goes with it, which is why the last-page trace has no hand
  // entry.
  if (lastPage) Object::Destroy(guide);
}

// A condition that stops its own sequence while it runs (a page skipped from inside it).
Seq<> StoppedByItsCondition(SeqHandle* self, Trace* tr) {
  auto note = std::make_shared<std::string>("waiting for the board");
  auto ready = [note, self, tr] {
    // In frame 0 Start has not returned yet, so *self is empty and a Kill here would be lost.
    if (Engine::Get().time().frameCount == 0) return false;  // asked first before it waits
    self->Kill();
    tr->push_back(*note);  // read after the stop: the condition must still be alive
    return true;
  };
  co_await WaitUntil(ready);
  tr->push_back("resumed");
}

// Woken by its tween, then stopped before the wake is delivered.
Seq<> AwaitsWaker(SeqWaker* slot, std::shared_ptr<int> frames, Trace* tr) {
  FrameGuard g{frames};
  auto arm = [slot](SeqWaker w) { *slot = std::move(w); };
  co_await WaitExternal([] { return false; }, arm);
  tr->push_back("resumed");
}

// A child stops the whole sequence and ends; the parent runs on to its next wait only.
Seq<> ChildStopsTree(SeqHandle* top, std::shared_ptr<int> frames, Trace* tr) {
  FrameGuard g{frames};
  co_await NextFrame();
  // Stops the sequence this child is part of, yet the code in progress is not cut off: the child
  // ends and the parent goes on in the same frame.
  top->Kill();
  tr->push_back(FrameTag("child ends"));
}
Seq<> ParentOfStopper(SeqHandle* top, std::shared_ptr<int> frames, Trace* tr) {
  FrameGuard g{frames};
  co_await ChildStopsTree(top, frames, tr);
  tr->push_back(FrameTag("parent"));
  // The stop takes hold at this wait, so the parent's guard goes without the next line running.
  co_await NextFrame();
  tr->push_back("parent resumed");
}

// The owner dies while one WhenAll branch is woken and the other waits on time.
Seq<> Branches(SeqWaker* slot, std::shared_ptr<int> frames, Trace* tr) {
  FrameGuard g{frames};
  std::vector<Seq<>> b;
  b.push_back(AwaitsWaker(slot, frames, tr));
  // WaitThenMark has no guard, so the case expects 2: this frame and the one in AwaitsWaker.
  b.push_back(WaitThenMark(1.f, tr, "slow"));
  co_await WhenAll(std::move(b));
  tr->push_back("all");
}

TEST(SeqLifetime, SequencesEndStopAndLoseOwnersWithoutTouchingFreedFrames) {
  struct Case {
    const char* name;
    std::function<void(Engine&, Trace&, std::shared_ptr<int> frames)> run;
    Trace want;
    int framesFreed;  // FrameGuards that must have gone (each exactly once)
  } cases[] = {
      {"callback completes the wait; the page turns and starts the next wait",
       [](Engine& e, Trace& tr, auto) {
         // The move ends in frame 2, the page's condition sees the flag in frame 3, and the hand
         // follows 50 ms or 3 frames later, in frame 6.
         Object* guide = Object::Create("guide");
         StartSeq(guide, TurnPageAfterMove(Object::Create("board"), guide, false, &tr));
         e.RunFrames(10);
       },
       {"moved@2", "page@3", "hand@6"}, 0},
      {"last page: the owner is destroyed in the frame its sequence resumed",
       [](Engine& e, Trace& tr, auto) {
         Object* guide = Object::Create("guide");
         StartSeq(guide, TurnPageAfterMove(Object::Create("board"), guide, true, &tr));
         e.RunFrames(10);
       },
       {"moved@2", "page@3"}, 0},
      {"the condition stops its own sequence",
       [](Engine& e, Trace& tr, auto) {
         SeqHandle self;
         self = StartSeq(nullptr, StoppedByItsCondition(&self, &tr));
         e.RunFrames(3);
         EXPECT_FALSE(self.IsRunning());
       },
       {"waiting for the board"}, 0},
      {"woken, then stopped before the wake is delivered",
       [](Engine& e, Trace& tr, std::shared_ptr<int> frames) {
         SeqWaker w;
         SeqHandle h = StartSeq(nullptr, AwaitsWaker(&w, frames, &tr));
         e.Step();
         // Between frames a wake is only noted, not carried out, so the kill still comes first and
         // the coroutine never resumes.
         w.Wake();
         h.Kill();
         w.Wake();  // a stale waker does nothing
         e.RunFrames(3);
         EXPECT_FALSE(w.armed());
       },
       {}, 1},
      {"a child stops the tree and ends",
       [](Engine& e, Trace& tr, std::shared_ptr<int> frames) {
         SeqHandle top;
         top = StartSeq(nullptr, ParentOfStopper(&top, frames, &tr));
         e.RunFrames(4);
         EXPECT_FALSE(top.IsRunning());
       },
       {"child ends@1", "parent@1"}, 2},
      {"the owner dies while a WhenAll branch is woken",
       [](Engine& e, Trace& tr, std::shared_ptr<int> frames) {
         SeqWaker w;
         Object* owner = Object::Create("owner");
         StartSeq(owner, Branches(&w, frames, &tr));
         e.RunFrames(2);
         Object::Destroy(owner);
         e.Step();  // freed at the end of this frame
         // The owner and both guarded frames are gone by now, so the waker refers to a wait that
         // no longer exists.
         w.Wake();
         e.RunFrames(70);
       },
       {}, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both outlive the engine block, so the checks after it also cover what engine shutdown did to
    // the frames.
    auto frames = std::make_shared<int>(0);
    Trace tr;
    {
      Engine e{EngineOptions{}};
      Sequences& seqs = e.AddService<Sequences>();
      c.run(e, tr, frames);
      // Checked before the engine goes, so the sequences must have ended by themselves and not
      // through shutdown.
      EXPECT_EQ(seqs.RunningCount(), 0);
    }
    EXPECT_EQ(tr, c.want);
    EXPECT_EQ(*frames, c.framesFreed);
  }
}

TEST_F(SeqTest, DelayedCallbacksRunOnceUnlessTheirOwnerDies) {
  Trace trace;
  Object::Create("rec")->AddComponent<Recorder>()->trace = &trace;
  Object* owner = Object::Create("owner");
  int ownerless = 0, owned = 0;
  Delay(nullptr, 0.5f, [&] { trace.push_back(At("delay")); ++ownerless; });
  Delay(owner, 0.5f, [&] { ++owned; });
  engine.Step();
  DelayEndOfFrame(nullptr, [&] { trace.push_back(At("eof")); });  // outside a frame: the next end
  Object::Destroy(owner);
  engine.RunFrames(40);
  EXPECT_EQ(ownerless, 1);
  EXPECT_EQ(owned, 0);
  // find returns end() for a missing entry, so its position comes out after every entry that is
  // present.
  auto pos = [&](const std::string& s) { return std::find(trace.begin(), trace.end(), s) - trace.begin(); };
  EXPECT_LT(pos("L@2"), pos("eof@2"));
  EXPECT_LT(pos("eof@2"), pos("U@3"));
  EXPECT_LT(pos("U@30"), pos("delay@30"));
  EXPECT_EQ(seqs.RunningCount(), 0);
}

TEST_F(SeqTest, BadStartsAreRefusedWithAnError) {
  ErrorLog log;
  // Count would write through the null pointer in its first statement, so this relies on a Seq
  // running nothing until it is started.
  Seq<> s = Count(nullptr);
  Seq<> moved = std::move(s);
  SeqHandle h = seqs.Start(nullptr, std::move(s));  // empty now
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(log.Has("empty"));
  EXPECT_EQ(seqs.RunningCount(), 0);
}

TEST(SeqEngine, StartSeqWithoutTheServiceLogsAndDoesNothing) {
  ErrorLog log;
  Engine e{EngineOptions{}};
  int n = 0;
  // n stays 0: without the service the coroutine does not even run to its first wait.
  SeqHandle h = StartSeq(nullptr, Count(&n));
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(log.Has("no Sequences service"));
}

TEST(SeqEngine, ShutdownFreesSuspendedFrames) {
  auto destroyed = std::make_shared<int>(0);
  {
    Engine e{EngineOptions{}};
    e.AddService<Sequences>();
    Object* o = Object::Create("w");
    Worker* w = o->AddComponent<Worker>();
    StartSeq(w, Worker::Outer(w, destroyed));
    // 3 frames fall short of Inner's first 6-frame wait, so Outer and Inner are both suspended
    // when the engine goes.
    e.RunFrames(3);
  }
  EXPECT_EQ(*destroyed, 2);
}

}  // namespace
