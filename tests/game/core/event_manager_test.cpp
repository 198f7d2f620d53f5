/*
 * Pins down the delivery rules of the static event bus and of EventSubscriptions, the helper that
 * ties a component's handlers to its lifetime. A listener is registered under an event with a
 * receiver and a handler, and Emit calls the listeners directly, in the order they were added,
 * before it returns. The bus is shared by the whole process, so the fixture resets it around each
 * test. Most tests append to one log and compare the exact order, and the last ones run a real
 * engine to enable, disable and destroy the receiver.
 */
#include "game/board/board_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace tf {
namespace {

class EventBusTest : public ::testing::Test {
 protected:
  void SetUp() override { EventManager::Reset(); }
  void TearDown() override { EventManager::Reset(); }
  std::vector<std::string> log;
};

// On creates the bus and the entry for an event, while Off and Emit leave both alone. Removing a
// handler key that was never added must not disturb the one registered under the same receiver.
TEST_F(EventBusTest, OffAndEmitNeverCreateTheBusOrAnEvent) {
  eng::Lifetime r;
  EventManager::Off(events::kLevelClear, &r, "h");
  EventManager::Emit(events::kLevelClear);
  EXPECT_FALSE(EventManager::Exists());

  EventManager::On(events::kOneStep, &r, "h", [&](EventParam) { log.push_back("step"); });
  EventManager::Emit(events::kLevelClear);
  EventManager::Off(events::kLevelClear, &r, "h");
  EventManager::Off(events::kOneStep, &r, "never-added");
  EXPECT_FALSE(EventManager::HasEvent(events::kLevelClear));
  EventManager::Emit(events::kOneStep);
  EXPECT_EQ(log, std::vector<std::string>{"step"});
}

// An event emitted from inside a handler is delivered in full before that handler goes on, and
// only then does the outer event reach its next listener. Handlers must therefore expect other
// events to run in the middle of their own work.
TEST_F(EventBusTest, NestedEmissionCompletesBeforeTheNextListener) {
  eng::Lifetime goals, interfaceManager, board;
  EventManager::On(events::kLevelClear, &goals, "a", [&](EventParam) {
    log.push_back("first");
    EventManager::Emit(events::kCollectStar);
    log.push_back("first-end");
  });
  EventManager::On(events::kLevelClear, &interfaceManager, "b", [&](EventParam) { log.push_back("second"); });
  EventManager::On(events::kCollectStar, &board, "c", [&](EventParam) { log.push_back("nested"); });
  EventManager::Emit(events::kLevelClear);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "nested", "first-end", "second"}));
}

// An emission works on the listeners present when it starts. In the first one b still runs
// although a has just removed it, and c waits for the second.
TEST_F(EventBusTest, ChangesDuringDeliveryCountFromTheNextEmission) {
  eng::Lifetime a, b, c;
  EventManager::On(events::kOneStep, &a, "h", [&](EventParam) {
    log.push_back("a");
    EventManager::Off(events::kOneStep, &b, "h");
    EventManager::On(events::kOneStep, &c, "h", [&](EventParam) { log.push_back("c"); });
  });
  EventManager::On(events::kOneStep, &b, "h", [&](EventParam) { log.push_back("b"); });
  EventManager::Emit(events::kOneStep);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  log.clear();
  EventManager::Emit(events::kOneStep);
  // a subscribes c again: the second c only runs from the third emission
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
}

TEST_F(EventBusTest, ListenersAreReceiverAndHandlerPairs) {
  // Two receivers of one type show that the object counts as well as the method: removing OnStep
  // for r1 leaves r1's OnOther and r2's OnStep in place.
  struct Receiver : eng::Lifetime {
    std::vector<std::string>* log;
    void OnStep(EventParam) { log->push_back("step"); }
    void OnOther(EventParam) { log->push_back("other"); }
  } r1, r2;
  r1.log = r2.log = &log;
  EventManager::On(events::kOneStep, &r1, &Receiver::OnStep);
  EventManager::On(events::kOneStep, &r1, &Receiver::OnStep);  // twice: runs twice
  EventManager::On(events::kOneStep, &r1, &Receiver::OnOther);
  EventManager::On(events::kOneStep, &r2, &Receiver::OnStep);
  EventManager::Off(events::kOneStep, &r1, &Receiver::OnStep);  // both registrations of this pair
  EventManager::Emit(events::kOneStep);
  EXPECT_EQ(log, (std::vector<std::string>{"other", "step"}));
}

