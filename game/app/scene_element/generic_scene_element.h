/*
 * Builds a scene element out of models, views and controllers that find each other by exact type.
 * GenericSceneElement::Init creates the state model, the state machine and three part containers,
 * then calls OnInit, where the concrete element can add its parts and states. Adding a part runs
 * its Init with the element and the container, but activating it is left to the caller. Setting a
 * value on the state model calls back into the element, which switches the machine to the state
 * bound to that value; the public change event follows.
 */
#pragma once
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/engine.h"
#include "engine/fsm/state_machine.h"
#include "game/core/ldebug.h"
#include "game/app/scene_element/scene_element.h"

namespace tf {

class IElementComponents;

// Every part of an element: models, components, behaviours, views.
class IElementComponent {
 public:
  virtual ~IElementComponent() = default;
  virtual bool IsInited() const = 0;
  virtual void Init(SceneElement* context, IElementComponents* container) = 0;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
};

class IElementComponents {
 public:
  virtual ~IElementComponents() = default;
  virtual void Add(IElementComponent* part) = 0;
  virtual void Remove(IElementComponent* part) = 0;
  virtual IElementComponent* GetByType(std::type_index type) const = 0;
  // The key is typeid(R), so asking for a base class or interface of a stored part gives null.
  template <class R> R* Get() const { return dynamic_cast<R*>(GetByType(typeid(R))); }
};

// One part per exact type; the container owns plain parts (models, components) and only
// points at parts that are scene components (behaviours, views), which their objects own.
template <class T>
class ElementComponents : public IElementComponents {
 public:
  explicit ElementComponents(T* context) : _context(context) {}

  void Add(IElementComponent* part) override {
    if (!part) {
      LDebug::LogError("SceneElement", "Tried to add a null view for Element type [" + SimpleTypeName<T>() + "].");
      return;
    }
    // Init runs before the part is listed: it can Get parts added to this container earlier, but
    // not itself. A part's Get searches this container alone, so a controller reaches a model
    // through Context().
    part->Init(_context, this);
    std::type_index type = typeid(*part);
    // Frees an owned part of the same class that this one replaces; its plain pointer is
    // overwritten next.
    owned_.erase(type);
    _components[type] = part;
  }
  // Takes ownership of a plain part.
  template <class P> P* Add(std::unique_ptr<P> part) {
    P* raw = part.get();
    Add(static_cast<IElementComponent*>(raw));
    // Ownership is stored after the other Add has run, because its owned_.erase would otherwise
    // destroy the new part. A null part is logged there and comes back as null.
    if (raw) owned_[typeid(*raw)] = std::move(part);
    return raw;
  }
  void Remove(IElementComponent* part) override {
    if (!part) {
      LDebug::LogError("SceneElement", "Tried to remove a null component.");
      return;
    }
    // The key is read before the erases, since erasing from owned_ can destroy the part.
    std::type_index type = typeid(*part);
    _components.erase(type);
    owned_.erase(type);
  }
  IElementComponent* GetByType(std::type_index type) const override {
    auto it = _components.find(type);
    return it == _components.end() ? nullptr : it->second;
  }
  template <class R> bool Contains() const { return _components.count(typeid(R)) > 0; }
  // Returns a copy in std::type_index order, not in the order of adding. A pointer in it dangles
  // once its owned part is removed.
  std::vector<IElementComponent*> Components() const {
    std::vector<IElementComponent*> out;
    for (auto& [t, p] : _components) out.push_back(p);
    return out;
  }

 private:
  T* _context;
  std::map<std::type_index, IElementComponent*> _components;
  // A part listed in _components but absent here belongs to someone else and must outlive its
  // listing.
  std::map<std::type_index, std::unique_ptr<IElementComponent>> owned_;
};

// Data of an element; keeps no context.
class ElementModel : public IElementComponent {
 public:
  bool IsInited() const override { return inited_; }
  void Init(SceneElement*, IElementComponents* container) override {
    container_ = container;
    inited_ = true;
  }
  void Activate() override {}
  void Deactivate() override {}
  // Called by ResetAllModels; a model with data to restore overrides it.
  virtual void Reset() {}
  // Null before Init, and when the container has no part of exactly that type.
  template <class R> R* Get() const { return container_ ? container_->Get<R>() : nullptr; }
  template <class R> R* GetModel() const { return Get<R>(); }

