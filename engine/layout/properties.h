#pragma once
#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"

namespace eng {

class Resources;

// What a property holds, as the layout files, the checker and the debug console see it.
enum class PropKind { Bool, Int, Float, String, Vec2, Vec3, Color, Enum, Sprite, SpriteList, Ref, RefList, Event, Padding, Controller, Tag };
const char* PropKindName(PropKind k);

// A node path inside a template ("Panel/Ok"; "" is the template's root), optionally naming the
// component wanted there ("GoalPanel:Goal") when the field's type does not say which.
struct RefPath {
  std::string path;
  std::string component;
};

// A property value checked and converted once, when its template is parsed.
using PropValue = std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Color, SpritePtr,
                               std::vector<RefPath>, std::array<float, 4>, std::vector<SpritePtr>>;

// Resolves the references and handlers of one instance while it is bound.
class Binder {
 public:
  virtual ~Binder() = default;
  // The object at a path under the instance's root, or null (after reporting) when there is none.
  virtual Object* Node(const RefPath& ref, const std::string& property) = 0;
  // The component of a registered class name on the object or above it in the instance.
  virtual Component* HandlerTarget(Object* from, const std::string& className, const std::string& property) = 0;
  virtual void Fail(const std::string& message) = 0;
  Resources* resources = nullptr;
};

// Converts a value of the file (errors go to `error`).
struct PropCompileContext {
  Resources* resources = nullptr;
  std::string error;                  // makes the template unusable
  std::vector<std::string> warnings;  // shown, and refused by the checker (a missing sprite or tag)
};

struct Property {
  std::string name;
  PropKind kind = PropKind::Int;
  std::vector<std::string> enumNames;  // Enum
  bool required = false;               // a reference the file must give
  std::string refType;                 // the component class a reference wants ("" = any object)
  std::function<PropValue(const nlohmann::json&, PropCompileContext&)> compile;
  std::function<void(Component&, const PropValue&, Binder&)> apply;
  std::function<nlohmann::json(const Component&)> get;
  // True for references and events: applied after every node of the instance exists.
  bool deferred() const { return kind == PropKind::Ref || kind == PropKind::RefList || kind == PropKind::Event; }
};

// One component class: how to add it to an object and the properties it declares.
class ComponentType {
 public:
  std::string name;
  std::type_index type = typeid(void);
  std::function<Component*(Object&)> add;        // null when the class cannot be added on its own
  std::function<Component*(const Object&)> find;  // the first component of this class on an object
  std::vector<Property> props;                   // own and inherited ones
  std::map<std::string, std::any> handlers;      // name -> std::function<void(Component&, Args...)>

  const Property* FindProp(const std::string& n) const;
  const std::any* FindHandler(const std::string& n) const;
};

// Every component class a layout can name, registered once at start-up.
class ComponentRegistry {
 public:
  static ComponentRegistry& Get();
  ComponentType* Find(const std::string& name);
  const ComponentType* Find(const std::string& name) const;
  const ComponentType* Find(std::type_index t) const;
  // Adds a class, or returns the one registered under that name (registration is idempotent).
  ComponentType& Add(const std::string& name, std::type_index type, bool& isNew);
  const std::map<std::string, std::unique_ptr<ComponentType>>& types() const { return types_; }
  // The registered class name of a component (its most derived registered class), or "".
  std::string NameOf(const Component& c) const;

