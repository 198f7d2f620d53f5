// Items on the real board: apple trees, balloons, chests, toys and bubbles around matches.
#include <set>

#include "boost_fixture.h"

namespace tf::test {
namespace {

// The fixed layer is one flat row-major list, so cell (row, col) sits at col count times row plus
// col; on a four-wide level, cell (1, 0) is entry 4. The trailing 0 leaves the bubble unlocked.
void AddBubble(Level& level, int row, int col) { level.fixLayer[(size_t)level.col * row + col] = {FixTargetType::Bubble, 0}; }

// Gives -1 when the cell holds no bubble or the bubble has no image. No scale expected below is
// negative, so a vanished bubble fails the comparison instead of passing or crashing.
float BubbleScale(Board* b, int row, int col) {
  auto* bubble = dynamic_cast<Bubble*>(b->fixItems.Get(row, col));
  return bubble && bubble->image() ? bubble->image()->localScale.x : -1.f;
}

// A free tree pays out at each of the three matches. A tree with lock 2 loses one level at the
// first match and one at the second, so only the third match collects from it.
TEST_F(BoostScene, AppleTreesYieldOnEveryTouchOnceFree) {
  struct Case {
    int lock;
    std::vector<int> collected;  // apple-tree collections after each of three matches
  };
  for (const Case& tc : {Case{0, {1, 2, 3}}, Case{2, {0, 0, 1}}}) {
    SCOPED_TRACE(tc.lock);
    // Three layers of pairs beside a tree; each drop completes the lowest pair.
    Play(MakeLevel({"w7 w7 . .", "w6 w6 . .", "w5 w5 . A"}, {"w5", "w6", "w7"}));
    At<AppleTree>(0, 3)->SetLockLevel(tc.lock);
    for (int i = 0; i < 3; ++i) {
      Drop(2);
      ASSERT_TRUE(Settle());
      EXPECT_EQ(items->Collected("appleTree"), tc.collected[i]) << "after match " << i + 1;
    }
    AppleTree* tree = At<AppleTree>(0, 3);
    ASSERT_TRUE(tree) << "a tree is never used up";
    EXPECT_EQ(tree->lockedLevel, 0);
  }
}

// One balloon lies above the second w5, the other beside the cell where the dropped tile lands, so
// a single match touches both. They must be reported in one emission with a count of 2, and be
// destroyed in the same batch as the three w5.
TEST_F(BoostScene, TwoBalloonsBurstInOneCollectionAndLeaveWithTheMatch) {
  Play(MakeLevel({". L . .", "w5 w5 . L"}, {"w5"}));
  Drop(2);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(items->Emissions("ballon"), 1);
  EXPECT_EQ(items->Collected("ballon"), 2);
  ASSERT_FALSE(items->destroys.empty());
  const auto& d = items->destroys.back();
  EXPECT_EQ(std::count(d.begin(), d.end(), "l"), 2);
  EXPECT_EQ(std::count(d.begin(), d.end(), "w5"), 3);
  EXPECT_TRUE(board->Pieces().empty());
}

TEST_F(BoostScene, AFreeChestOpensIntoABoostInItsCell) {
  Play(MakeLevel({"w5 w5 . C"}, {"w5"}));
  // Without a type of its own a chest draws one of the three small boosts.
  Chest* probe = At<Chest>(0, 3);
  std::set<BoostType> drawn;
  // With three equally likely boosts, 60 draws would miss one of them about once in ten billion
  // runs, so the exact comparison with the full set is practical.
  for (int i = 0; i < 60; ++i) drawn.insert(probe->OpenType());
  EXPECT_EQ(drawn, (std::set<BoostType>{BoostType::Bomb, BoostType::MissileH, BoostType::MissileV}));
  Drop(2);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(items->Collected("chest"), 1);
  Boost* b = At<Boost>(0, 3);
  ASSERT_TRUE(b);
  EXPECT_TRUE(drawn.count(b->type));
  EXPECT_FALSE(At<Chest>(0, 3));

  Play(MakeLevel({"w5 w5 . C"}, {"w5"}));
  // A type set on the chest before the drop wins over the draw. MagicBall is not among the three
  // drawn boosts, so it cannot appear here by luck.
  At<Chest>(0, 3)->boostType = BoostType::MagicBall;
  Drop(2);
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(At<Boost>(0, 3));
  EXPECT_EQ(At<Boost>(0, 3)->type, BoostType::MagicBall);
}

// The match clears row 0, the toy drops from row 1 to row 0 and is collected, and t1 then falls
// from row 2 into the freed cell. The last destroy batch holds the toy alone, apart from the
// match.
TEST_F(BoostScene, AToyReachingTheBottomIsCollectedAndTheColumnFallsAgain) {
  Play(MakeLevel({"t1 . .", "Y . .", "w5 w5 ."}, {"w5"}));
  Drop(2);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(items->Collected("toy"), 1);
  EXPECT_EQ(PieceName(board->mahjongs.Get(0, 0)), "t1");
  EXPECT_FALSE(board->mahjongs.Get(1, 0));
  ASSERT_FALSE(items->destroys.empty());
  EXPECT_EQ(items->destroys.back(), (std::vector<std::string>{"y"}));
}

TEST_F(BoostScene, ABubbleGoesWithTheTileOnItUnlessTheTileIsLocked) {
  for (int lock : {0, 1}) {
    SCOPED_TRACE(lock);
    auto level = MakeLevel({"w5 w5 ."}, {"w5"});
    // Entry 1 is cell (0, 1), the same cell that gets the bubble. With lock 1 the match spends
    // itself on the lock: the tile stays with lock 0, and so does the bubble under it.
    level->mahjongs[1].lockedLevel = lock;
    AddBubble(*level, 0, 1);
    Play(level);
    Drop(2);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(items->Collected("bubble"), lock ? 0 : 1);
    EXPECT_EQ(board->fixItems.Get(0, 1) != nullptr, lock == 1);
    EXPECT_EQ(board->bubbleList.size(), lock ? 1u : 0u);
    if (lock) EXPECT_EQ(board->mahjongs.Get(0, 1)->lockedLevel, 0);
  }
}

TEST_F(BoostScene, BubblesShrinkWhenTheirCellEmptiesAndGrowUnderALandedTile) {
  auto level = MakeLevel({"t1 . . .", "w5 w5 . ."}, {"w5", "t3"});
  AddBubble(*level, 1, 0);  // under t1, which falls away
  AddBubble(*level, 0, 3);  // an empty cell until t3 lands
  Play(level);
  // The scales are read after 0.4 seconds of play, here and after both drops, so that a change of
  // size has time to finish.
  harness->StepSeconds(0.4);
  EXPECT_FLOAT_EQ(BubbleScale(board, 1, 0), 1.f);
  EXPECT_FLOAT_EQ(BubbleScale(board, 0, 3), 0.8f);
  Drop(2);
  ASSERT_TRUE(Settle());
  harness->StepSeconds(0.4);
  EXPECT_FLOAT_EQ(BubbleScale(board, 1, 0), 0.8f);
  Drop(3);
  ASSERT_TRUE(Settle());
  harness->StepSeconds(0.4);
  EXPECT_FLOAT_EQ(BubbleScale(board, 0, 3), 1.f);
  EXPECT_EQ(items->Collected("bubble"), 0);
}

}  // namespace
}  // namespace tf::test
