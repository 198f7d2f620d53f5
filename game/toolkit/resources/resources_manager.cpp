/*
 * Loads assets through the engine's resource service and backs the path caches behind
 * ResourcesManager. Load and LoadPerfab first drop whatever was cached under a different engine,
 * then answer from their table or ask the service and store the result, even a failed one.
 * LoadConfig bypasses both tables and the load counter.
 */
#include "game/toolkit/resources/resources_manager.h"

#include "engine/core/engine.h"
#include "engine/resources/resources.h"

namespace tf {
namespace {
eng::Resources* Res() {
  eng::Engine* e = eng::Engine::TryGet();
  eng::Resources* r = e ? e->Service<eng::Resources>() : nullptr;
  if (!r) eng::Log::Error("ResourcesManager: no resources service is running");
  return r;
}
}  // namespace

std::shared_ptr<eng::Sprite> ResourceKind<eng::Sprite>::Load(const std::string& path) {
  auto* r = Res();
  return r ? r->LoadSprite(path) : nullptr;
}
std::shared_ptr<eng::Texture> ResourceKind<eng::Texture>::Load(const std::string& path) {
  auto* r = Res();
  return r ? r->LoadTexture(path) : nullptr;
}
std::shared_ptr<const nlohmann::json> ResourceKind<const nlohmann::json>::Load(const std::string& path) {
  auto* r = Res();
  return r ? r->LoadJson(path) : nullptr;
}
std::shared_ptr<const std::string> ResourceKind<const std::string>::Load(const std::string& path) {
  auto* r = Res();
  auto text = r ? r->LoadText(path) : std::nullopt;
  // A missing text becomes a null pointer, while an empty text that was found stays a valid, empty
  // string.
  return text ? std::make_shared<const std::string>(std::move(*text)) : nullptr;
}

std::map<std::string, ResourcesManager::Entry>& ResourcesManager::resTable() {
  // Built on first use, so the table exists even if a static initialiser elsewhere asks for it
  // early.
  static std::map<std::string, Entry> t;
  return t;
}
std::map<std::string, ObjectTemplate>& ResourcesManager::_resourcesPool() {
  static std::map<std::string, ObjectTemplate> t;
  return t;
}

void ResourcesManager::ForgetOtherEngines() {
  static const eng::Engine* owner = nullptr;
  const eng::Engine* now = eng::Engine::TryGet();
  // The comparison also holds for "no engine": once the engine is gone, the next call empties the
  // tables.
  if (now != owner) {
    Clear();
    owner = now;
  }
}

ObjectTemplate ResourcesManager::LoadPerfab(const std::string& path) {
  if (path.empty()) return nullptr;
  ForgetOtherEngines();
  auto& pool = _resourcesPool();
  if (auto it = pool.find(path); it != pool.end()) return it->second;
  ++engineLoads_;
  ObjectTemplate t;
  if (eng::Resources* r = Res(); r && r->HasTemplate(path)) {
    // Captures the path and looks the service up on each call, so a template kept by a pool holds
    // no pointer to an engine that may have ended.
    t = [path](eng::Object* parent) -> eng::Object* {
      eng::Resources* res = Res();
      return res ? res->Instantiate(path, parent) : nullptr;
    };
  } else {
    eng::Log::Warning("ResourcesManager: no template at \"" + path + "\"");
  }
  // An unknown path is stored as an empty template, so it is looked up and warned about once until
  // the caches are cleared.
  pool.emplace(path, t);
  return t;
}

std::shared_ptr<const nlohmann::json> ResourcesManager::LoadConfig(const std::string& path) {
  eng::Resources* r = Res();
  return r ? r->LoadJson(path) : nullptr;
}

// Resources already handed out live on through their shared pointers, and the load counter keeps
// its value.
void ResourcesManager::Clear() {
  resTable().clear();
  _resourcesPool().clear();
}

}  // namespace tf
