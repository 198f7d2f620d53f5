// A level gets its level and its services when its scene is built, and keeps them to itself.
#include "game/board/level_context.h"

#include <gtest/gtest.h>

#include "../board/board_fixture.h"
#include "game/scenes/game_entry.h"

namespace tf::test {
namespace {

LevelContext Recording(LevelChoice choice, std::vector<std::string>& heard, const std::string& who) {
  LevelContext c;
  c.choice = std::move(choice);
  c.feedback.mahjongFall = [&heard, who] { heard.push_back(who + ":fall"); };
  c.feedback.destroyMahjong = [&heard, who] { heard.push_back(who + ":clear"); };
  c.feedback.lightVibrate = [&heard, who] { heard.push_back(who + ":buzz"); };
  return c;
}

bool Only(const std::vector<std::string>& heard, const std::string& who) {
  for (const auto& h : heard)
    if (h.rfind(who + ":", 0) != 0) return false;
  return !heard.empty();
}

// Two levels in one engine, one after the other, each with its own level and services: the
// second hears nothing of the first's and plays its own level; nothing is reset in between.
TEST_F(BoardScene, TwoLevelsBuiltOneAfterTheOtherShareNothing) {
  std::vector<std::string> first, second;
  LevelSceneOptions opt;
  opt.withStarter = false;
  opt.withTopBar = false;
  opt.withStandInRules = false;
  // A 3-high level in memory: two wan 1 at the bottom, and a wan 1 to drop beside them.
  Boot(opt, {}, Recording(LevelChoice::Data(MakeLevel({". . .", ". . .", "w1 w1 ."}, {"w1"})), first, "first"));
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kGameReadyPlay) == 1; }, 30));
  harness->Step();
  EXPECT_EQ(board->rows(), 3);
  Drop(2);
  EXPECT_TRUE(Only(first, "first"));
  EXPECT_NE(std::find(first.begin(), first.end(), "first:clear"), first.end());

  harness->engine().scenes().Register("Second", [&, opt](eng::Scene& s) {
    BuildLevelScene(s, opt, Recording(LevelChoice::Number(2), second, "second"));
  });
  const size_t heardByFirst = first.size();
  harness->LoadScene("Second");
  harness->Step();
  board = eng::Object::FindObjectOfType<Board>();
  lm = eng::Object::FindObjectOfType<LevelManager>();
  ASSERT_TRUE(board && lm);
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kGameReadyPlay) == 2; }, 30));
  harness->Step();
  EXPECT_EQ(lm->choice.level, 2);
  EXPECT_EQ(lm->currentLevel->name, "2");
  EXPECT_EQ(ActiveLevelContext().choice.level, 2);
  Drop(0);
  EXPECT_EQ(first.size(), heardByFirst);
  EXPECT_TRUE(Only(second, "second"));
  // The second scene's next level is its own: 3, whatever the first one did.
  EventManager::Emit(events::kNextLevel);
  EXPECT_EQ(lm->choice.level, 3);
}

// StartLevel, as the home screen, the map and the level dialogs call it: the level scene is
// loaded alone for the chosen level, through the game's start-up the first time.
TEST(StartLevelTest, StartsTheChosenLevelByNumberOrFile) {
  Harness h;
  auto level = [] { return eng::Object::FindObjectOfType<LevelManager>(); };
  auto playing = [&](const std::string& name) {
    return [&, name] { return level() && level()->currentLevel && level()->currentLevel->name == name; };
  };
  ASSERT_TRUE(StartGame(h.engine(), kLevelSceneName, LevelChoice::Number(4)));
  ASSERT_TRUE(h.StepUntil(playing("4"), 5));

  ASSERT_TRUE(StartLevel(LevelChoice::Number(2)));
  ASSERT_TRUE(h.StepUntil(playing("2"), 5));
  EXPECT_EQ(eng::Object::FindObjectsOfType<LevelManager>().size(), 1u);

  const std::string file = std::string(TILEFALL_TEST_ASSET_DIR) + "/Levels/7.json";
  ASSERT_TRUE(StartLevel(LevelChoice::File(file)));
  ASSERT_TRUE(h.StepUntil(playing("7"), 5));
  EXPECT_FALSE(level()->choice.shipped());

  EXPECT_FALSE(StartLevel(LevelChoice::Number(0)));
}

}  // namespace
}  // namespace tf::test
