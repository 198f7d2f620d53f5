#pragma once
// A small finite-state machine. States are objects owned by the machine and share one
// context (the thing whose behaviour they make up).
//
//   struct Hide : eng::fsm::State<CatStage> { void Enter() override { context().input->Deactivate(); } };
//   machine.AddState<Hide>(); machine.AddState<Normal>();
//   machine.AddTransition<Hide, Normal>(); machine.AddTransition<Normal, Hide>();
//   machine.ChangeState<Normal>();
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/log.h"

namespace eng::fsm {

template <class Context> class StateMachine;

// The readable name of a type, without its namespaces ("eng::fsm::Foo" gives "Foo").
inline std::string ShortTypeName(const std::type_info& t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string n = status == 0 && d ? d : t.name();
  std::free(d);
  if (auto lt = n.find('<'); lt != std::string::npos) {
    auto colon = n.rfind("::", lt);
    return colon == std::string::npos ? n : n.substr(colon + 2);
  }
  auto colon = n.rfind("::");
  return colon == std::string::npos ? n : n.substr(colon + 2);
}

template <class Context>
class State {
 public:
  virtual ~State() = default;
  virtual void Enter() {}
  virtual void Update(float dt) {}
  virtual void Exit() {}
  // Once, when the state is added to a machine (context() is set by then).
  virtual void OnInitialized() {}
  // Used in logs; the class name unless a state says otherwise.
  virtual std::string name() const { return ShortTypeName(typeid(*this)); }

  Context& context() const { return *context_; }
  StateMachine<Context>* machine() const { return machine_; }

 private:
  friend class StateMachine<Context>;
  Context* context_ = nullptr;
  StateMachine<Context>* machine_ = nullptr;
};

template <class Context>
class StateMachine {
 public:
  using StateT = State<Context>;

  explicit StateMachine(Context* context = nullptr) : context_(context) {}
  StateMachine(const StateMachine&) = delete;
  StateMachine& operator=(const StateMachine&) = delete;

  Context* context() const { return context_; }
  void SetContext(Context* c) {
    context_ = c;
    for (auto& s : states_) s->context_ = c;
  }

  // Takes ownership; returns the state (null for a null state).
  StateT* AddState(std::unique_ptr<StateT> s) {
    if (!s) {
      Log::Error("StateMachine: tried to add a null state");
      return nullptr;
    }
    StateT* raw = s.get();
    raw->context_ = context_;
    raw->machine_ = this;
    states_.push_back(std::move(s));
    raw->OnInitialized();
    return raw;
  }
  template <class S, class... Args> S* AddState(Args&&... args) {
    return static_cast<S*>(AddState(std::make_unique<S>(std::forward<Args>(args)...)));
  }
  // The first added state of type S (or derived from it).
  template <class S> S* GetState() const {
    for (auto& s : states_)
      if (auto* t = dynamic_cast<S*>(s.get())) return t;
    return nullptr;
  }
  bool Contains(const StateT* s) const {
    for (auto& p : states_)
      if (p.get() == s) return true;
    return false;
  }

  // Allowed transitions. Once one is added, only listed changes are made; the first change
  // (from no state) is always allowed.
  bool AddTransition(StateT* from, StateT* to) {
    if (!Contains(from) || !Contains(to)) {
      Log::Error("StateMachine: a transition needs two states that were added first");
      return false;
    }
    transitions_.insert({from, to});
    return true;
  }
  template <class From, class To> bool AddTransition() {
    return AddTransition(GetState<From>(), GetState<To>());
  }
  bool HasTransitionTable() const { return !transitions_.empty(); }
  bool CanChange(const StateT* from, const StateT* to) const {
    return !from || transitions_.empty() || transitions_.count({from, to}) > 0;
  }

  // Exits the current state and enters `next`. Refused (logged, false) for a state that was
  // not added or a change the table does not allow. A change asked for while another is
  // under way (from Enter or Exit) is made right after it.
  bool ChangeState(StateT* next) {
    if (!next || !Contains(next)) {
      Log::Error("StateMachine: cannot change to a state that was not added");
      return false;
    }
    if (changing_) {
      queued_ = next;
      return true;
    }
    if (next == current_) return true;
    if (!CanChange(current_, next)) {
      Log::Error("StateMachine: the change from " + current_->name() + " to " + next->name() +
                 " is not an allowed transition");
      return false;
    }
    changing_ = true;
    while (next) {
      StateT* prev = current_;
      if (prev) prev->Exit();
      previous_ = prev;
      current_ = next;
      elapsed_ = 0;
      next->Enter();
      onStateChanged.Invoke(prev, next);
      next = std::exchange(queued_, nullptr);
      if (next == current_) next = nullptr;
      if (next && !CanChange(current_, next)) {
        Log::Error("StateMachine: the change from " + current_->name() + " to " + next->name() +
                   " is not an allowed transition");
        next = nullptr;
      }
    }
    changing_ = false;
    return true;
  }
  template <class S> S* ChangeState() {
    S* s = GetState<S>();
    if (!s) {
      Log::Error("StateMachine: no state " + ShortTypeName(typeid(S)) + " was added");
      return nullptr;
    }
    return ChangeState(s) ? s : nullptr;
  }

  StateT* CurrentState() const { return current_; }
  StateT* PreviousState() const { return previous_; }
  template <class S> bool IsIn() const { return dynamic_cast<S*>(current_) != nullptr; }
  // Seconds spent in the current state, as counted by Update.
  float elapsedTimeInState() const { return elapsed_; }

  void Update(float dt) {
    elapsed_ += dt;
    if (current_) current_->Update(dt);
  }

  // (previous, current) after each change.
  Event<StateT*, StateT*> onStateChanged;

 private:
  Context* context_;
  std::vector<std::unique_ptr<StateT>> states_;
  std::set<std::pair<const StateT*, const StateT*>> transitions_;
  StateT* current_ = nullptr;
  StateT* previous_ = nullptr;
  StateT* queued_ = nullptr;
  float elapsed_ = 0;
  bool changing_ = false;
};

}  // namespace eng::fsm
