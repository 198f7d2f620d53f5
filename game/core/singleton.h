#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/resources/resources.h"
#include "game/core/type_name.h"

namespace tf {

// True when T cannot be built from outside: its parameterless constructor is private or
// protected. Singleton types must declare `friend class tf::Singleton<T>;`.
template <class T>
inline constexpr bool kHasNonPublicConstructor = !std::is_default_constructible_v<T>;

// A plain shared object, built on first use under a lock.
template <class T>
class Singleton {
 public:
  static T& Instance() {
    // Checked when the type is first used: a public constructor would let a second copy exist.
    static_assert(kHasNonPublicConstructor<T>, "A private or protected constructor is missing for this singleton type.");
    T* p = instance_.load(std::memory_order_acquire);
    if (p) return *p;
    std::lock_guard lock(lock_);
    p = instance_.load(std::memory_order_relaxed);
    if (!p) {
      p = new T();
      instance_.store(p, std::memory_order_release);
    }
    return *p;
  }
  static bool HasInstance() { return instance_.load(std::memory_order_acquire) != nullptr; }

  // Runs OnDispose and forgets the object: the next Instance() builds a new one.
  void Dispose() {
    OnDispose();
    std::lock_guard lock(lock_);
    T* self = static_cast<T*>(this);
    if (instance_.load(std::memory_order_relaxed) == self) {
      instance_.store(nullptr, std::memory_order_release);
      delete self;
    }
  }

  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 protected:
  Singleton() = default;
  virtual ~Singleton() = default;
  virtual void OnDispose() {}

 private:
  static inline std::atomic<T*> instance_{nullptr};
  static inline std::mutex lock_;
};

// A manager living as a component in a scene (normally the basic scene). Types that need their
// own wake handling override Awake without calling this one's and become the instance only
// through Instance().
template <class T>
class MonoSingleton : public eng::Component {
 public:
  static T* Instance() {
    if (T* t = instance_.get()) return t;
    if (IsQuiting()) {
      eng::Log::Error("Trying to get monosigleton when application is quitting");
      return nullptr;
    }
    T* found = eng::Object::FindObjectOfType<T>();
    if (!found) {
      eng::Log::Warning("No instance of " + FullTypeName<T>() + ", a temporary one is created.");
      eng::Object* o = eng::Object::Create("Temp Instance of " + FullTypeName<T>());
      found = o ? o->AddComponent<T>() : nullptr;
      if (!found) {
        eng::Log::Error("Problem during the creation of " + FullTypeName<T>());
        return nullptr;
      }
    }
    instance_ = found;
    static_cast<MonoSingleton*>(found)->WakeOnce();
    return found;
  }
  static bool IsInited() { return (bool)instance_; }
  // Once the application quits (or the engine is gone) no replacement is made.
  static bool IsQuiting() {
    eng::Engine* e = eng::Engine::TryGet();
    return !e || e->isQuitting() || e->isShuttingDown();
  }

 protected:
  virtual void HandleWake() {}
  virtual void HandleApplicationQuit() {}

  void Awake() override {
    if (instance_) return;  // a second copy is left alone
    instance_ = static_cast<T*>(this);
    WakeOnce();
  }
  void OnApplicationQuit() override {
    HandleApplicationQuit();
    if (instance_.get() == static_cast<T*>(this)) instance_.reset();
  }

 private:
  // Being found by Instance() while Awake runs (or after) must not wake the manager twice.
  void WakeOnce() {
    if (handledWake_) return;
    handledWake_ = true;
    HandleWake();
  }
  bool handledWake_ = false;
  static inline eng::Handle<T> instance_;
};

namespace detail {
inline std::shared_ptr<const nlohmann::json> LoadConfigAsset(const std::string& path) {
  eng::Engine* e = eng::Engine::TryGet();
  eng::Resources* r = e ? e->Service<eng::Resources>() : nullptr;
  if (!r) return nullptr;
  return r->LoadJson(path);
}
}  // namespace detail

// A configuration asset: a struct whose defaults are its member initialisers, filled from the
// JSON asset named after the class. T needs from_json (NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT).
template <class T>
class ScriptableSingleton {
 public:
  static T& Instance() {
    std::lock_guard lock(mutex_);
    if (!cached_) {
      cached_ = Load();
      static_cast<ScriptableSingleton*>(cached_.get())->HandleLoaded();
    }
    return *cached_;
  }
  static const std::string& FileName() { return SimpleTypeName<T>(); }
  static const std::string& ResourcePath() { return FileName(); }
  // Forgets the cached asset (a new asset root, or tests); the next Instance() loads again.
  static void Unload() {
    std::lock_guard lock(mutex_);
    cached_.reset();
  }

