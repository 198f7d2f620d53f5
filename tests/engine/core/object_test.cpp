/*
 * Runs a real engine one Step at a time and compares what its components did with an expected
 * list. Callbacks append strings to one shared log, so a single equality check covers which
 * callbacks ran, how often and in what order. Objects are created without naming an engine, yet
 * the fixture's engine drives them. Many tests clear the log after setup so that the expectation
 * holds just the frame or call under test; the later ones compare found pointers, event results
 * and services instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

using namespace eng;

namespace {

std::vector<std::string> g_log;

// Records every callback as "<name>.<callback>".
class Recorder : public Component {
 public:
  // Tells apart two recorders on one object, which share its name: tags "A" and "B" log "A.Update"
  // and "B.Update". Left empty, the object's name is used.
  std::string tag;
  explicit Recorder(std::string t = {}) : tag(std::move(t)) {}
  std::string Id() const { return tag.empty() ? name() : tag; }
  void Awake() override { g_log.push_back(Id() + ".Awake"); }
  void OnEnable() override { g_log.push_back(Id() + ".OnEnable"); }
  void Start() override { g_log.push_back(Id() + ".Start"); }
  void Update() override { g_log.push_back(Id() + ".Update"); }
  void LateUpdate() override { g_log.push_back(Id() + ".LateUpdate"); }
  void OnDisable() override { g_log.push_back(Id() + ".OnDisable"); }
  void OnDestroy() override { g_log.push_back(Id() + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { g_log.push_back(Id() + (p ? ".Pause" : ".Resume")); }
  void OnApplicationQuit() override { g_log.push_back(Id() + ".Quit"); }
};

using Log_ = std::vector<std::string>;

class CoreTest : public ::testing::Test {
 protected:
  // The log is global and outlives each fixture, so entries from an earlier test would otherwise
  // fail the next comparison. SetUp runs after the engine member is built, so anything logged by
  // then is dropped too.
  void SetUp() override { g_log.clear(); }
  Engine engine{EngineOptions{}};
};

}  // namespace

TEST_F(CoreTest, LifecycleOrderAcrossEnableDisableAndDestroy) {
  Object* o = Object::Create("a");
  o->AddComponent<Recorder>();
  // Awake and OnEnable run inside AddComponent, before any Step; Start waits for the first frame.
  EXPECT_EQ(g_log, (Log_{"a.Awake", "a.OnEnable"}));
  engine.Step();
  EXPECT_EQ(g_log, (Log_{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));

  g_log.clear();
  o->SetActive(false);
  engine.Step();  // inactive: no updates
  o->SetActive(true);
  engine.Step();
  // Start is absent because it runs once per component, not once per activation.
  EXPECT_EQ(g_log, (Log_{"a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate"}));

  g_log.clear();
  auto* r = o->GetComponent<Recorder>();
  r->SetEnabled(false);
  r->SetEnabled(true);
  // No Step lies between the calls and this check, so SetEnabled must deliver both callbacks at
  // once.
  EXPECT_EQ(g_log, (Log_{"a.OnDisable", "a.OnEnable"}));

  g_log.clear();
  Object::Destroy(o);
  EXPECT_TRUE(g_log.empty()) << "destruction waits for the end of the frame";
  engine.Step();
  EXPECT_EQ(g_log, (Log_{"a.OnDisable", "a.OnDestroy"})) << "nothing runs once marked for destruction";
}

TEST_F(CoreTest, InactiveObjectWakesOnlyWhenActivated) {
  Object* parent = Object::Create("p");
  parent->SetActive(false);
  Object* child = Object::Create("c", parent);
  auto* r = child->AddComponent<Recorder>();
  // Disabled before it was ever woken. The component has to remember this, so that activating the
  // parent later gives Awake without OnEnable.
  r->SetEnabled(false);
  engine.Step();
  EXPECT_TRUE(g_log.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  // activeSelf reports the object's own flag, which nobody cleared; activeInHierarchy also depends
  // on the parent.
  EXPECT_TRUE(child->activeSelf());

  parent->SetActive(true);
  EXPECT_EQ(g_log, (Log_{"c.Awake"})) << "a disabled component is woken but not enabled";
  r->SetEnabled(true);
  engine.Step();
  EXPECT_EQ(g_log, (Log_{"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

TEST_F(CoreTest, DestroyFreesChildrenFirstAndHandlesGoEmpty) {
  Object* p = Object::Create("p");
  p->AddComponent<Recorder>();
  Object* c = Object::Create("c", p);
  auto* cr = c->AddComponent<Recorder>();
  Object* gc = Object::Create("g", c);
  gc->AddComponent<Recorder>();
  // Handles notice when their target is freed. The raw pointers p, c and cr dangle after the Step
  // that follows Destroy, so from there on only the handles may be asked.
  Handle<Object> hp(p), hc(c);
  Handle<Recorder> hcr(cr);
  engine.Step();
  g_log.clear();

  Object::Destroy(p);
  EXPECT_TRUE(hp && hc && hcr) << "still alive until the end of the frame";
  EXPECT_TRUE(p->IsDestroying());
  engine.Step();
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hcr);
  std::vector<std::string> destroys;
  // Keeps the OnDestroy entries alone, so this test fixes the child-before-parent order of
  // destruction without also fixing where the OnDisable calls fall.
  for (auto& s : g_log)
    if (s.ends_with(".OnDestroy")) destroys.push_back(s);
  EXPECT_EQ(destroys, (Log_{"g.OnDestroy", "c.OnDestroy", "p.OnDestroy"}));
}

TEST_F(CoreTest, DestroyingOneComponentLeavesTheObject) {
  Object* o = Object::Create("o");
  auto* a = o->AddComponent<Recorder>("A");
  o->AddComponent<Recorder>("B");
  Handle<Recorder> ha(a);
  engine.Step();
  g_log.clear();
  Object::Destroy(a);
  // A was added first and would normally win the lookup. It is still in memory here, but being
  // marked is enough for GetComponent to pass over it.
  EXPECT_EQ(o->GetComponent<Recorder>()->tag, "B") << "a dying component is no longer found";
  engine.Step();
  EXPECT_FALSE(ha);
  EXPECT_EQ(o->components().size(), 1u);
  // B gets its whole frame before A is torn down at the end of it. A has no Update here because it
  // was marked before the Step.
  EXPECT_EQ(g_log, (Log_{"B.Update", "B.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
}

namespace {
class Thrower : public Component {
 public:
  int updates = 0;
  void Update() override {
    // Counted before the throw, so the number shows how often Update was entered even though it
    // never returns normally.
    ++updates;
    throw std::runtime_error("boom");
  }
};
class Spawner : public Component {
 public:
  void Update() override {
    // Without this guard each frame would create another object, and the second frame's log would
    // hold extra Awake and OnEnable entries.
    if (!spawned) {
      spawned = true;
      Object::Create("spawned")->AddComponent<Recorder>();
    }
  }
  bool spawned = false;
};
}  // namespace

TEST_F(CoreTest, ExceptionInOneComponentDoesNotStopOthers) {
  auto* t = Object::Create("t")->AddComponent<Thrower>();
  // Created after the thrower and so updated after it: an exception that escaped the pass would
  // cost this recorder its Update.
  Object::Create("r")->AddComponent<Recorder>();
  engine.Step();
  engine.Step();
  // Two calls in two frames: a component that throws is not switched off for it.
  EXPECT_EQ(t->updates, 2);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "r.Update"), 2);
}

TEST_F(CoreTest, ComponentAddedDuringUpdateStartsNextFrame) {
  Object::Create("s")->AddComponent<Spawner>();
  engine.Step();
  // Awake and OnEnable run at once, in the middle of the Update pass. Even LateUpdate of the same
  // frame is withheld, so the newcomer's first frame is a complete one.
  EXPECT_EQ(g_log, (Log_{"spawned.Awake", "spawned.OnEnable"}));
  engine.Step();
  EXPECT_EQ(g_log, (Log_{"spawned.Awake", "spawned.OnEnable", "spawned.Start", "spawned.Update", "spawned.LateUpdate"}));
}

namespace {
// Only Start and LateUpdate of its own: the engine skips its Update after the first frame.
class StartOnly : public Component {
 public:
  void Start() override { g_log.push_back(name() + ".Start"); }
  void LateUpdate() override { g_log.push_back(name() + ".LateUpdate"); }
};
// Update through an intermediate class that overrides it; the derived class adds nothing.
class Middle : public Component {
 protected:
  void Update() override { g_log.push_back(name() + ".Update"); }
};
// Has no Update of its own, so a check for an override must look past the concrete class to
// Middle, or this component would wrongly be skipped.
class Leaf : public Middle {};
// Enables another object's component from its Update (later in the same pass).
class Enabler : public Component {
 public:
  Component* target = nullptr;
  void Update() override {
    if (target && !target->enabled()) target->SetEnabled(true);
  }
};
}  // namespace

TEST_F(CoreTest, ComponentsWithoutUpdateStillStartAndOthersKeepTheirOrder) {
  Object* s = Object::Create("s");
  s->AddComponent<StartOnly>();
  Object::Create("l")->AddComponent<Leaf>();
  Object::Create("r")->AddComponent<Recorder>();
  engine.Step();
  engine.Step();
  // Each pass finishes before the next begins: the Starts, then the Updates, then the LateUpdates,
  // each in creation order s, l, r. The second frame repeats the last two passes without Start.
  EXPECT_EQ(g_log, (Log_{"r.Awake", "r.OnEnable", "s.Start", "r.Start", "l.Update", "r.Update", "s.LateUpdate",
                         "r.LateUpdate", "l.Update", "r.Update", "s.LateUpdate", "r.LateUpdate"}));

  // Deactivated and activated again, a skipped Update stays skipped; the rest resume in place.
  g_log.clear();
  s->SetActive(false);
  s->SetActive(true);
  engine.Step();
  EXPECT_EQ(g_log, (Log_{"l.Update", "r.Update", "s.LateUpdate", "r.LateUpdate"}));

  // Enabled again from an earlier component's Update: it updates in that same pass.
  auto* e = Object::Create("e")->AddComponent<Enabler>();
  auto* late = Object::Create("late")->AddComponent<Recorder>();
  // Gets late's Start out of the way, so that the log below shows only the effect of enabling it
  // again.
  engine.Step();
  g_log.clear();
  late->SetEnabled(false);
  e->target = late;
  engine.Step();
  // late.OnDisable comes from the SetEnabled call before the Step. The enabler was created before
  // late, so the pass has not reached late yet when it is enabled, and its Update still follows in
  // turn.
  EXPECT_EQ(g_log, (Log_{"late.OnDisable", "l.Update", "r.Update", "late.OnEnable", "late.Update", "s.LateUpdate",
                         "r.LateUpdate", "late.LateUpdate"}));
}

namespace {
// A rare kind with a bit of its own, and a subclass that inherits it.
class Rare : public Component {
 public:
  static constexpr uint32_t kKindBit = 1u << 30;
  uint32_t KindBits() const override { return kKindBit; }
};
class RareChild : public Rare {};
}  // namespace

TEST_F(CoreTest, KindBitsNeverHideAComponent) {
  Object* p = Object::Create("p");
  Object* o = Object::Create("o", p);
  o->AddComponent<Recorder>();
  // Asks for the kind before one exists, so a remembered miss would show up in the lookups after
  // the adds.
  EXPECT_EQ(o->GetComponent<Rare>(), nullptr);
  auto* a = o->AddComponent<RareChild>();
  auto* b = o->AddComponent<Rare>();
  // RareChild was added first, so it wins a lookup by its base type even though an exact Rare sits
  // beside it.
  EXPECT_EQ(o->GetComponent<Rare>(), a) << "a subclass carries its base's bit";
  EXPECT_EQ(o->GetComponent<RareChild>(), a);
  EXPECT_EQ(p->GetComponentInChildren<Rare>(), a);
  EXPECT_EQ(p->GetComponentsInChildren<Rare>().size(), 2u);
  Object::Destroy(a);
  engine.Step();
  // Both components report the same bit, so removing one must not make the object look as if it
  // had none of the kind.
  EXPECT_EQ(o->GetComponent<Rare>(), b) << "the other one of the kind is still found";
  EXPECT_EQ(o->GetComponent<RareChild>(), nullptr);
  Object::Destroy(b);
  engine.Step();
  EXPECT_EQ(o->GetComponent<Rare>(), nullptr);
  EXPECT_NE(o->GetComponent<Recorder>(), nullptr);
  auto* again = o->AddComponent<Rare>();
  EXPECT_EQ(o->GetComponent<Rare>(), again) << "added again after the last one went";
}

TEST_F(CoreTest, PauseAndQuitNotices) {
  Object::Create("a")->AddComponent<Recorder>();
  Object* off = Object::Create("off");
  off->AddComponent<Recorder>();
  off->SetActive(false);
  // Drops the Awake, OnEnable and OnDisable entries of the setup, leaving only the notices.
  g_log.clear();
  engine.NotifyPause(true);
  engine.NotifyPause(false);
  engine.NotifyQuit();
  engine.NotifyQuit();
  // The inactive object hears nothing, and the second NotifyQuit adds no second Quit entry.
  EXPECT_EQ(g_log, (Log_{"a.Pause", "a.Resume", "a.Quit"}));
  EXPECT_TRUE(engine.isQuitting());
}

TEST_F(CoreTest, HierarchyFindAndReparent) {
  Object* root = Object::Create("Root");
  Object* image = Object::Create("Image", root);
  Object* bg = Object::Create("NumberBG", image);
  // Find follows a slash-separated path from the object's children, while FindDeep below reaches a
  // grandchild by its bare name.
  EXPECT_EQ(root->Find("Image/NumberBG"), bg);
  EXPECT_EQ(root->Find("Image"), image);
  EXPECT_EQ(root->Find("Image/Missing"), nullptr);
  EXPECT_EQ(root->FindDeep("NumberBG"), bg);

  root->localPosition = {10, 0, 0};
  root->localScale = {2, 2, 1};
  image->localPosition = {1, 1, 0};
  Vec3 world = image->position();
  // The parent's scale applies to the child's offset before the parent's position is added: x is
  // 10 + 2 * 1 = 12, y is 0 + 2 * 1 = 2.
  EXPECT_FLOAT_EQ(world.x, 12);
  EXPECT_FLOAT_EQ(world.y, 2);

  Object* other = Object::Create("Other");
  other->localPosition = {-5, 3, 0};
  other->localRotation = 90;
  // With true the world position is kept and the local one is worked out anew under a moved and
  // rotated parent. The rotation brings rounding, hence the tolerance in the checks below.
  image->SetParent(other, true);
  Vec3 kept = image->position();
  EXPECT_NEAR(kept.x, 12, 1e-4);
  EXPECT_NEAR(kept.y, 2, 1e-4);
  EXPECT_EQ(bg->parent(), image);
  EXPECT_EQ(root->childCount(), 0);

  Vec3 localBefore = image->localPosition;
  image->SetParent(root, false);
  EXPECT_EQ(image->localPosition, localBefore) << "local values kept as they are";
  EXPECT_NEAR(image->position().x, root->TransformPoint(image->localPosition).x, 1e-4);

  // NumberBG is a child of Image, so accepting this would leave both cut off from the root in a
  // loop.
  image->SetParent(bg);  // a cycle is refused
  EXPECT_EQ(image->parent(), root);
}

TEST_F(CoreTest, ComponentSearches) {
  Object* root = Object::Create("root");
  Object* a = Object::Create("a", root);
  Object* b = Object::Create("b", a);
  auto* rb = b->AddComponent<Recorder>("deep");
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rb);
  // The search upwards starts at the component's own object, not at its parent.
  EXPECT_EQ(rb->GetComponentInParent<Recorder>(), rb);
  a->SetActive(false);
  // b is active itself, but its inactive parent hides it from searches that do not ask for
  // inactive objects.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), rb);
  EXPECT_EQ(Object::FindObjectOfType<Recorder>(), nullptr);
  a->SetActive(true);
  EXPECT_EQ(Object::FindObjectOfType<Recorder>(), rb);
}

TEST_F(CoreTest, EventSkipsDestroyedOwnersAndDefersChanges) {
  Event<int> ev;
  Object* owner = Object::Create("owner");
  std::vector<std::string> got;
  // Declared ahead of the handlers because the second one captures it by reference, and its value
  // is known only once the third has been added.
  int idB = 0;
  ev.Add(owner, [&](int v) { got.push_back("owned" + std::to_string(v)); });
  ev.Add([&](int v) {
    got.push_back("a" + std::to_string(v));
    ev.Remove(idB);  // removal is immediate, so b must not run
    ev.Add([&](int w) { got.push_back("late" + std::to_string(w)); });
  });
  idB = ev.Add([&](int v) { got.push_back("b" + std::to_string(v)); });
  ev.Invoke(1);
  EXPECT_EQ(got, (std::vector<std::string>{"owned1", "a1"}));
  got.clear();
  Object::Destroy(owner);
  engine.Step();
  ev.Invoke(2);
  // The owned handler went with its owner. This call adds another late handler, but additions wait
  // for the next Invoke, so only the one added during Invoke(1) runs.
  EXPECT_EQ(got, (std::vector<std::string>{"a2", "late2"}));
}

namespace {
// A component that is not the first base of its class, with an interface beside it: a cast
// to either has to move the pointer, and a remembered cast must move it the same way.
struct Payload {
  int data[3] = {1, 2, 3};
};
class Tagged {
 public:
  virtual ~Tagged() = default;
  virtual std::string tag() const = 0;
};
class Multi : public Payload, public Component, public Tagged {
 public:
  explicit Multi(std::string t) : t_(std::move(t)) {}
  std::string tag() const override { return t_; }

 private:
  std::string t_;
};
// Offers the same interface beside a different set of bases, so a pointer adjustment learnt from
// Multi must not be reused for this class.
class OtherTagged : public Component, public Tagged {
 public:
  std::string tag() const override { return "other"; }
};
}  // namespace

TEST_F(CoreTest, SearchesFindTheRightComponentEveryTime) {
  Object* root = Object::Create("root");
  Object* a = Object::Create("a", root);
  Object* b = Object::Create("b", root);
  Object* c = Object::Create("c", root);
  a->AddComponent<Recorder>();
  auto* ma = a->AddComponent<Multi>("a");
  auto* mb = b->AddComponent<Multi>("b");
  auto* oc = c->AddComponent<OtherTagged>();
  for (int round = 0; round < 3; ++round) {  // the later rounds answer from what the first learnt
    SCOPED_TRACE(round);
    ASSERT_NE(a->GetComponent<Tagged>(), nullptr);
    EXPECT_EQ(a->GetComponent<Tagged>()->tag(), "a");
    EXPECT_EQ(b->GetComponent<Tagged>()->tag(), "b");
    EXPECT_EQ(c->GetComponent<Tagged>()->tag(), "other");
    EXPECT_EQ(a->GetComponent<Multi>(), ma);
    EXPECT_EQ(b->GetComponent<Multi>(), mb);
    EXPECT_EQ(c->GetComponent<Multi>(), nullptr);
    // Reads through the Payload base, so a badly adjusted Multi pointer would be unlikely to give
    // 3.
    EXPECT_EQ(a->GetComponent<Multi>()->data[2], 3);
    EXPECT_EQ(c->GetComponent<OtherTagged>(), oc);
    EXPECT_EQ(b->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentsInChildren<Tagged>().size(), 3u);
  }
  // The first enabled one in tree order, past a disabled one and a destroyed one.
  EXPECT_EQ(Object::FindObjectOfType<Tagged>(), static_cast<Tagged*>(ma));
  ma->SetEnabled(false);
  EXPECT_EQ(Object::FindObjectOfType<Tagged>(), static_cast<Tagged*>(mb));
  EXPECT_EQ(Object::FindObjectOfType<Tagged>(true), static_cast<Tagged*>(ma)) << "disabled ones count with includeInactive";
  Object::Destroy(mb);
  EXPECT_EQ(Object::FindObjectOfType<Tagged>(), static_cast<Tagged*>(oc)) << "one being destroyed is passed over";
  // No Step has run since Destroy, so mb is still only marked. With ma disabled, mb marked and oc
  // inactive, no candidate remains.
  b->SetActive(false);
  c->SetActive(false);
  EXPECT_EQ(Object::FindObjectOfType<Tagged>(), nullptr);
  EXPECT_EQ(Object::FindObjectOfType<OtherTagged>(true), oc);
}

namespace {
// Logs its Update; from its own Update it can enable or disable others further on.
class Numbered : public Component {
 public:
  explicit Numbered(int n) : n_(n) {}
  std::vector<Component*> enable, disable;
  void Update() override {
    g_log.push_back(std::to_string(n_));
    for (Component* c : enable) c->SetEnabled(true);
    for (Component* c : disable) c->SetEnabled(false);
  }

 private:
  int n_;
};
}  // namespace

TEST_F(CoreTest, FramePassesKeepOrderAcrossManyComponents) {
  // Enough components to fill several words of the engine's bookkeeping.
  std::vector<Numbered*> all;
  // The number is also the place in creation order, so an ordered pass logs 0, 1, 2 and so on.
  for (int i = 0; i < 150; ++i) all.push_back(Object::Create("n" + std::to_string(i))->AddComponent<Numbered>(i));
  engine.Step();
  all[129]->SetEnabled(false);
  all[3]->disable = {all[70], all[2]};  // 2 has run already this frame
  all[3]->enable = {all[129]};
  all[64]->disable = {all[65]};         // the very next one
  g_log.clear();
  engine.Step();
  Log_ want;
  // 2 stays in the list because it ran before 3 disabled it, and 129 because 3 enabled it before
  // its turn. 65 and 70 are disabled ahead of their turns.
  for (int i = 0; i < 150; ++i)
    if (i != 70 && i != 65) want.push_back(std::to_string(i));
  EXPECT_EQ(g_log, want);
  g_log.clear();
  all[3]->disable.clear();
  all[3]->enable.clear();
  all[64]->disable.clear();
  engine.Step();
  // 150 - 3 = 147; 129 stays enabled.
  EXPECT_EQ(g_log.size(), 147u) << "2, 65 and 70 stay disabled";
}

namespace {
struct Backend {
  virtual ~Backend() = default;
};
struct SoftBackend : Backend {};
struct Counter {
  int n = 0;
};
}  // namespace

// Uses no fixture, because one engine must be gone before the next is built.
TEST(EngineServices, FoundByTypeAndNeverFromAnEarlierEngine) {
  {
    Engine e{EngineOptions{}};
    EXPECT_EQ(e.Service<Counter>(), nullptr);
    Counter& c = e.AddService<Counter>();
    EXPECT_EQ(e.Service<Counter>(), &c) << "added after a miss was answered";
    EXPECT_EQ(e.Service<Counter>(), &c);
    SoftBackend& s = e.AddService<SoftBackend>();
    // A service is found under the exact type it was added as; a base class finds it only after
    // AliasService, which registers the same object and makes no second one.
    EXPECT_EQ(e.Service<Backend>(), nullptr);
    e.AliasService<Backend>(s);
    EXPECT_EQ(e.Service<Backend>(), &s);
  }
  Engine next{EngineOptions{}};
  EXPECT_EQ(next.Service<Counter>(), nullptr) << "the last engine's service went with it";
  EXPECT_EQ(next.Service<Backend>(), nullptr);
}
