// The casual player: reproducible from its seed, random among its good moves only, and never
// letting a misjudged drop end the game; and whole casual games repeat from their seed, in
// this process or in batch workers.
#include <gtest/gtest.h>

#include <set>

#include "game/autoplay/autoplayer.h"
#include "game/autoplay/batch.h"
#include "game/autoplay/casual_bot.h"

namespace tf::autoplay {
namespace {

rules::Cell Tile(const std::string& t) { return rules::Grid::Parse({t}).At(0, 0); }

BotView View(const std::vector<std::string>& rows, const std::string& hanging, std::vector<GoalLeft> goals = {}) {
  BotView v;
  v.grid = rules::Grid::Parse(rows);
  v.hanging = Tile(hanging);
  v.queue = {Tile("t9"), Tile("t9")};
  v.goals = std::move(goals);
  return v;
}

TEST(CasualBot, SameSeedSameMovesAndChoicesStayAmongTheGoodOnes) {
  // An open board: no drop clears anything, so several columns are about as good.
  BotView open = View({". . . . . .", ". . . . . .", "t1 . w4 . t7 .", "w1 t2 t3 w7 t8 w9"}, "w2");
  std::vector<Move> a, b;
  CasualBot one(7), same(7);
  for (int i = 0; i < 40; ++i) {
    a.push_back(one.Choose(open));
    b.push_back(same.Choose(open));
  }
  EXPECT_EQ(a, b);

  std::set<int> columns;
  for (uint32_t seed = 1; seed <= 60; ++seed) columns.insert(CasualBot(seed).Choose(open).col);
  EXPECT_GT(columns.size(), 1u) << "the casual player never varies";
  // Best three plus a misjudged neighbour at most: never a column far from every good choice.
  auto options = GreedyOptions(open);
  std::stable_sort(options.begin(), options.end(), Better);
  std::set<int> reachable;
  for (size_t i = 0; i < 3 && i < options.size(); ++i)
    for (int d : {-1, 0, 1}) reachable.insert(options[i].move.col + d);
  for (int c : columns) EXPECT_TRUE(reachable.count(c)) << "column " << c;
}

TEST(CasualBot, TakesTheWinAndNeverMisjudgesIntoAFullColumn) {
  const GoalLeft wan5{MahjongTypes::wan, 5, TargetType::Destroy, 3};
  BotView win = View({". . . . .", ". . . . .", "t1 . t2 . t4", "t7 . t3 w5 t6", "t9 t8 t5 w5 t2"}, "w5", {wan5});
  // Columns 0 and 2 are full: a drop there, aimed or misjudged, ends the game.
  BotView narrow = View({"t1 . t3", "t4 . t6", "t7 . t9"}, "w1");
  CasualParams clumsy;
  clumsy.misjudge = 1.0;  // every drop lands off its aim where it can
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    EXPECT_EQ(CasualBot(seed).Choose(win), Move::Drop(3)) << "seed " << seed;
    EXPECT_EQ(CasualBot(seed, clumsy).Choose(narrow), Move::Drop(1)) << "seed " << seed;
  }
}

TEST(CasualGames, RepeatFromTheirSeedInThisProcessAndInWorkers) {
  std::vector<BatchGame> games;
  for (uint32_t seed : {3u, 4u, 3u}) games.push_back({2, nullptr, BotKind::Casual, seed});
  std::string err1, err2;
  auto here = PlayBatch(TILEFALL_TEST_ASSET_DIR, games, 1, nullptr, err1);
  auto forked = PlayBatch(TILEFALL_TEST_ASSET_DIR, games, 2, nullptr, err2);
  ASSERT_TRUE(err1.empty()) << err1;
  ASSERT_TRUE(err2.empty()) << err2;
  for (size_t i = 0; i < games.size(); ++i) {
    ASSERT_TRUE(here[i].played && here[i].ended) << i << " " << here[i].failure;
    EXPECT_EQ(here[i].won, forked[i].won) << i;
    EXPECT_EQ(here[i].steps, forked[i].steps) << i;
    EXPECT_EQ(here[i].score, forked[i].score) << i;
  }
  EXPECT_EQ(here[0].steps, here[2].steps);
  EXPECT_EQ(here[0].score, here[2].score);
}

}  // namespace
}  // namespace tf::autoplay