 private:
  std::map<std::string, std::unique_ptr<ComponentType>> types_;
  std::map<std::type_index, ComponentType*> byType_;
};

// Hooks the game fills in: what a localization tag shows on a label, and whether it exists.
struct LayoutHooks {
  // live: the label follows language changes; otherwise the tag's text is only its first text.
  std::function<void(Component& text, const std::string& tag, bool live)> applyTag;
  std::function<bool(const std::string& tag)> tagExists;
  static LayoutHooks& Get();
};

namespace props {
// The registered name of a referenced class, for messages ("a component" when unregistered).
template <class U> std::string RefTypeName() {
  const ComponentType* t = ComponentRegistry::Get().Find(std::type_index(typeid(U)));
  return t ? t->name : std::is_same_v<U, Component> ? "component" : "component of the field's type";
}
PropValue CompileBool(const nlohmann::json& j, PropCompileContext& c);
PropValue CompileInt(const nlohmann::json& j, PropCompileContext& c);
PropValue CompileFloat(const nlohmann::json& j, PropCompileContext& c);
PropValue CompileString(const nlohmann::json& j, PropCompileContext& c);
PropValue CompileVec2(const nlohmann::json& j, PropCompileContext& c);
PropValue CompileVec3(const nlohmann::json& j, PropCompileContext& c);
PropValue CompileColor(const nlohmann::json& j, PropCompileContext& c);
PropValue CompileSprite(const nlohmann::json& j, PropCompileContext& c);
PropValue CompileSpriteList(const nlohmann::json& j, PropCompileContext& c);
PropValue CompileRef(const nlohmann::json& j, PropCompileContext& c);
PropValue CompileRefList(const nlohmann::json& j, PropCompileContext& c);
PropValue CompilePadding(const nlohmann::json& j, PropCompileContext& c);
PropValue CompileEnum(const nlohmann::json& j, PropCompileContext& c, const std::vector<std::string>& names);
nlohmann::json ColorJson(Color c);
nlohmann::json SpriteJson(const SpritePtr& s);
nlohmann::json ObjectPath(const Object* o);
// The component a reference names: the class after ':' when given, else the first component of
// the field's type on the object; null (reported) when there is none.
template <class U> U* Resolve(const RefPath& r, Binder& b, const std::string& property) {
  Object* o = b.Node(r, property);
  if (!o) return nullptr;
  if (!r.component.empty()) {
    const ComponentType* t = ComponentRegistry::Get().Find(r.component);
    Component* c = t && t->find ? t->find(*o) : nullptr;
    U* typed = dynamic_cast<U*>(c);
    if (!typed)
      b.Fail("'" + property + "': " + (c ? "the " + r.component + " at '" + r.path + "' is not what the field holds"
                                          : "no " + r.component + " at '" + r.path + "'"));
    return typed;
  }
  for (const auto& c : o->components())
    if (auto* typed = dynamic_cast<U*>(c.get())) return typed;
  b.Fail("'" + property + "': no " + RefTypeName<U>() + " at '" + r.path + "'");
  return nullptr;
}
template <class T> struct IsStdArray : std::false_type {};
template <class T, size_t N> struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};
template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type {
  using type = T;
};
}  // namespace props

// Declares a class's properties; a component's static Describe(ClassBuilder<C>&) calls it next
// to the class, and Register<C>() runs that once.
template <class C>
class ClassBuilder {
 public:
  explicit ClassBuilder(ComponentType& t) : t_(t) {}

  // Inherits every property and handler of a registered base class.
  template <class B> ClassBuilder& Base() {
    const ComponentType* b = ComponentRegistry::Get().Find(std::type_index(typeid(B)));
    if (!b) throw std::logic_error(t_.name + ": base class is not registered yet");
    for (const auto& p : b->props)
      if (!t_.FindProp(p.name)) t_.props.push_back(p);
    for (const auto& [n, h] : b->handlers) t_.handlers.emplace(n, h);
    return *this;
  }