  virtual ~ScriptableSingleton() = default;

 protected:
  virtual void HandleLoaded() {}

 private:
  static std::unique_ptr<T> Load() {
    auto t = std::make_unique<T>();
    auto json = detail::LoadConfigAsset(ResourcePath());
    if (!json) {
      eng::Log::Warning("No instance of " + FileName() + " found, using default values");
      return t;
    }
    try {
      json->get_to(*t);
    } catch (const std::exception& ex) {
      eng::Log::Error("Config asset " + FileName() + " could not be read (" + ex.what() + "), using default values");
      t = std::make_unique<T>();
    }
    return t;
  }
  static inline std::unique_ptr<T> cached_;
  static inline std::recursive_mutex mutex_;
};

// A record of a config group, looked up by its id.
class IConfig {
 public:
  virtual ~IConfig() = default;
  virtual int ID() const = 0;
};

// A configuration asset R holding a list of records T by id. The asset is JSON:
// {"_configs": [ {...}, null, ... ], ...}; R may read more fields in ReadFields.
template <class T, class R>
class ScriptableConfigGroup {
 public:
  static R& Instance() {
    if (!cached_) {
      auto json = detail::LoadConfigAsset(ResourcePath());
      cached_ = std::make_unique<R>();
      bool loaded = false;
      if (json) {
        try {
          Base(cached_.get())->ReadJson(*json);
          loaded = true;
        } catch (const std::exception& ex) {
          eng::Log::Error("Config asset " + FileName() + " could not be read (" + ex.what() + ")");
          cached_ = std::make_unique<R>();
        }
      }
      if (!loaded) {
        if (!json) eng::Log::Warning("No instance of " + FileName() + " found, using default values");
        Base(cached_.get())->OnCreate();
      }
    }
    Base(cached_.get())->RebuildIdMap();
    return *cached_;
  }
  static const std::string& FileName() { return SimpleTypeName<R>(); }
  static ScriptableConfigGroup* Base(R* r) { return static_cast<ScriptableConfigGroup*>(r); }
  static const std::string& ResourcePath() { return FileName(); }
  static void Unload() { cached_.reset(); }

  const std::vector<std::shared_ptr<T>>& All() const { return _configs; }
  T* GetConfigByID(int id) const {
    auto it = _idToConfig.find(id);
    return it == _idToConfig.end() ? nullptr : it->second;
  }
  bool TryGetConfigByID(int id, T*& config) const {
    config = GetConfigByID(id);
    return config != nullptr;
  }

  virtual ~ScriptableConfigGroup() = default;

  std::vector<std::shared_ptr<T>> _configs;  // null entries are kept as in the asset

 protected:
  virtual void OnCreate() {}
  virtual void OnInit() {}
  virtual void ReadFields(const nlohmann::json& j) {}

 private:
  void ReadJson(const nlohmann::json& j) {
    _configs.clear();
    if (j.contains("_configs")) {
      for (const auto& item : j.at("_configs")) {
        if (item.is_null()) {
          _configs.push_back(nullptr);
        } else {
          auto t = std::make_shared<T>();
          item.get_to(*t);
          _configs.push_back(std::move(t));
        }
      }
    }
    ReadFields(j);
  }
  void RebuildIdMap() {
    _idToConfig.clear();
    for (size_t i = 0; i < _configs.size(); ++i) {
      T* c = _configs[i].get();
      if (!c) {
        eng::Log::Error("ScriptableConfigGroup [" + FileName() + "]'s " + std::to_string(i) + " item is null.");
        continue;
      }
      int id = static_cast<const IConfig*>(c)->ID();
      if (_idToConfig.count(id)) {
        eng::Log::Error(FullTypeName<T>() + " config with same ID: " + std::to_string(id));
        continue;
      }
      _idToConfig[id] = c;
    }
  }
  std::map<int, T*> _idToConfig;
  static inline std::unique_ptr<R> cached_;
};

}  // namespace tf
