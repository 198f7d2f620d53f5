// The level generator: what it makes passes the checker, holds what the recipe asks for, and
// comes back the same from the same seed; recipes it cannot lay out are refused with a reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/autoplay/level_generator.h"

namespace tf::levelgen {
namespace {

// Tallies of one generated level, kept in the same units as the Recipe fields so that the two can
// be compared number for number.
struct Counted {
  int gold = 0, lock1 = 0, lock2 = 0, bubbles = 0, balloons = 0, chests = 0, toys = 0, trees = 0, boosts = 0;
};

// Walks each cell once, adding to the tallies and checking placement on the way. Row 0 is the
// bottom. The checks are EXPECTs because a fatal ASSERT needs a void function, so a misplaced
// piece is reported and the count still completes.
Counted Count(const Level& L) {
  Counted n;
  for (int r = 0; r < L.row; ++r)
    for (int c = 0; c < L.col; ++c) {
      const MahjongContent& m = L.At(r, c);
      n.gold += m.isSpecial;
      // Only suit tiles count here: a locked chest or balloon comes from lockedItems and would
      // otherwise upset the comparison with lock1 and lock2.
      n.lock1 += IsSuit(m.type) && m.lockedLevel == 1;
      n.lock2 += IsSuit(m.type) && m.lockedLevel == 2;
      n.balloons += m.type == MahjongTypes::balloon;
      n.chests += m.type == MahjongTypes::chest;
      n.boosts += m.type == MahjongTypes::boost;
      // Bubbles live in the fix layer, apart from the pieces, so one cell can add to both this
      // tally and a piece's.
      n.bubbles += L.FixAt(r, c).type == FixTargetType::Bubble;
      if (m.type == MahjongTypes::appleTree) {
        ++n.trees;
        EXPECT_EQ(r, 0) << "trees stand in the bottom row";
      }
      if (m.type == MahjongTypes::toy) {
        ++n.toys;
        EXPECT_TRUE(r == 1 || r == 2) << "a toy sits low, row " << r;
        // The bound keeps the look upwards inside the grid when the toy is in the top row.
        if (r + 1 < L.row) EXPECT_EQ(L.At(r + 1, c).type, MahjongTypes::none) << "nothing above a toy";
      }
      // Looking one cell down is enough: if each piece above row 0 rests on another, its whole
      // column is filled down to the bottom.
      if (m.type != MahjongTypes::none && r > 0)
        EXPECT_NE(L.At(r - 1, c).type, MahjongTypes::none) << "a piece floats at row " << r << ", col " << c;
    }
  return n;
}

TEST(LevelGenerator, LevelsPassTheCheckerHoldTheRecipeAndRepeatFromTheSeed) {
  Recipe plain;
  plain.destroyGoals = 2;
  Recipe items;
  items.suits = {{MahjongTypes::tong, 1, 5}, {MahjongTypes::feng, 1, 4}};
  items.cols = 9;
  items.gold = 3;
  items.lock1 = 4;
  items.lock2 = 2;
  items.bubbles = 6;
  items.toys = 1;
  items.appleTrees = 1;
  items.apples = 5;
  items.destroyGoals = 0;
  Recipe chests;
  chests.chests = 2;
  chests.balloons = 2;
  chests.lockedItems = 1;
  for (const Recipe* r : {&plain, &items, &chests})
    for (uint32_t seed : {1u, 2u, 77u}) {
      Generated g = Generate(*r, seed, "gen");
      ASSERT_TRUE(g.level) << "seed " << seed << ": " << g.error;
      // The streamed [0] is evaluated only when the expectation fails, so an empty problem list is
      // never indexed.
      EXPECT_TRUE(ValidateLevel(*g.level, "gen").empty()) << ValidateLevel(*g.level, "gen")[0];
      Counted n = Count(*g.level);
      EXPECT_EQ(n.gold, r->gold);
      EXPECT_EQ(n.lock1, r->lock1);
      EXPECT_EQ(n.lock2, r->lock2);
      EXPECT_EQ(n.bubbles, r->bubbles);
      EXPECT_EQ(n.balloons, r->balloons);
      EXPECT_EQ(n.chests, r->chests);
      EXPECT_EQ(n.toys, r->toys);
      EXPECT_EQ(n.trees, r->appleTrees);
      EXPECT_EQ(n.boosts, 0) << "the board does not build boosts from a layout";
      // One goal per Destroy goal asked for and per mechanic with pieces to collect.
      size_t goals = (size_t)r->destroyGoals + (r->gold > 0) + (r->bubbles > 0) + (r->balloons > 0) + (r->chests > 0) +
                     (r->toys > 0) + (r->appleTrees > 0);
      // Each comparison in the sum adds 0 or 1, so gold = 3 asks for one goal, not three, while
      // destroyGoals adds its full number. Locks add none.
      EXPECT_EQ(g.level->targets.size(), goals);
      for (size_t i = 0; i < g.level->targets.size(); ++i)
        for (size_t k = i + 1; k < g.level->targets.size(); ++k) EXPECT_FALSE(g.level->targets[i] == g.level->targets[k]);

      Generated again = Generate(*r, seed, "gen"), other = Generate(*r, seed + 1000, "gen");
      ASSERT_TRUE(again.level && other.level);
      EXPECT_EQ(LevelToJson(*g.level), LevelToJson(*again.level)) << "seed " << seed;
      // Only the layout is compared, so a difference elsewhere in the JSON cannot satisfy this.
      EXPECT_NE(LevelToJson(*g.level)["mahjongs"], LevelToJson(*other.level)["mahjongs"]) << "seed " << seed;
    }
}

TEST(LevelGenerator, RefusesWhatItCannotLayOut) {
  struct Case {
    const char* name;
    Recipe recipe;
  };
  Recipe toys, trees, goals, size, none;
  toys.toys = 40;
  trees.appleTrees = 30;
  // One Destroy goal plus one each for gold, bubbles, balloons and chests makes five.
  goals.destroyGoals = 1;
  goals.gold = 1;
  goals.bubbles = 1;
  goals.balloons = 1;
  goals.chests = 1;
  size.rows = 40;
  none.destroyGoals = 0;
  for (const Case& c : {Case{"toys", toys}, Case{"trees", trees}, Case{"five goals", goals}, Case{"size", size},
                        Case{"no goal", none}}) {
    Generated g = Generate(c.recipe, 3, "gen");
    EXPECT_FALSE(g.level) << c.name;
    EXPECT_FALSE(g.error.empty()) << c.name;
  }
}

// Tuning plays real games; a few dozen on an easy recipe are enough to see it place the level
// as a peak: the step limit where about half the casual games are won.
TEST(LevelTuner, PlacesALevelAtItsBandWithRisingStars) {
  Recipe easy;
  easy.suits = {{MahjongTypes::wan, 1, 4}, {MahjongTypes::tong, 1, 3}};
  easy.destroyCount = 4;
  Generated g = Generate(easy, 5, "gen");
  ASSERT_TRUE(g.level) << g.error;
  TuneOptions o;
  o.assetDir = TILEFALL_TEST_ASSET_DIR;
  o.casualGames = 40;
  o.strongGames = 10;
  o.minSteps = 2;
  o.stepCap = 40;
  std::string error;
  const balance::Role peak = balance::Role::Tenth;
  Tuning t = Tune(*g.level, peak, o, error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_TRUE(t.fits) << t.why;
  EXPECT_GE(t.stepLimit, o.minSteps);
  EXPECT_LE(t.stepLimit, o.stepCap);
  EXPECT_GE(t.casual, balance::TargetBand(peak).low);
  EXPECT_LE(t.casual, balance::TargetBand(peak).high);
  // Fatal, because the lines below index the three scores.
  ASSERT_EQ(t.starScores.size(), 3u);
  EXPECT_LT(t.starScores[0], t.starScores[1]);
  EXPECT_LT(t.starScores[1], t.starScores[2]);
  // A level needing more steps than the tuner allows does not fit.
  o.stepCap = o.minSteps;
  // Same recipe and seed as before with destroyCount raised from 4 to 30, while the cap now equals
  // the minimum of 2 steps.
  easy.destroyCount = 30;
  Generated hard = Generate(easy, 5, "gen");
  ASSERT_TRUE(hard.level) << hard.error;
  Tuning no = Tune(*hard.level, peak, o, error);
  EXPECT_FALSE(no.fits);
  // rfind from position 0 can match only at the start, so this tests a prefix and lets the reason
  // go on with details.
  EXPECT_EQ(no.why.rfind("too hard", 0), 0u) << no.why;
}

}  // namespace
}  // namespace tf::levelgen
