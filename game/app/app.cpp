/*
 * Starts and ends the process-wide game root. Boot picks the random seed and frame rate while the
 * other members are still unbuilt, the App constructor then hands the system registry to the
 * installer, and disposal unregisters the systems.
 */
#include "game/app/app.h"

#include "engine/core/engine.h"
#include "game/app/scene_element/scene_element_manager.h"
#include "game/core/ldebug.h"

namespace tf {

App::Boot::Boot() {
  eng::Engine& e = eng::Engine::Get();
  // A seed given on the command line wins, so runs can be replayed.
  uint32_t seed = e.options().hasSeed ? e.options().seed : (uint32_t)e.clock().Local().millisecond;
  LDebug::Log("App instantiate. seed:" + std::to_string(seed));
  e.random().Seed(seed);
  SceneElementManager::Instance().Init();
  e.time().targetFrameRate = 60;
}

App::App() : SceneManager(tf::SceneManager::ActiveSceneName()) { InitSystem(); }

void App::InitSystem() {
  // The installer must be set before App is first built, because the constructor calls this.
  if (!installer_) {
    LDebug::LogError("App", "no system installer: the game's systems are not registered");
    return;
  }
  installer_(SystemGroup);
}

void App::UnloadSystem() { SystemGroup.UnregisterAll(); }

void App::OnDispose() {
  UnloadSystem();
  LDebug::Log("App destory.");
}

}  // namespace tf
