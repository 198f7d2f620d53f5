#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/test_dirs.h"
#include "engine/ui/text.h"
#include "game/app/app.h"
#include "game/board/board.h"
#include "game/board/level_manager.h"
#include "game/board/score.h"
#include "game/home/home.h"
#include "game/level_ui/guide.h"
#include "game/level_ui/setting_menu.h"
#include "game/level_ui/level_dialog.h"
#include "game/persistence/game_data_manager.h"
#include "game/persistence/player_data_storage.h"
#include "engine/resources/resources.h"
#include "game/scenes/game_entry.h"
#include "support/harness.h"

namespace {

// Waits for the home screen and presses its play button, choosing the theme when asked.
void PlayFromHome(tf::test::Harness& h) {
  tf::home::Home* home = nullptr;
  ASSERT_TRUE(h.StepUntil([&] { return (home = eng::Object::FindObjectOfType<tf::home::Home>()) != nullptr; }, 5.0));
  h.Step(2);
  home->StartGame();
  h.Step(2);
  if (auto* theme = eng::Object::FindObjectOfType<tf::ThemeDialog>()) theme->CloseDialog();
  ASSERT_TRUE(h.StepUntil([&] { return h.engine().scenes().IsLoaded("Russion"); }, 3.0));
}

}  // namespace

// Until the loading screen exists, its placeholder leads to the home screen, and the home
// screen's play into the first level.
TEST(StartForwardTest, LoadingPlaceholderLeadsHomeAndPlayIntoTheFirstLevel) {
  tf::test::Harness h;
  ASSERT_TRUE(tf::StartGame(h.engine(), "LoadingScene"));
  h.StepSeconds(0.5);
  EXPECT_TRUE(h.engine().scenes().IsLoaded("LoadingScene"));
  EXPECT_FALSE(h.engine().scenes().IsLoaded("HomeScene"));
  EXPECT_TRUE(h.StepUntil([&] { return h.engine().scenes().IsLoaded("HomeScene"); }, 2.0));
  EXPECT_FALSE(h.engine().scenes().IsLoaded("LoadingScene"));
  PlayFromHome(h);
  auto* lm = eng::Object::FindObjectOfType<tf::LevelManager>();
  ASSERT_TRUE(lm);
  EXPECT_EQ(lm->choice.level, 1) << "a new player starts at the first level";
}

// The level title comes from the language file, with the level's number.
TEST(StartForwardTest, LevelTitleIsLocalized) {
  tf::test::Harness h;
  ASSERT_TRUE(tf::StartGame(h.engine(), "Russion", tf::LevelChoice::Number(3)));
  auto titled = [] {
    for (auto* t : eng::Object::FindObjectsOfType<eng::ui::Text>())
      if (t->text() == "Level - 3") return true;
    return false;
  };
  EXPECT_TRUE(h.StepUntil(titled, 3.0));
}

// A won level is kept: passed, its stars and the passed-level count are stored, and a new start
// over the same data directory goes on with the next level.
TEST(StartForwardTest, AWinIsRecordedAndARestartResumesAtTheNextLevel) {
  tf::test::Harness h;
  ASSERT_TRUE(tf::StartGame(h.engine(), "LoadingScene"));
  PlayFromHome(h);
  ASSERT_TRUE(h.StepUntil([] { return eng::Object::FindObjectOfType<tf::level::ReadyDialog>() != nullptr; }, 5.0));
  eng::Object::FindObjectOfType<tf::level::ReadyDialog>()->StartGame();
  tf::Board* board = nullptr;
  ASSERT_TRUE(h.StepUntil([&] {
    board = eng::Object::FindObjectOfType<tf::Board>();
    // Level 1 opens with its tutorial over the board.
    return board && !board->gameOver && (board->InputAllowed() || eng::Object::FindObjectOfType<tf::Guide>());
  }, 20.0));
  auto* score = eng::Object::FindObjectOfType<tf::Score>();
  ASSERT_TRUE(score);
  score->reachStar = 2;
  tf::EventManager::Emit(tf::events::kLevelClear, score);
  ASSERT_TRUE(h.StepUntil([] { return tf::PlayerDataStorage::GetLevelStars(1) == 2; }, 30.0));
  ASSERT_TRUE(eng::Object::FindObjectOfType<tf::level::LevelClearDialog>());
  EXPECT_EQ(tf::GameDataManager::Instance()->gameData.highestLevelIndex, 2);
  EXPECT_EQ(tf::App::Instance().GameStatic.PassLevelNum, 1);

  h.Restart();
  EXPECT_EQ(tf::PlayerDataStorage::GetLevelStars(1), 2);
  ASSERT_TRUE(tf::StartGame(h.engine(), "LoadingScene"));
  PlayFromHome(h);
  ASSERT_TRUE(h.StepUntil([&] { return h.engine().scenes().IsLoaded("Russion"); }, 3.0));
  ASSERT_TRUE(h.StepUntil([] { return eng::Object::FindObjectOfType<tf::LevelManager>() != nullptr; }, 3.0));
  EXPECT_EQ(eng::Object::FindObjectOfType<tf::LevelManager>()->choice.level, 2);
  EXPECT_EQ(tf::App::Instance().GameStatic.PassLevelNum, 1);
}

// A level start decodes its first pictures ahead, in the player's themes; every one of them
// is one the level loads at once, so none is decoded for nothing.
TEST(StartForwardTest, LevelStartPicturesAreTheOnesTheLevelLoadsInThePlayersThemes) {
  tf::test::Harness h;
  const std::string save = tf::GameDataManager::FilePath();
  auto pictures = tf::LevelStartPictures(save);
  ASSERT_FALSE(pictures.empty());
  EXPECT_EQ(pictures.front(), "Textures/GameBG/Theme_1/BG") << "no save: the first themes";
  {
    std::ofstream(save) << R"({"themeIndex": 2, "themeBGIndex": 3})";
  }
  pictures = tf::LevelStartPictures(save);
  EXPECT_EQ(pictures.front(), "Textures/GameBG/Theme_3/BG");
  EXPECT_NE(std::find(pictures.begin(), pictures.end(), "Textures/Mahjong/theme_2/wan_1"), pictures.end());
  {
    std::ofstream(save) << "not a save";
  }
  EXPECT_EQ(tf::LevelStartPictures(save).front(), "Textures/GameBG/Theme_1/BG") << "a broken save: the first themes";
  EXPECT_EQ(tftest::ReadFileBytes(save), "not a save") << "read without touching it";
  std::filesystem::remove(save);

  auto& res = *h.engine().Service<eng::Resources>();
  tf::PrefetchLevelStart(h.engine());
  EXPECT_GE(res.UntakenPrefetches(), 8u);
  ASSERT_TRUE(tf::StartGame(h.engine(), "Russion", tf::LevelChoice::Number(12)));
  h.Step(3);
  EXPECT_EQ(res.UntakenPrefetches(), 0u) << "the level's first frames load every picture asked for ahead";
}
