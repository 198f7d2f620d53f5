#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Object;
class Component;
class Scene;
class Engine;
// Declares a component class's properties for layouts (engine/layout/properties.h).
template <class C> class ClassBuilder;

// Liveness token shared by weak handles: the object or component holds the only strong
// reference and drops it when it is really destroyed (at the end of the frame).
using LifeToken = std::shared_ptr<const bool>;
using WeakLife = std::weak_ptr<const bool>;

// Something a handle can point at, and an owner a sequence or tween can be tied to.
class Lifetime {
 public:
  Lifetime() : life_(std::make_shared<const bool>(true)) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() = default;
  WeakLife life() const { return life_; }
  // True from Destroy() until the end of the frame, when it is freed.
  bool IsDestroying() const { return destroying_; }

 protected:
  void Kill() { life_.reset(); }
  bool destroying_ = false;

 private:
  LifeToken life_;
};

// A weak reference that reads as empty once its target has been destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* p) : ptr_(p) {
    if (p) life_ = static_cast<const Lifetime*>(p)->life();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& o) : ptr_(o.get()), life_(o.life()) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  WeakLife life() const { return life_; }
  void reset() { *this = Handle(); }

 private:
  T* ptr_ = nullptr;
  WeakLife life_;
};

// Behaviour attached to an object. Callbacks follow the engine's lifecycle: Awake once on
// first activation, OnEnable/OnDisable with the object, Start before the first Update,
// Update and LateUpdate each frame while enabled, OnDestroy when freed (if it was awoken).
class Component : public Lifetime {
 public:
  ~Component() override;

  Object* gameObject() const { return object_; }
  Object* object() const { return object_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  const std::string& name() const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

  // Bits naming rare component kinds this class belongs to (a class with `kKindBit` returns it,
  // its subclasses inherit the override): an object without the bit has no such component, so
  // a search for one stops at once. A class that overrides this returns its bases' bits too.
  virtual uint32_t KindBits() const { return 0; }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions only note that the class has none, so the engine stops calling them;
  // an override must not call them (an intermediate class's own override is fine).
  virtual void Update() { noUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Object;
  friend class Engine;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool noUpdate_ = false, noLateUpdate_ = false;
  int registryIndex_ = -1;
};

namespace detail {
// dynamic_cast<T*>(c), remembered per dynamic class of `c`: the answer (none, or where the T
// sits inside the object) is the same for every object of a class, and the searches for
// components ask it of thousands of components a frame. A hit is a vtable read and a probe;
// the cast itself compares type names along the class hierarchy.
// Each thread's table is allocated when that thread first asks: a table held in thread-local
// storage itself is copied into every thread of the process, the GL driver's thirty included
// (2 KB for each of some two hundred instantiations, about 9 MB in all).
template <class T> T* ComponentCast(Component* c) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else {
    struct Slot {
      const std::type_info* type;
      std::ptrdiff_t offset;  // kNotAT: not a T
    };
    constexpr std::ptrdiff_t kNotAT = PTRDIFF_MIN;
    constexpr size_t kSlots = 128, kMaxUsed = kSlots * 3 / 4;  // a full table just stops learning
    thread_local std::unique_ptr<Slot[]> table;
    thread_local size_t used = 0;
    if (!table) table = std::make_unique<Slot[]>(kSlots);
    Slot* slots = table.get();
    const std::type_info* type = &typeid(*c);
    size_t i = (reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots;
    for (; slots[i].type; i = (i + 1) % kSlots)
      if (slots[i].type == type)
        return slots[i].offset == kNotAT ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slots[i].offset);
    T* t = dynamic_cast<T*>(c);
    if (used < kMaxUsed) {
      slots[i] = {type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotAT};
      ++used;
    }
    return t;
  }
}
}  // namespace detail

// A node of the scene tree with a transform and components.
class Object : public Lifetime {
 public:
  // A new object under `parent`, or a root of the active scene when parent is null.
  static Object* Create(std::string name, Object* parent = nullptr);
  // A new root object in a given scene.
  static Object* CreateIn(Scene* scene, std::string name);
  // Deferred to the end of the frame; children go first.
  static void Destroy(Object* o);
  static void Destroy(Component* c);
  // Moves a root object (or the root of its tree) into the scene that survives scene loads.
  static void DontDestroyOnLoad(Object* o);
  // First active, enabled component of T in the loaded scenes.
  template <class T> static T* FindObjectOfType(bool includeInactive = false);
  template <class T> static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

