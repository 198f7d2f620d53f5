#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace eng {

class Scene {
 public:
  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
  bool isLoaded() const { return loaded_; }
  Object* FindRoot(std::string_view name) const;
  // What the load was given for this scene to build with (empty when nothing was).
  const std::any& argument() const { return argument_; }

 private:
  friend class SceneManager;
  friend class Object;
  friend class Engine;
  std::string name_;
  bool loaded_ = false;
  std::any argument_;
  std::vector<std::unique_ptr<Object>> roots_;
};

enum class LoadSceneMode { Single, Additive };
using SceneBuilder = std::function<void(Scene&)>;

// Scenes are built by code registered under a name. Loads happen at the next frame boundary.
class SceneManager {
 public:
  static constexpr const char* kPersistentSceneName = "DontDestroyOnLoad";

  void Register(const std::string& name, SceneBuilder builder);
  bool IsRegistered(const std::string& name) const { return builders_.count(name) > 0; }
  // Queues a load; returns false (and logs) when no scene of that name is registered. The
  // argument travels with this load only: the builder reads it as scene.argument().
  bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single, std::any argument = {});
  void UnloadScene(const std::string& name);

  Scene* active() const { return active_; }
  void SetActiveScene(Scene* s) { active_ = s; }
  Scene* GetSceneByName(const std::string& name) const;
  bool IsLoaded(const std::string& name) const { return GetSceneByName(name) != nullptr; }
  // Loaded scenes in load order; the persistent scene comes first.
  std::vector<Scene*> loaded() const;
  Scene* persistent() { return persistent_.get(); }
  // The scene new root objects go to when nothing else is active.
  Scene* EnsureActive();
  bool hasPendingLoads() const { return !pending_.empty(); }

  Event<Scene*, LoadSceneMode> sceneLoaded;
  Event<const std::string&> sceneUnloaded;

  // Engine side.
  SceneManager();
  ~SceneManager();
  void ApplyPending();
  void UnloadAll();

 private:
  struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::any argument;
  };
  void DoLoad(PendingLoad load);
  void DoUnload(Scene* s);
  std::map<std::string, SceneBuilder> builders_;
  std::vector<PendingLoad> pending_;
  std::vector<std::string> pendingUnloads_;
  std::unique_ptr<Scene> persistent_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* active_ = nullptr;
};

}  // namespace eng