TEST_F(EventBusTest, ArgumentIsReadAsItsOwnTypeOnly) {
  eng::Lifetime r;
  IntParamWrap combo{3};
  int seen = -1;
  bool wrongTypeIsNull = false;
  EventManager::On(events::kMakeCombo, &r, "h", [&](EventParam p) {
    // As returns null for another type or when the event carries no argument. The three values
    // tell the cases apart: -1 means the handler never ran, -2 that there was no argument, and 3
    // is the value sent.
    seen = p.As<IntParamWrap>() ? p.As<IntParamWrap>()->value : -2;
    wrongTypeIsNull = p.As<FailedWrap>() == nullptr;
  });
  EventManager::Emit(events::kMakeCombo, &combo);
  EXPECT_EQ(seen, 3);
  EXPECT_TRUE(wrongTypeIsNull);
  EventManager::Emit(events::kMakeCombo);
  EXPECT_EQ(seen, -2);

  CollectItemWrap w = CollectItemWrap::Balloons({nullptr, nullptr});
  // The text is spelled with one o, and code that compares collectType has to match it exactly.
  EXPECT_EQ(w.collectType, "ballon");
  ASSERT_TRUE(w.balloons.has_value());
  EXPECT_EQ(w.balloons->size(), 2u);
  EXPECT_FALSE(w.bubbles || w.appleTrees || w.chests || w.toys);
}

// A component that follows its enabled state, as the game's listeners do.
class Listener : public eng::Component {
 public:
  // Each counter belongs to a handler, not to an event, so a test can hook OnClear to another
  // event and tell the two subscriptions apart.
  int received = 0, cleared = 0;
  void OnStep(EventParam) { ++received; }
  void OnClear(EventParam) { ++cleared; }

 protected:
  void OnEnable() override {
    // Subscribing here and unsubscribing in OnDisable keeps the handlers on the bus exactly while
    // the component is enabled, and destroying an enabled component removes them too.
    bus_.Subscribe(this, {{events::kOneStep, &Listener::OnStep}, {events::kLevelClear, &Listener::OnClear}});
  }
  void OnDisable() override { bus_.Unsubscribe(); }

 private:
  EventSubscriptions bus_;
};

TEST_F(EventBusTest, SubscriptionsFollowTheComponentsEnableDisableAndDestroy) {
  eng::Engine engine({});
  eng::Object* o = eng::Object::Create("listener");
  auto* l = o->AddComponent<Listener>();
  engine.Step();
  EXPECT_EQ(EventManager::ListenerCount(events::kOneStep), 1);
  EXPECT_EQ(EventManager::ListenerCount(events::kLevelClear), 1);

  // Disabled: neither handler runs and both have left the bus.
  o->SetActive(false);
  EventManager::Emit(events::kOneStep);
  EventManager::Emit(events::kLevelClear);
  EXPECT_EQ(l->received + l->cleared, 0);
  EXPECT_EQ(EventManager::ListenerCount(events::kOneStep), 0);

  // A second subscribe while subscribed adds nothing.
  o->SetActive(true);
  EventSubscriptions extra;
  // Hooks OnClear to kOneStep, so one step raises received through the component's own
  // subscription and cleared through this one. A second registration would have made cleared 2.
  extra.Subscribe(l, {{events::kOneStep, &Listener::OnClear}});
  extra.Subscribe(l, {{events::kOneStep, &Listener::OnClear}});
  EXPECT_TRUE(extra.subscribed());
  EventManager::Emit(events::kOneStep);
  EXPECT_EQ(l->received, 1);
  EXPECT_EQ(l->cleared, 1);
  // Removes only what this object registered; the component's own handler stays and received goes
  // on to 2.
  extra.Unsubscribe();
  EventManager::Emit(events::kOneStep);
  EXPECT_EQ(l->received, 2);
  EXPECT_EQ(l->cleared, 1);

  // Destroyed: the handlers leave with it instead of waiting to be found dead.
  eng::Object::Destroy(o);
  // Destruction is completed by the step, so the listener counts are read after it. From here on l
  // must not be used.
  engine.Step();
  EXPECT_EQ(EventManager::ListenerCount(events::kOneStep), 0);
  EXPECT_EQ(EventManager::ListenerCount(events::kLevelClear), 0);
  // Nothing is left to check but that emitting to an event without listeners does no harm.
  EventManager::Emit(events::kOneStep);
}

TEST_F(EventBusTest, ComponentReceivesOnceAfterReEnableAndNeverAfterDestroy) {
  eng::Engine engine({});
  eng::Object* o = eng::Object::Create("listener");
  auto* l = o->AddComponent<Listener>();
  engine.Step();
  o->SetActive(false);
  o->SetActive(true);
  EventManager::Emit(events::kOneStep);
  EXPECT_EQ(l->received, 1);

  // A receiver destroyed without unsubscribing is skipped, not called through a dangling pointer.
  eng::Handle<Listener> h(l);
  // Has no OnDisable that unsubscribes, so its handler stays registered after it dies. The counter
  // lives in the test, outside the component, and can still be read then.
  struct Forgetful : eng::Component {
    int* count;
  };
  auto* f = o->AddComponent<Forgetful>();
  int forgetfulCalls = 0;
  f->count = &forgetfulCalls;
  EventManager::On(events::kOneStep, f, "leak", [f](EventParam) { ++*f->count; });
  // Destroys only this component. Its object and the Listener on it live on, and the dead entry
  // must not keep the event from reaching that listener.
  eng::Object::Destroy(f);
  engine.Step();
  EventManager::Emit(events::kOneStep);
  EXPECT_EQ(forgetfulCalls, 0);
  ASSERT_TRUE(h);
  EXPECT_EQ(l->received, 2);
}

}  // namespace
}  // namespace tf
