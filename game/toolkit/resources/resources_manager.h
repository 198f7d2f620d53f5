#pragma once
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "engine/render/image.h"
#include "game/toolkit/pool/object_recycler.h"

namespace tf {

// How each kind of resource is loaded through the engine.
template <class T> struct ResourceKind;
template <> struct ResourceKind<eng::Sprite> {
  static std::shared_ptr<eng::Sprite> Load(const std::string& path);
};
template <> struct ResourceKind<eng::Texture> {
  static std::shared_ptr<eng::Texture> Load(const std::string& path);
};
template <> struct ResourceKind<const nlohmann::json> {
  static std::shared_ptr<const nlohmann::json> Load(const std::string& path);
};
template <> struct ResourceKind<const std::string> {
  static std::shared_ptr<const std::string> Load(const std::string& path);
};

// Loads resources by path and keeps what it loaded, misses included, for the whole process.
class ResourcesManager {
 public:
  // The cached resource, or null when the path failed to load (not retried) or was loaded
  // as another kind.
  template <class T> static std::shared_ptr<T> Load(const std::string& path) {
    ForgetOtherEngines();
    auto& table = resTable();
    auto it = table.find(path);
    if (it != table.end()) {
      if (it->second.type != std::type_index(typeid(T))) return nullptr;
      return std::static_pointer_cast<T>(std::const_pointer_cast<void>(it->second.object));
    }
    ++engineLoads_;
    std::shared_ptr<T> loaded = ResourceKind<T>::Load(path);
    table.emplace(path, Entry{std::type_index(typeid(T)), loaded});
    return loaded;
  }
  // A template registered under `path`, cached; null for an empty or unknown path.
  static ObjectTemplate LoadPerfab(const std::string& path);
  // A configuration asset, read fresh each time (the engine may still cache the file).
  static std::shared_ptr<const nlohmann::json> LoadConfig(const std::string& path);

  // How many loads reached the engine (the rest came from the caches).
  static int EngineLoadCount() { return engineLoads_; }
  // Forgets everything (a new engine, or tests).
  static void Clear();

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<const void> object;
  };
  static std::map<std::string, Entry>& resTable();
  // The caches belong to one running engine; a new engine (a restart in tests) starts empty.
  static void ForgetOtherEngines();
  static std::map<std::string, ObjectTemplate>& _resourcesPool();
  static inline int engineLoads_ = 0;
};

}  // namespace tf