 private:
  IElementComponents* container_ = nullptr;
  bool inited_ = false;
};

// Holds the current and previous values and reports changes. Both start as TEnum{}, so HasState
// and HasPreviousState are needed to tell a value that was set from that default.
template <class TEnum>
class ElementStateModel : public ElementModel {
 public:
  TEnum CurrentState() const { return current_; }
  TEnum PreviousState() const { return previous_; }
  bool HasState() const { return hasState_; }
  // The same state again does nothing.
  void SetCurrentState(TEnum value) {
    // hasState_ lets the first call through even when it sets the default value. From a fresh
    // model, setting A leaves previous_ at TEnum{} with hadPrevious_ false; setting B then gives
    // previous_ A and hadPrevious_ true.
    if (hasState_ && value == current_) return;
    previous_ = current_;
    hadPrevious_ = hasState_;
    current_ = value;
    hasState_ = true;
    // The fields are already updated here. The internal callback comes first, so listeners of the
    // event find the state machine already switched when the value is bound to a state.
    if (onChange_) onChange_(value);
    OnStateChange.Invoke(previous_, current_);
  }
  bool HasPreviousState() const { return hadPrevious_; }
  eng::Event<TEnum, TEnum> OnStateChange;
  // There is one slot, filled by GenericSceneElement::Init; setting another function cuts the
  // model off from the state machine.
  void SetInternalCallback(std::function<void(TEnum)> f) { onChange_ = std::move(f); }

 private:
  TEnum current_{}, previous_{};
  bool hasState_ = false, hadPrevious_ = false;
  std::function<void(TEnum)> onChange_;
};

// Plain logic of an element, switched on and off once each way.
template <class T>
class ElementComponent : public IElementComponent {
 public:
  bool IsInited() const override { return inited_; }
  void Init(SceneElement* context, IElementComponents* container) override {
    container_ = container;
    // Null when the element is not a T.
    context_ = dynamic_cast<T*>(context);
    // The hook can already use Context() and Get, but on a first Init IsInited is still false
    // inside it.
    OnInit();
    inited_ = true;
  }
  void Activate() override {
    if (active_) return;
    // Set before the hook, so an Activate call made from within OnActivate returns at once.
    active_ = true;
    OnActivate();
  }
  void Deactivate() override {
    if (!active_) return;
    active_ = false;
    OnDeactivate();
  }
  bool IsActive() const { return active_; }
  T* Context() const { return context_; }
  template <class R> R* Get() const { return container_ ? container_->Get<R>() : nullptr; }

 protected:
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnInit() {}

 private:
  IElementComponents* container_ = nullptr;
  T* context_ = nullptr;
  bool inited_ = false, active_ = false;
};

// A scene component that is a part of an element; activating enables it.
template <class T>
class ElementBehavior : public eng::Component, public IElementComponent {
 public:
  bool IsInited() const override { return inited_; }
  void Init(SceneElement* context, IElementComponents* container) override {
    container_ = container;
    context_ = dynamic_cast<T*>(context);
    OnInit();
    // Runs after OnInit, so child panels created there get their context too.
    HandleSub();
    inited_ = true;
  }
  void Activate() override { SetEnabled(true); }
  void Deactivate() override { SetEnabled(false); }
  T* Context() const { return context_; }
  template <class R> R* Get() const { return container_ ? container_->Get<R>() : nullptr; }

 protected:
  void Awake() override { inited_ = false; }
  virtual void OnInit() {}
  virtual void HandleSub() {}

 private:
  IElementComponents* container_ = nullptr;
  T* context_ = nullptr;
  bool inited_ = false;
};

template <class T> class ElementSubUI;

// A view part: activating also shows its object; its sub-views get the context.
template <class T>
class ElementUI : public ElementBehavior<T> {
 public:
  void Activate() override {
    ElementBehavior<T>::Activate();
    this->gameObject()->SetActive(true);
  }
  void Deactivate() override {
    ElementBehavior<T>::Deactivate();
    this->gameObject()->SetActive(false);
  }

 protected:
  void HandleSub() override {
    for (ElementSubUI<T>* sub : this->gameObject()->template GetComponentsInChildren<ElementSubUI<T>>(true))
      sub->Init(this->Context());
  }
};

// A panel inside a view, shown with a callback for when it closes.
template <class T>
class ElementSubUI : public eng::Component {
 public:
  // Reached from the owning view's HandleSub. The context is stored before the Init() hook runs,
  // so the hook can use it.
  void Init(T* context) {
    _context = context;
    Init();
  }
  // A callback left over from an earlier Show is replaced without being called.
  void Show(std::function<void()> onClose) {
    _onClose = std::move(onClose);
    gameObject()->SetActive(true);
  }
  void CloseUI() {
    gameObject()->SetActive(false);
    // The slot is emptied before the call, so a second CloseUI calls nothing, and a callback that
    // shows the panel again keeps the new callback it sets.
    if (auto f = std::exchange(_onClose, nullptr)) f();
  }
  T* Context() const { return _context; }

 protected:
  virtual void Init() {}
  T* _context = nullptr;
  std::function<void()> _onClose;
};

// A behaviour shared by several element types: its context is the element itself.
class ElementSharedBehavior : public eng::Component, public IElementComponent {
 public:
  bool IsInited() const override { return inited_; }
  void Init(SceneElement* context, IElementComponents* container) override {
    context_ = context;
    container_ = container;
    OnInit();
    inited_ = true;
  }
  void Activate() override { SetEnabled(true); }
  void Deactivate() override { SetEnabled(false); }
  SceneElement* Context() const { return context_; }
  // Null when the element is of another type, so a shared behaviour can test which kind it sits
  // on.
  template <class T> T* CastContext() const { return dynamic_cast<T*>(context_); }
  template <class R> R* Get() const { return container_ ? container_->Get<R>() : nullptr; }

