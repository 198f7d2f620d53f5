/*
 * Moves the game between scenes and records the current and previous names on each load.
 * LoadBasicScene notes the active scene and its argument, then replaces it with the basic scene;
 * BasicSceneLoadComplete must follow, to load the noted scene on top.
 */
#include "game/app/scene_manager.h"

#include <utility>

#include "engine/core/engine.h"
#include "game/core/ldebug.h"

namespace tf {

// CurrentScene is static, so constructing another instance resets it for all.
SceneManager::SceneManager(const std::string& activeSceneName) { CurrentScene = activeSceneName; }

std::string SceneManager::ActiveSceneName() {
  eng::Engine* e = eng::Engine::TryGet();
  eng::Scene* s = e ? e->scenes().active() : nullptr;
  return s ? s->name() : std::string();
}

bool SceneManager::LoadScene(const std::string& sceneName, eng::LoadSceneMode mode, std::any argument) {
  PreviousScene = CurrentScene;
  CurrentScene = sceneName;
  return eng::Engine::Get().scenes().LoadScene(sceneName, mode, std::move(argument));
}

void SceneManager::LoadBasicScene() {
  // Name and argument are read before LoadScene, because a Single load replaces the active scene.
  BeforeBasicSceneName = ActiveSceneName();
  eng::Engine* e = eng::Engine::TryGet();
  eng::Scene* active = e ? e->scenes().active() : nullptr;
  BeforeBasicSceneArgument = active ? active->argument() : std::any();
  LoadScene(BasicSceneName, eng::LoadSceneMode::Single);
}

void SceneManager::BasicSceneLoadComplete() {
  BasicSceneLoaded = true;
  if (!BeforeBasicSceneName.empty() && !eng::Engine::Get().scenes().IsRegistered(BeforeBasicSceneName)) {
    // A scene that cannot be loaded again (one made by code) would leave the game on an empty screen.
    LDebug::LogWarning("SceneManager", "Start scene '" + BeforeBasicSceneName + "' cannot be reloaded; starting from " +
                                           FirstStartSceneName);
    // Clearing the name makes the next check choose FirstStartSceneName.
    BeforeBasicSceneName.clear();
  }
  if (BeforeBasicSceneName.empty()) BeforeBasicSceneName = FirstStartSceneName;
  // The exchange hands the argument over and leaves the member empty.
  LoadScene(BeforeBasicSceneName, eng::LoadSceneMode::Additive, std::exchange(BeforeBasicSceneArgument, {}));
}

}  // namespace tf
