#pragma once
#include <any>
#include <string>

#include "engine/core/scene.h"

namespace tf {

// The game's scene flow. Every scene change goes through LoadScene.
class SceneManager {
 public:
  static constexpr const char* BasicSceneName = "BasicComponent";
  static constexpr const char* FirstStartSceneName = "LoadingScene";

  // Shared by every instance: the scene last asked for, and the one before it.
  static inline std::string CurrentScene;
  static inline std::string PreviousScene;

  explicit SceneManager(const std::string& activeSceneName);

  bool BasicSceneLoaded = false;
  std::string BeforeBasicSceneName;
  // What the start scene was built with (a level scene's level), given to it again.
  std::any BeforeBasicSceneArgument;

  // False (logged by the engine) when no scene of that name exists. The argument goes to the
  // scene's builder (scene.argument()).
  static bool LoadScene(const std::string& sceneName, eng::LoadSceneMode mode = eng::LoadSceneMode::Single,
                        std::any argument = {});
  // Remembers where the game started and loads the basic scene alone.
  void LoadBasicScene();
  // The basic scene is up: load the scene the game started in (the loading screen when none) on top.
  void BasicSceneLoadComplete();

  // The engine's active scene name; empty when no scene is active.
  static std::string ActiveSceneName();
};

}  // namespace tf
