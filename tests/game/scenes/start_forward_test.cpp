#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/board/level_manager.h"
#include "game/scenes/game_entry.h"
#include "support/harness.h"

// Until the loading and home screens exist, a normal start must still end in a playable level.
TEST(StartForwardTest, LoadingPlaceholderLeadsIntoTheCurrentLevel) {
  tf::test::Harness h;
  ASSERT_TRUE(tf::StartGame(h.engine(), "LoadingScene"));
  h.StepSeconds(0.5);
  EXPECT_TRUE(h.engine().scenes().IsLoaded("LoadingScene"));
  EXPECT_FALSE(h.engine().scenes().IsLoaded("Russion"));
  EXPECT_TRUE(h.StepUntil([&] { return h.engine().scenes().IsLoaded("Russion"); }, 2.0));
  EXPECT_FALSE(h.engine().scenes().IsLoaded("LoadingScene"));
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