  // A data member; its kind follows from its type.
  template <class T> ClassBuilder& Field(const char* name, T C::*m) {
    Property p;
    p.name = name;
    if constexpr (std::is_same_v<T, bool>) Simple(p, PropKind::Bool, props::CompileBool, m);
    else if constexpr (std::is_same_v<T, int>) Simple(p, PropKind::Int, props::CompileInt, m);
    else if constexpr (std::is_same_v<T, float>) Simple(p, PropKind::Float, props::CompileFloat, m);
    else if constexpr (std::is_same_v<T, std::string>) Simple(p, PropKind::String, props::CompileString, m);
    else if constexpr (std::is_same_v<T, Vec2>) Simple(p, PropKind::Vec2, props::CompileVec2, m);
    else if constexpr (std::is_same_v<T, Vec3>) Simple(p, PropKind::Vec3, props::CompileVec3, m);
    else if constexpr (std::is_same_v<T, Color>) {
      p.kind = PropKind::Color;
      p.compile = props::CompileColor;
      p.apply = [m](Component& c, const PropValue& v, Binder&) { static_cast<C&>(c).*m = std::get<Color>(v); };
      p.get = [m](const Component& c) { return props::ColorJson(static_cast<const C&>(c).*m); };
    } else if constexpr (std::is_same_v<T, SpritePtr>) {
      p.kind = PropKind::Sprite;
      p.compile = props::CompileSprite;
      p.apply = [m](Component& c, const PropValue& v, Binder&) { static_cast<C&>(c).*m = std::get<SpritePtr>(v); };
      p.get = [m](const Component& c) { return props::SpriteJson(static_cast<const C&>(c).*m); };
    } else if constexpr (std::is_same_v<T, Object*>) {
      p.kind = PropKind::Ref;
      p.compile = props::CompileRef;
      p.apply = [m, n = p.name](Component& c, const PropValue& v, Binder& b) {
        static_cast<C&>(c).*m = b.Node(std::get<std::vector<RefPath>>(v).at(0), n);
      };
      p.get = [m](const Component& c) { return props::ObjectPath(static_cast<const C&>(c).*m); };
    } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>) {
      RefField<std::remove_pointer_t<T>>(p, [m](C& c, std::remove_pointer_t<T>* x) { c.*m = x; },
                                         [m](const C& c) -> Component* { return c.*m; });
    } else if constexpr (props::IsHandle<T>::value) {
      using U = typename props::IsHandle<T>::type;
      RefField<U>(p, [m](C& c, U* x) { c.*m = x; }, [m](const C& c) -> Component* { return (c.*m).get(); });
    } else if constexpr ((props::IsStdArray<T>::value || props::IsVector<T>::value) &&
                         std::is_same_v<typename T::value_type, SpritePtr>) {
      SpriteListField(p, m);
    } else if constexpr (props::IsStdArray<T>::value || props::IsVector<T>::value) {
      RefListField(p, m);
    } else if constexpr (std::is_enum_v<T>) {
      static_assert(!std::is_enum_v<T>, "enums are declared with Enum(name, member, {names})");
    } else {
      static_assert(!sizeof(T*), "no property kind for this member type");
    }
    return Add(std::move(p));
  }

  // An enumeration member, named in the file by `names` in the order of its values.
  template <class E> ClassBuilder& Enum(const char* name, E C::*m, std::vector<std::string> names) {
    Property p;
    p.name = name;
    p.kind = PropKind::Enum;
    p.enumNames = names;
    p.compile = [names](const nlohmann::json& j, PropCompileContext& c) { return props::CompileEnum(j, c, names); };
    p.apply = [m](Component& c, const PropValue& v, Binder&) { static_cast<C&>(c).*m = (E)std::get<int>(v); };
    p.get = [m, names](const Component& c) -> nlohmann::json {
      int i = (int)(static_cast<const C&>(c).*m);
      return i >= 0 && i < (int)names.size() ? nlohmann::json(names[i]) : nlohmann::json(i);
    };
    return Add(std::move(p));
  }

  // A property through accessors: `set(C&, const V&)` and `get(const C&) -> V` for a plain kind.
  template <class V, class Set, class Get> ClassBuilder& Accessor(const char* name, PropKind kind, Set set, Get get) {
    Property p;
    p.name = name;
    p.kind = kind;
    p.compile = CompilerFor(kind);
    p.apply = [set](Component& c, const PropValue& v, Binder&) { set(static_cast<C&>(c), std::get<V>(v)); };
    if constexpr (std::is_same_v<V, Color>)
      p.get = [get](const Component& c) { return props::ColorJson(get(static_cast<const C&>(c))); };
    else if constexpr (std::is_same_v<V, Vec2>)
      p.get = [get](const Component& c) {
        Vec2 v = get(static_cast<const C&>(c));
        return nlohmann::json::array({v.x, v.y});
      };
    else
      p.get = [get](const Component& c) { return nlohmann::json(get(static_cast<const C&>(c))); };
    return Add(std::move(p));
  }

  // A fully custom property (compile, apply and get given).
  ClassBuilder& Custom(Property p) { return Add(std::move(p)); }

  // An event member a file connects to a handler: "onClick": "YesNoDialog.Ok".
  template <class... A> ClassBuilder& EventField(const char* name, Event<A...> C::*m) {
    Property p;
    p.name = name;
    p.kind = PropKind::Event;
    p.compile = props::CompileString;
    p.apply = [m, n = p.name](Component& c, const PropValue& v, Binder& b) {
      const std::string& spec = std::get<std::string>(v);
      size_t dot = spec.find('.');
      if (dot == std::string::npos || dot == 0 || dot + 1 == spec.size()) {
        b.Fail("'" + n + "': '" + spec + "' is not Class.Handler");
        return;
      }
      std::string cls = spec.substr(0, dot), fn = spec.substr(dot + 1);
      Component* target = b.HandlerTarget(c.gameObject(), cls, n);
      if (!target) return;
      const ComponentType* tt = ComponentRegistry::Get().Find(cls);
      const std::any* h = tt ? tt->FindHandler(fn) : nullptr;
      if (!h) {
        b.Fail("'" + n + "': " + cls + " has no handler '" + fn + "'");
        return;
      }
      Handle<Component> weak(target);
      auto call = [weak](auto&& invoke) {
        // A handler runs while its component is enabled, as listeners added in OnEnable would.
        if (Component* t = weak.get(); t && t->isActiveAndEnabled()) invoke(*t);
      };
      if (auto* f = std::any_cast<std::function<void(Component&, std::decay_t<A>...)>>(h)) {
        (static_cast<C&>(c).*m).Add(target, [call, f = *f](A... a) { call([&](Component& t) { f(t, a...); }); });
      } else if (auto* g = std::any_cast<std::function<void(Component&)>>(h)) {
        (static_cast<C&>(c).*m).Add(target, [call, g = *g](A...) { call([&](Component& t) { g(t); }); });
      } else {
        b.Fail("'" + n + "': handler " + spec + " takes other arguments than the event gives");
      }
    };
    p.get = [](const Component&) { return nlohmann::json(); };
    return Add(std::move(p));
  }

  // A method a file's events can call, by name.
  template <class... A> ClassBuilder& Handler(const char* name, void (C::*fn)(A...)) {
    t_.handlers[name] =
        std::function<void(Component&, std::decay_t<A>...)>([fn](Component& c, std::decay_t<A>... a) { (static_cast<C&>(c).*fn)(a...); });
    return *this;
  }

  // Marks the last property as one the file must give.
  ClassBuilder& Required() {
    if (!t_.props.empty()) t_.props.back().required = true;
    return *this;
  }

  ComponentType& type() { return t_; }

 private:
  static std::function<PropValue(const nlohmann::json&, PropCompileContext&)> CompilerFor(PropKind k) {
    switch (k) {
      case PropKind::Bool: return props::CompileBool;
      case PropKind::Int: return props::CompileInt;
      case PropKind::Float: return props::CompileFloat;
      case PropKind::Vec2: return props::CompileVec2;
      case PropKind::Vec3: return props::CompileVec3;
      case PropKind::Color: return props::CompileColor;
      case PropKind::Sprite: return props::CompileSprite;
      case PropKind::Padding: return props::CompilePadding;
      default: return props::CompileString;
    }
  }
  template <class T, class F> void Simple(Property& p, PropKind k, F compile, T C::*m) {
    p.kind = k;
    p.compile = compile;
    p.apply = [m](Component& c, const PropValue& v, Binder&) { static_cast<C&>(c).*m = std::get<T>(v); };
    if constexpr (std::is_same_v<T, Vec2>)
      p.get = [m](const Component& c) {
        Vec2 v = static_cast<const C&>(c).*m;
        return nlohmann::json::array({v.x, v.y});
      };
    else if constexpr (std::is_same_v<T, Vec3>)
      p.get = [m](const Component& c) {
        Vec3 v = static_cast<const C&>(c).*m;
        return nlohmann::json::array({v.x, v.y, v.z});
      };
    else
      p.get = [m](const Component& c) { return nlohmann::json(static_cast<const C&>(c).*m); };
  }
  template <class U, class Set, class Get> void RefField(Property& p, Set set, Get get) {
    p.kind = PropKind::Ref;
    p.compile = props::CompileRef;
    p.refType = props::RefTypeName<U>();
    p.apply = [set, n = p.name](Component& c, const PropValue& v, Binder& b) {
      const RefPath& r = std::get<std::vector<RefPath>>(v).at(0);
      if (U* typed = props::Resolve<U>(r, b, n)) set(static_cast<C&>(c), typed);
    };
    p.get = [get](const Component& c) {
      Component* x = get(static_cast<const C&>(c));
      return props::ObjectPath(x ? x->gameObject() : nullptr);
    };
  }
  template <class T> void SpriteListField(Property& p, T C::*m) {
    p.kind = PropKind::SpriteList;
    p.compile = props::CompileSpriteList;
    p.apply = [m, n = p.name](Component& c, const PropValue& v, Binder& b) {
      const auto& sprites = std::get<std::vector<SpritePtr>>(v);
      T& list = static_cast<C&>(c).*m;
      if constexpr (props::IsStdArray<T>::value) {
        if (sprites.size() > list.size()) {
          b.Fail("'" + n + "': " + std::to_string(sprites.size()) + " sprites for " + std::to_string(list.size()) + " places");
          return;
        }
        std::copy(sprites.begin(), sprites.end(), list.begin());
      } else {
        list = sprites;
      }
    };
    p.get = [m](const Component& c) {
      auto out = nlohmann::json::array();
      for (const auto& s : static_cast<const C&>(c).*m) out.push_back(props::SpriteJson(s));
      return out;
    };
  }
  template <class T> void RefListField(Property& p, T C::*m) {
    using Elem = typename T::value_type;
    using U = std::conditional_t<props::IsHandle<Elem>::value, typename props::IsHandle<Elem>::type,
                                 std::remove_pointer_t<Elem>>;
    static_assert(std::is_base_of_v<Component, U>, "a list property holds component references");
    p.kind = PropKind::RefList;
    p.compile = props::CompileRefList;
    p.refType = props::RefTypeName<U>();
    p.apply = [m, n = p.name](Component& c, const PropValue& v, Binder& b) {
      const auto& refs = std::get<std::vector<RefPath>>(v);
      T& list = static_cast<C&>(c).*m;
      if constexpr (props::IsStdArray<T>::value) {
        if (refs.size() > list.size()) {
          b.Fail("'" + n + "': " + std::to_string(refs.size()) + " references for " + std::to_string(list.size()) +
                 " places");
          return;
        }
      } else {
        list.clear();
      }
      for (size_t i = 0; i < refs.size(); ++i) {
        U* typed = props::Resolve<U>(refs[i], b, n);
        if (!typed) return;
        if constexpr (props::IsStdArray<T>::value) list[i] = typed;
        else list.push_back(typed);
      }
    };
    p.get = [m](const Component& c) {
      auto out = nlohmann::json::array();
      for (const auto& e : static_cast<const C&>(c).*m) {
        Component* x;
        if constexpr (props::IsHandle<Elem>::value) x = e.get();
        else x = e;
        out.push_back(props::ObjectPath(x ? x->gameObject() : nullptr));
      }
      return out;
    };
  }
  ClassBuilder& Add(Property p) {
    for (auto& q : t_.props)
      if (q.name == p.name) {
        q = std::move(p);  // a derived class redeclares an inherited property
        return *this;
      }
    t_.props.push_back(std::move(p));
    return *this;
  }
  ComponentType& t_;
};

// Registers C under `name` (once), running C::Describe to fill its table.
template <class C> ComponentType& RegisterComponent(const std::string& name) {
  bool isNew = false;
  ComponentType& t = ComponentRegistry::Get().Add(name, std::type_index(typeid(C)), isNew);
  if (!isNew) return t;
  if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
    t.add = [](Object& o) -> Component* { return o.AddComponent<C>(); };
  t.find = [](const Object& o) -> Component* { return o.GetComponent<C>(); };
  ClassBuilder<C> b(t);
  if constexpr (requires { C::Describe(b); }) C::Describe(b);
  return t;
}

// The engine's own components (interface, animator); called by RegisterLayoutComponents users.
void RegisterEngineComponents();

}  // namespace eng
