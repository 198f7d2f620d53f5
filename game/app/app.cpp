#include "game/app/app.h"

#include "engine/core/engine.h"
#include "game/core/ldebug.h"
#include "game/app/systems.h"

namespace tf {

App::Boot::Boot() {
  eng::Engine& e = eng::Engine::Get();
  // A seed given on the command line wins, so runs can be replayed.
  uint32_t seed = e.options().hasSeed ? e.options().seed : (uint32_t)e.clock().Local().millisecond;
  LDebug::Log("App instantiate. seed:" + std::to_string(seed));
  e.random().Seed(seed);
  // The scene element manager is created here once the scene element framework exists.
  e.time().targetFrameRate = 60;
}

App::App() : SceneManager(tf::SceneManager::ActiveSceneName()) { InitSystem(); }

void App::InitSystem() {
  SystemGroup.RegisterSystem(std::make_unique<LocalUserSystem>());
  SystemGroup.RegisterSystem(std::make_unique<StarChestSystem>());
  SystemGroup.RegisterSystem(std::make_unique<LevelChestSystem>());
  SystemGroup.RegisterSystem(std::make_unique<RewardSystem>());
  SystemGroup.RegisterSystem(std::make_unique<HealthSystem>());
  SystemGroup.RegisterSystem(std::make_unique<RatingSystem>());
  SystemGroup.RegisterSystem(std::make_unique<CheckinSystem>());
  SystemGroup.RegisterSystem(std::make_unique<CatSystem>());
  SystemGroup.RegisterSystem(std::make_unique<UIGuideSystem>());
}

void App::UnloadSystem() {
  SystemGroup.UnregisterSystem<LocalUserSystem>();
  SystemGroup.UnregisterSystem<StarChestSystem>();
  SystemGroup.UnregisterSystem<LevelChestSystem>();
  SystemGroup.UnregisterSystem<RewardSystem>();
  SystemGroup.UnregisterSystem<HealthSystem>();
  SystemGroup.UnregisterSystem<RatingSystem>();
  SystemGroup.UnregisterSystem<CheckinSystem>();
  SystemGroup.UnregisterSystem<CatSystem>();
  SystemGroup.UnregisterSystem<UIGuideSystem>();
}

void App::OnDispose() {
  UnloadSystem();
  LDebug::Log("App destory.");
}

}  // namespace tf
