#pragma once
#include <any>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/object.h"

namespace tf {

class SceneElement;

// The members an element wants filled with other registered elements. Each element type
// declares them once, in DeclareInjections:
//   void DeclareInjections(InjectTable& t) override { t.Inject(_loader); t.Inject(_input, "b"); }
class InjectTable {
 public:
  struct Entry {
    std::type_index type;
    std::string name;  // the id to pick when the type has several elements; empty: the first
    std::function<void(SceneElement*)> set;
  };
  template <class E> void Inject(E*& field, std::string name = {}) {
    static_assert(std::is_base_of_v<SceneElement, E>, "only scene elements can be injected");
    E** slot = &field;
    entries_.push_back({typeid(E), std::move(name), [slot](SceneElement* e) { *slot = dynamic_cast<E*>(e); }});
  }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// A scene object with an id, registered with the SceneElementManager, which fills in the
// elements it asks for.
class SceneElement : public eng::Component {
 public:
  std::string ID;

  virtual void Init(const std::any& data) = 0;
  virtual void Free() {}
  virtual void OnDependencyReady() {}
  virtual void DeclareInjections(InjectTable&) {}

 protected:
  // An element destroyed while registered leaves the registry with it.
  void OnDestroy() override;
};

// Registers its elements when it wakes (with the basic scene loaded): all into the maps first,
// then their injections (so they may refer to each other), then Init in list order. Unregisters
// them when it is destroyed.
class SceneElementConfig : public eng::Component {
 public:
  std::vector<eng::Handle<SceneElement>> _elements;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool registered_ = false;
};

// Finds a component on a target once and keeps it.
template <class T>
class DelayGetComponent {
 public:
  T* Get(eng::Object* target);

 private:
  eng::Handle<T> _instance;
  bool looked_ = false;
};

}  // namespace tf

#include "game/app/scene_element/delay_get_component_impl.h"
