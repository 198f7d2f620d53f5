/*
 * Tests a state machine whose states share one context object. The sample states write their
 * entries and exits into that context, so a test can compare the exact order of calls with an
 * expected trace. Refused changes are counted through a log listener, as the machine reports them
 * as errors and stays in its current state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fsm/state_machine.h"

namespace {
using namespace eng;
using namespace eng::fsm;

// The context the states write to; the test owns it and declares it before the machine, so it
// outlives the machine that points to it.
struct Stage {
  std::vector<std::string> trace;
  float updated = 0;
  bool inputOn = false;
};

// Logs its steps into the context, as the stage's states switch its input on and off.
template <bool Input>
struct Logged : State<Stage> {
  void Enter() override {
    context().trace.push_back("enter " + name());
    context().inputOn = Input;
  }
  void Exit() override { context().trace.push_back("exit " + name()); }
  void Update(float dt) override { context().updated += dt; }
};
struct Normal : Logged<true> {};
struct Hide : Logged<false> {};
struct Hatching : Logged<false> {
  // Steps straight on to Normal from inside Enter.
  void Enter() override {
    Logged::Enter();
    // The change waits until this Enter has returned, so the line after it still runs as part of
    // Hatching and Normal is entered later.
    machine()->ChangeState<Normal>();
    context().trace.push_back("after asking");
  }
};

// Collects error messages while it lives. The list is declared before id, so it exists by the time
// the listener is added; the listener holds this, so the object must stay where it was made.
struct ErrorLog {
  std::vector<std::string> errors;
  int id = Log::AddListener([this](LogLevel l, const std::string& m) {
    if (l == LogLevel::Error) errors.push_back(m);
  });
  ~ErrorLog() { Log::RemoveListener(id); }
};

TEST(StateMachine, ChangesExitTheOldStateAndEnterTheNew) {
  Stage stage;
  StateMachine<Stage> m(&stage);
  Normal* normal = m.AddState<Normal>();
  Hide* hide = m.AddState<Hide>();
  std::vector<std::string> changes;
  m.onStateChanged.Add([&](State<Stage>* from, State<Stage>* to) {
    // The first change has no old state, so from is null there.
    changes.push_back((from ? from->name() : "None") + ">" + to->name());
  });
  EXPECT_EQ(m.CurrentState(), nullptr);
  m.Update(1);  // no state: nothing to update
  EXPECT_TRUE(m.ChangeState(normal));
  EXPECT_TRUE(stage.inputOn);
  m.Update(0.5f);
  EXPECT_EQ(m.ChangeState<Hide>(), hide);
  EXPECT_TRUE(m.ChangeState(hide));  // already there: nothing happens
  m.Update(0.25f);
  EXPECT_EQ(stage.trace, (std::vector<std::string>{"enter Normal", "exit Normal", "enter Hide"}));
  EXPECT_EQ(changes, (std::vector<std::string>{"None>Normal", "Normal>Hide"}));
  EXPECT_EQ(m.CurrentState(), hide);
  EXPECT_EQ(m.PreviousState(), normal);
  EXPECT_FALSE(stage.inputOn);
  // 0.5 went to Normal and 0.25 to Hide; the update of 1 before any state reached nobody. Time in
  // the state restarts at each change, hence 0.25 below.
  EXPECT_FLOAT_EQ(stage.updated, 0.75f);
  EXPECT_FLOAT_EQ(m.elapsedTimeInState(), 0.25f);
  EXPECT_TRUE(m.IsIn<Hide>());
}

TEST(StateMachine, ATransitionTableRefusesUnlistedChanges) {
  ErrorLog log;
  Stage stage;
  StateMachine<Stage> m(&stage);
  m.AddState<Normal>();
  m.AddState<Hide>();
  m.AddState<Hatching>();
  // Adding a transition puts the table in force; without one, as in the test above, changes
  // between added states are free. The extra parentheses keep the macro from splitting at the
  // template's comma.
  EXPECT_TRUE((m.AddTransition<Hide, Normal>()));
  EXPECT_TRUE((m.AddTransition<Normal, Hide>()));
  EXPECT_TRUE(m.ChangeState<Hide>());  // the first change is always allowed
  EXPECT_EQ(m.ChangeState<Hatching>(), nullptr);
  EXPECT_TRUE(m.IsIn<Hide>());
  EXPECT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("from Hide to Hatching"), std::string::npos);
  EXPECT_TRUE(m.ChangeState<Normal>());
  EXPECT_TRUE(m.ChangeState<Hide>());

  // States that were never added are refused too.
  Normal stray;
  // Normal is an added type, but this object is not the machine's own, so the pointer itself is
  // what gets checked.
  EXPECT_FALSE(m.ChangeState(&stray));
  EXPECT_FALSE(m.ChangeState(nullptr));
  struct Unknown : State<Stage> {};
  EXPECT_FALSE((m.AddTransition<Hide, Unknown>()));
  EXPECT_EQ(m.ChangeState<Unknown>(), nullptr);
  // One error from the refused Hatching and four from the calls just above.
  EXPECT_EQ(log.errors.size(), 5u);
  EXPECT_TRUE(m.IsIn<Hide>());
}

TEST(StateMachine, AChangeAskedForDuringEnterFollowsIt) {
  Stage stage;
  StateMachine<Stage> m(&stage);
  m.AddState<Normal>();
  m.AddState<Hatching>();
  m.ChangeState<Hatching>();
  EXPECT_EQ(stage.trace,
            (std::vector<std::string>{"enter Hatching", "after asking", "exit Hatching", "enter Normal"}));
  EXPECT_TRUE(m.IsIn<Normal>());
  EXPECT_TRUE(m.PreviousState() == m.GetState<Hatching>());
}

}  // namespace
