#pragma once
// The home scene brought up as the game does (the basic scene first), with the player's stored
// progress set beforehand, and helpers to reach its parts.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/app/app.h"
#include "game/board/level_context.h"
#include "game/board/level_manager.h"
#include "game/home/home.h"
#include "game/map/map.h"
#include "game/meta/health_system.h"
#include "game/persistence/game_data_manager.h"
#include "game/persistence/player_data_storage.h"
#include "game/scenes/game_entry.h"
#include "support/harness.h"

namespace tf::test {

class HomeTest : public ::testing::Test {
 protected:
  void SetUp() override { harness = std::make_unique<Harness>(); }
  void TearDown() override { harness.reset(); }

  // Brings up the basic scene, lets `progress` set the stored state, then opens the home scene.
  template <class F> void OpenHome(F progress) {
    ASSERT_TRUE(StartGame(harness->engine(), SceneManager::BasicSceneName));
    ASSERT_TRUE(harness->StepUntil([] { return App::Instance().SceneManager.BasicSceneLoaded; }, 5.0));
    progress();
    harness->LoadScene(home::kHomeSceneName);
    ASSERT_TRUE(harness->StepUntil([&] { return Find<home::Home>() != nullptr; }, 5.0)) << "no home screen";
    harness->Step(2);
    home = Find<home::Home>();
  }
  void OpenHome() {
    OpenHome([] {});
  }
  // Opens the map and waits until its chapters are built.
  Map* OpenMap() {
    home->ShowMap();
    Map* map = home->_map;
    EXPECT_TRUE(map);
    if (!map) return nullptr;
    EXPECT_TRUE(harness->StepUntil([&] { return map->built(); }, 3.0)) << "the map was not built";
    harness->StepSeconds(0.2);  // the unfolded chapter's scroll
    return map;
  }
  bool LevelLoaded() const { return harness->engine().scenes().IsLoaded(kLevelSceneName); }
  bool WaitForLevel(int level) {
    return harness->StepUntil([&] {
      auto* lm = eng::Object::FindObjectOfType<LevelManager>();
      return lm && lm->choice.level == level;
    }, 5.0);
  }
  template <class T> static T* Find() { return eng::Object::FindObjectOfType<T>(); }
  static GameData& Data() { return GameDataManager::Instance()->gameData; }
  static HealthModel& Lives() { return App::Instance().GetSystem<HealthSystem>().Model(); }
  // The progress of a player who has won levels 1 .. n with these stars.
  static void Won(std::initializer_list<int> stars) {
    int level = 1;
    for (int s : stars) {
      GameDataManager::Instance()->PassLevel(level);
      PlayerDataStorage::SetLevelStars(level, s);
      ++level;
    }
  }
  static std::string TextOf(eng::ui::Text* t) { return t ? t->text() : std::string("<none>"); }

  std::unique_ptr<Harness> harness;
  home::Home* home = nullptr;
};

}  // namespace tf::test
