/*
 * Queues scene loads and unloads by name and carries them out when ApplyPending runs, unloads
 * first. A load makes an empty scene, lets the registered builder fill it while activation is held
 * back, then releases activation and announces the scene. The active scene is a bare pointer to a
 * scene owned elsewhere, so unloading has to move it on before that scene is freed. The persistent
 * scene lives outside the ordinary list; queued unloads pass it over.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace eng {

Object* Scene::FindRoot(std::string_view name) const {
  for (auto& r : roots_)
    if (r->name() == name && !r->IsDestroying()) return r.get();
  return nullptr;
}

SceneManager::SceneManager() : persistent_(std::make_unique<Scene>()) {
  persistent_->name_ = kPersistentSceneName;
  persistent_->loaded_ = true;
}

SceneManager::~SceneManager() = default;

// A second registration under the same name replaces the builder, even for a load already queued,
// because the builder is looked up when the load runs.
void SceneManager::Register(const std::string& name, SceneBuilder builder) {
  builders_[name] = std::move(builder);
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode, std::any argument) {
  if (!IsRegistered(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
    return false;
  }
  pending_.push_back({name, mode, std::move(argument)});
  return true;
}

void SceneManager::UnloadScene(const std::string& name) { pendingUnloads_.push_back(name); }

Scene* SceneManager::GetSceneByName(const std::string& name) const {
  if (name == kPersistentSceneName) return persistent_.get();
  for (auto& s : scenes_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

std::vector<Scene*> SceneManager::loaded() const {
  std::vector<Scene*> out{persistent_.get()};
  for (auto& s : scenes_) out.push_back(s.get());
  return out;
}

Scene* SceneManager::EnsureActive() {
  if (active_) return active_;
  auto s = std::make_unique<Scene>();
  s->name_ = "Untitled";
  s->loaded_ = true;
  active_ = s.get();
  scenes_.push_back(std::move(s));
  return active_;
}

void SceneManager::ApplyPending() {
  // A load may queue further loads from its objects' Awake; those wait for the next frame.
  auto unloads = std::move(pendingUnloads_);
  pendingUnloads_.clear();
  for (auto& n : unloads)
    if (Scene* s = GetSceneByName(n); s && s != persistent_.get()) DoUnload(s);
  // Taken after the unloads have run, so a load queued by an OnDestroy or sceneUnloaded handler
  // still happens in this call.
  auto loads = std::move(pending_);
  pending_.clear();
  for (auto& load : loads) DoLoad(std::move(load));
}

void SceneManager::DoUnload(Scene* s) {
  // Copied because the scene is freed before sceneUnloaded passes the name on.
  std::string name = s->name_;
  // Free roots one by one: OnDestroy handlers may look at the remaining ones.
  while (!s->roots_.empty()) {
    std::unique_ptr<Object> r = std::move(s->roots_.back());
    s->roots_.pop_back();
    r->DestroyNow();
  }
  s->loaded_ = false;
  if (active_ == s) active_ = nullptr;
  std::erase_if(scenes_, [s](auto& p) { return p.get() == s; });
  // Falls back to the newest scene left: with A, B and C loaded and C active, unloading C
  // activates B.
  if (!active_ && !scenes_.empty()) active_ = scenes_.back().get();
  sceneUnloaded.Invoke(name);
}

void SceneManager::DoLoad(PendingLoad load) {
  const std::string& name = load.name;
  const LoadSceneMode mode = load.mode;
  if (mode == LoadSceneMode::Single) {
    while (!scenes_.empty()) DoUnload(scenes_.back().get());
  }
  auto s = std::make_unique<Scene>();
  s->name_ = name;
  s->loaded_ = true;
  s->argument_ = std::move(load.argument);
  Scene* raw = s.get();
  scenes_.push_back(std::move(s));
  if (mode == LoadSceneMode::Single || !active_) active_ = raw;
  Engine& e = Engine::Get();
  // Build the whole scene, then wake it: Awake and OnEnable see every object of the scene.
  e.BeginSuppressActivation();
  // Read after active_ may have been set to the new scene. An additive load with nothing active
  // therefore restores the new scene itself, not null.
  Scene* prevActive = active_;
  active_ = raw;  // objects created by the builder land in the new scene
  try {
    builders_[name](*raw);
  } catch (const std::exception& ex) {
    // The half-built scene stays loaded: suppression must still end, and sceneLoaded still fires.
    Log::Error("Scene '" + name + "' failed to build: " + ex.what());
  }
  if (mode == LoadSceneMode::Additive) active_ = prevActive;
  e.EndSuppressActivation();
  sceneLoaded.Invoke(raw, mode);
}

// Persistent objects go last, so they still exist while the other scenes' OnDestroy handlers run.
void SceneManager::UnloadAll() {
  pending_.clear();
  pendingUnloads_.clear();
  while (!scenes_.empty()) DoUnload(scenes_.back().get());
  while (!persistent_->roots_.empty()) {
    std::unique_ptr<Object> r = std::move(persistent_->roots_.back());
    persistent_->roots_.pop_back();
    r->DestroyNow();
  }
}

}  // namespace eng