 protected:
  virtual void OnInit() {}

 private:
  SceneElement* context_ = nullptr;
  IElementComponents* container_ = nullptr;
  bool inited_ = false;
};

// The readable name of an enumeration value for logs: EnumName(v) when the enumeration has
// one (found next to it), else its number.
template <class E> std::string ElementEnumName(E v) {
  // Decided at compile time for each enumeration, so one without EnumName still compiles.
  if constexpr (requires { EnumName(v); })
    return std::string(EnumName(v));
  else
    return std::to_string((int)v);
}

// An element made of models, views and controllers, with a state model whose values are bound
// to the states of a state machine. T is the concrete element, TEnum its states.
template <class T, class TEnum>
class GenericSceneElement : public SceneElement {
 public:
  using State = eng::fsm::State<T>;
  // When true, each change to a bound state is logged with the element's ID.
  bool PrintStateLog = false;

  void Init(const std::any& data) override {
    _stateModel = CreateStateModel();
    _stateModel->SetInternalCallback([this](TEnum v) { OnStateModelChanged(v); });
    // On a repeated Init these pointers refer to states of the old machine, which the next line
    // replaces.
    _enumToStates.clear();
    _stateMachine = std::make_unique<eng::fsm::StateMachine<T>>(static_cast<T*>(this));
    _models = std::make_unique<ElementComponents<T>>(static_cast<T*>(this));
    _views = std::make_unique<ElementComponents<T>>(static_cast<T*>(this));
    _controllers = std::make_unique<ElementComponents<T>>(static_cast<T*>(this));
    // Listed by plain pointer because _stateModel already owns it; listing it lets GetModel and
    // ResetAllModels reach it.
    _models->Add(static_cast<IElementComponent*>(_stateModel.get()));
    OnInit(data);
  }

  // This and the accessors below dereference objects made in Init, so Init must have run first.
  ElementStateModel<TEnum>& StateModel() { return *_stateModel; }
  ElementComponents<T>& Models() { return *_models; }
  ElementComponents<T>& Views() { return *_views; }
  ElementComponents<T>& Controllers() { return *_controllers; }
  template <class R> R* GetModel() const { return _models->template Get<R>(); }
  template <class R> R* GetView() const { return _views->template Get<R>(); }
  template <class R> R* GetController() const { return _controllers->template Get<R>(); }
  eng::fsm::StateMachine<T>& StateMachine() { return *_stateMachine; }

  void ResetAllModels() {
    for (IElementComponent* p : _models->Components())
      if (auto* m = dynamic_cast<ElementModel*>(p)) m->Reset();
  }
  // The concrete element calls this every frame.
  void UpdateStateMachine() { _stateMachine->Update(eng::GameTime().deltaTime); }
  // The machine takes ownership and the map keeps a plain pointer for OnStateModelChanged. A null
  // result from the machine is not bound, and binding a value again replaces its earlier state.
  template <class S> S* AddState(std::unique_ptr<S> state, TEnum value) {
    S* raw = static_cast<S*>(_stateMachine->AddState(std::move(state)));
    if (raw) _enumToStates[value] = raw;
    return raw;
  }
  template <class From, class To> bool AddStateTransition() { return _stateMachine->template AddTransition<From, To>(); }

 protected:
  // Override to supply a subclass; GetModel must then name that subclass, since lookup is by exact
  // type.
  virtual std::unique_ptr<ElementStateModel<TEnum>> CreateStateModel() {
    return std::make_unique<ElementStateModel<TEnum>>();
  }
  virtual void OnInit(const std::any& data) = 0;

 private:
  // Runs inside SetCurrentState, after the model has taken the value. Each value must be bound
  // with AddState before it is set, or the machine stays where it is and an error is logged.
  void OnStateModelChanged(TEnum value) {
    auto it = _enumToStates.find(value);
    if (it == _enumToStates.end()) {
      LDebug::LogError("SceneElement", "Failed to change state to [" + ElementEnumName(value) +
                                           "] because it's not added in StateMachine.");
      return;
    }
    // Read before the change for the log line; null when no state was current, which prints as
    // None.
    State* before = _stateMachine->CurrentState();
    _stateMachine->ChangeState(it->second);
    if (PrintStateLog)
      LDebug::Log("[" + ID + "] changes from " + (before ? before->name() : std::string("None")) + " to " +
                  it->second->name());
  }

  std::unique_ptr<ElementStateModel<TEnum>> _stateModel;
  std::unique_ptr<eng::fsm::StateMachine<T>> _stateMachine;
  std::map<TEnum, State*> _enumToStates;
  std::unique_ptr<ElementComponents<T>> _models, _views, _controllers;
};

}  // namespace tf