  ~Object() override;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  // Activation.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Hierarchy.
  Object* parent() const { return parent_; }
  Scene* scene() const { return scene_; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  int childCount() const { return (int)children_.size(); }
  Object* GetChild(int i) const { return children_[i].get(); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Null parent makes it a root of its current scene.
  void SetParent(Object* newParent, bool worldPositionStays = true);
  bool IsChildOf(const Object* ancestor) const;
  // Direct child by name, or a path of names separated by '/' ("Image/NumberBG").
  Object* Find(std::string_view path) const;
  // Depth-first search of all descendants by name.
  Object* FindDeep(std::string_view name) const;
  Object* root();

  // A tag the game moves objects between (e.g. to lift a highlighted control above a mask).
  int layer = 0;

  // Transform. Rotation is degrees about z.
  Vec3 localPosition{};
  float localRotation = 0;
  Vec3 localScale{1, 1, 1};

  Affine LocalMatrix() const { return Affine::TRS(localPosition, localRotation, localScale); }
  Affine WorldMatrix() const;
  Vec3 position() const { return WorldMatrix().Apply({0, 0, 0}); }
  void SetPosition(Vec3 world);
  float rotation() const;
  void SetRotation(float worldDeg);
  Vec3 lossyScale() const { return WorldMatrix().Scale(); }
  Vec3 TransformPoint(Vec3 local) const { return WorldMatrix().Apply(local); }
  Vec3 InverseTransformPoint(Vec3 world) const { return WorldMatrix().Inverse().Apply(world); }

  // Components.
  template <class T, class... Args> T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  template <class T> T* GetComponent() const {
    if (!MayHave<T>()) return nullptr;
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = detail::ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    if (!MayHave<T>()) return out;
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  // Searches this object, then its descendants depth-first.
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T> T* GetComponentInParent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    if (MayHave<T>())
      for (auto& c : components_)
        if (!c->IsDestroying())
          if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
  }
  // The first component of T in CollectInChildren's order that is enabled (or any, with
  // includeInactive), without collecting the others.
  template <class T> T* FindFirstInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (MayHave<T>())
      for (auto& c : components_)
        if (!c->IsDestroying() && (includeInactive || c->enabled()))
          if (auto* t = detail::ComponentCast<T>(c.get())) return t;
    for (auto& ch : children_)
      if (T* t = ch->FindFirstInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  // False only when no component of T can be on this object (see Component::KindBits).
  template <class T> bool MayHave() const {
    if constexpr (requires { T::kKindBit; })
      return (kinds_ & T::kKindBit) != 0;
    else
      return true;
  }

 private:
  friend class Engine;
  friend class Scene;
  friend class SceneManager;
  friend class Component;
  Object(std::string name);
  void AttachComponent(std::unique_ptr<Component> c);
  void UpdateActiveInHierarchy(bool parentActive);
  void Activate(Component* c);
  void Deactivate(Component* c);
  void SetSceneRecursive(Scene* s);
  void MarkDestroying();
  std::unique_ptr<Object> DetachFromOwner();
  void AttachTo(Object* newParent, Scene* scene, std::unique_ptr<Object> self);
  // Frees: disables, destroys children first, then own components.
  void DestroyNow();

  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  Object* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t kinds_ = 0;  // the KindBits of every component attached and not yet removed
};

template <class T> T* Component::GetComponent() const { return object_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const {
  return object_->GetComponentInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent() const {
  return object_->GetComponentInParent<T>();
}

}  // namespace eng
