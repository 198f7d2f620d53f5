#include "game/scenes/basic_component.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/app/app.h"
#include "game/core/ldebug.h"
#include "game/app/scene_manager.h"
#include "game/home/home.h"
#include "game/persistence/game_data_manager.h"
#include "game/persistence/player_data_storage.h"
#include "game/services/sdk_manager.h"

namespace tf {

void BasicComponent::Start() {
  if (eng::Scene* s = eng::Engine::Get().scenes().active()) {
    // The roots are copied first, so the loop below does not depend on the scene's own list
    // staying unchanged while objects are marked to be kept.
    std::vector<eng::Object*> roots;
    for (auto& r : s->roots()) roots.push_back(r.get());
    for (eng::Object* r : roots) eng::Object::DontDestroyOnLoad(r);
  }
  App& app = App::Instance();
  app.CurrencyModel.SetFromService(SimulaterDataStorage::GetCoinCount(), SimulaterDataStorage::CatCoinCount(),
                                   SimulaterDataStorage::GetDiamondCount(), SimulaterDataStorage::GetHealthCount());
  app.SceneManager.BasicSceneLoadComplete();
  SDKManager::InitSDK();
  eng::Object::Destroy(gameObject());
}

void ScenePlaceholder::Start() {
  // On a cold start the scene is up for one frame before the basic scene replaces it.
  if (!App::Instance().SceneManager.BasicSceneLoaded) return;
  LDebug::Log("Scene", sceneName_ + " is up (placeholder)");
}

void ScenePlaceholder::Update() {
  if (forwarded_ || sceneName_ != SceneManager::FirstStartSceneName || !App::Instance().SceneManager.BasicSceneLoaded)
    return;
  // Time counts only once the basic scene is loaded: at 0.25 seconds a frame, the fourth counted
  // frame reaches 1.0 and loads the home scene.
  waited_ += eng::GameTime().deltaTime;
  if (waited_ < kForwardDelay) return;
  forwarded_ = true;
  SceneManager::LoadScene(home::kHomeSceneName);
}

}  // namespace tf
