// Matching and clearing on the real board: what a drop clears, locks, boosts by match size,
// the two destroy events of a boost match, and a chain's combo.
#include <algorithm>

#include "board_fixture.h"
#include "engine/ui/text.h"
#include "game/board/score_pool.h"

namespace tf::test {
namespace {

// Works on a copy, so the logged event keeps its own order. Comparing through it checks which
// pieces went, not the order they were reported in.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The rows are written top first, but cleared positions count rows from the bottom: in a layout of
// three lines, "w5@1,0" is the middle one.
struct DropCase {
  const char* name;
  std::vector<std::string> rows;  // top row first
  const char* tile;
  int col;
  GameMode mode;
  std::vector<std::string> cleared;  // "w5@row,col"; empty: nothing clears
};

TEST_F(BoardScene, WhatADropClears) {
  const GameMode R = GameMode::Ravelle, M = GameMode::Mahjong;
  // Each layout keeps its top row empty, so the drop column has room. In the diagonal case the
  // tile uses it, landing at 2,2 on top of i2 and i3.
  std::vector<DropCase> cases = {
      {"L of three wan 5", {". . . .", "w5 . . .", "w5 . . ."}, "w5", 1, R, {"w5@0,0", "w5@1,0", "w5@0,1"}},
      {"diagonal of three wan 5", {". . . .", ". w5 i3 .", "w5 i1 i2 ."}, "w5", 2, R, {}},
      {"run with the landed tile at the end", {". . . .", "t3 t4 . ."}, "t5", 2, R, {"t3@0,0", "t4@0,1", "t5@0,2"}},
      {"run with the landed tile at the start", {". . . .", ". t4 t3 ."}, "t5", 0, R, {"t5@0,0", "t4@0,1", "t3@0,2"}},
      {"run with the landed tile in the middle", {". . . .", "t4 . t6 ."}, "t5", 1, R, {"t4@0,0", "t5@0,1", "t6@0,2"}},
      {"a gap does not run", {". . . .", "i2 . i5 ."}, "i3", 1, R, {}},
      {"downward run", {". . . .", "i2 . . .", "i1 . . ."}, "i3", 0, R, {"i3@2,0", "i2@1,0", "i1@0,0"}},
      {"feng run in Ravelle mode", {". . . .", "f1 f2 . ."}, "f3", 2, R, {"f1@0,0", "f2@0,1", "f3@0,2"}},
      {"no feng run in Mahjong mode", {". . . .", "f1 f2 . ."}, "f3", 2, M, {}},
      {"number run in Mahjong mode", {". . . .", "t3 t4 . ."}, "t5", 2, M, {"t3@0,0", "t4@0,1", "t5@0,2"}},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Play(MakeLevel(tc.rows, {tc.tile}));
    // The mode has to be in place before the drop, because it decides the match: f1 f2 f3 clears
    // under Ravelle and stays under Mahjong.
    SetMode(tc.mode);
    Drop(tc.col);
    auto destroyed = log->All(events::kDestroyMahjongs);
    if (tc.cleared.empty()) {
      EXPECT_TRUE(destroyed.empty());
      // With nothing cleared, the column holds its old pieces plus the new one. Each line is
      // parsed as a grid of its own, hence row 0; the diagonal case gives 2 + 1 = 3.
      EXPECT_EQ(board->Snapshot().Height(tc.col), (int)std::count_if(tc.rows.begin(), tc.rows.end(), [&](const std::string& r) {
                  return rules::Grid::Parse({r}).Occupied(0, tc.col);
                }) + 1);
    } else {
      // These matches are all of three, too small for a boost, so a single event carries every
      // piece.
      ASSERT_EQ(destroyed.size(), 1u);
      EXPECT_EQ(Sorted(destroyed[0].pieces), Sorted(tc.cleared));
      for (auto& p : tc.cleared) {
        // Picks the digits out of "w5@1,0" by position, which works only for two-character names
        // and single-digit rows and columns.
        int r = p[3] - '0', c = p[5] - '0';
        // No case has a piece above a cleared cell; one would fall in and make this check fail.
        EXPECT_FALSE(board->mahjongs.Get(r, c)) << p << " is still on the board";
      }
    }
    // The event checks count the whole log, so each case needs a fresh scene. The last SetUp pairs
    // with the TearDown that gtest runs itself.
    TearDown();
    SetUp();
  }
}

TEST_F(BoardScene, LockedTileInAMatchLosesALevelAndStays) {
  auto level = MakeLevel({". . . .", "w5 w5 . ."}, {"w5"});
  // Cells are stored row by row from the bottom, so index 1 is row 0, column 1: the middle tile of
  // the coming match.
  level->mahjongs[1].lockedLevel = 2;
  Play(level);
  Drop(2);
  auto destroyed = log->All(events::kDestroyMahjongs);
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(Sorted(destroyed[0].pieces), Sorted({"w5@0,0", "w5@0,2"}));
  Mahjong* locked = board->mahjongs.Get(0, 1);
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->lockedLevel, 1);
  EXPECT_EQ(Grid()[1], ". W5 . .");
  // Two pieces share the points of a pair: 10 each.
  ScorePool* pool = ScorePool::Find();
  ASSERT_TRUE(pool);
  auto shown = pool->Showing();
  ASSERT_EQ(shown.size(), 2u);
  for (auto* t : shown) EXPECT_EQ(t->text(), "+10");
}

struct BoostCase {
  const char* name;
  std::vector<std::string> rows;
  int col;
  BoostType want;
  int landedRow;
  int finalRow;  // where the boost rests once the cleared pieces under it are gone
};

TEST_F(BoardScene, BigMatchesLeaveABoostInTheLandedCell) {
  // The dropped w5 counts toward the size, so three in the layout make a match of four. At five
  // the shape decides: a column gives MissileV, while the L, as wide as it is tall, gives
  // MissileH.
  std::vector<BoostCase> cases = {
      {"four in a row", {". . . .", "w5 w5 w5 ."}, 3, BoostType::Bomb, 0, 0},
      {"five in a column", {". .", "w5 .", "w5 .", "w5 .", "w5 ."}, 0, BoostType::MissileV, 4, 0},
      {"five in a row", {". . . . .", "w5 w5 . w5 w5"}, 2, BoostType::MissileH, 0, 0},
      {"L of 3 x 3", {". . .", "w5 . .", "w5 . .", "w5 w5 ."}, 2, BoostType::MissileH, 0, 0},
      {"six", {". . . . . .", "w5 w5 w5 . w5 w5"}, 3, BoostType::BigBomb, 0, 0},
      {"seven", {". . . . . . .", "w5 w5 w5 . w5 w5 w5"}, 3, BoostType::MagicBall, 0, 0},
  };
  for (auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Play(MakeLevel(tc.rows, {"w5"}));
    Drop(tc.col);
    // The cast gives null for an empty cell or an ordinary tile, so the assert below stops the
    // test before the boost is read.
    auto* boost = dynamic_cast<Boost*>(board->mahjongs.Get(tc.finalRow, tc.col));
    ASSERT_TRUE(boost);
    EXPECT_EQ(boost->type, tc.want);
    EXPECT_EQ(boost->row, tc.finalRow);
    EXPECT_EQ(boost->col, tc.col);
    // The landed tile goes first, alone, then the others.
    auto destroyed = log->All(events::kDestroyMahjongs);
    ASSERT_EQ(destroyed.size(), 2u);
    // The event names the cell where the tile landed, before anything falls: "w5@4,0" for the
    // column of five, though its boost ends in row 0.
    std::string landed = "w5@" + std::to_string(tc.landedRow) + "," + std::to_string(tc.col);
    EXPECT_EQ(destroyed[0].pieces, std::vector<std::string>{landed});
    EXPECT_EQ(std::count(destroyed[1].pieces.begin(), destroyed[1].pieces.end(), landed), 0);
    int matched = 0;
    // Every w in a layout belongs to the match, so counting the letter gives the size of the
    // second event, 5 in the case of six.
    for (auto& r : tc.rows) matched += (int)std::count(r.begin(), r.end(), 'w');
    EXPECT_EQ((int)destroyed[1].pieces.size(), matched);
    // Only the boost is left.
    auto g = board->Snapshot();
    int pieces = 0;
    for (int c = 0; c < g.cols(); ++c) pieces += g.Height(c);
    EXPECT_EQ(pieces, 1);
    TearDown();
    SetUp();
  }
}

TEST_F(BoardScene, ChainCountsAsACombo) {
  // w5 clears with the two w5 of column 0; the t4 above them falls beside t4 t4 and clears too.
  Play(MakeLevel({
      ".  .  .",
      "t4 .  .",
      "w5 .  .",
      "w5 t4 t4",
  }, {"w5"}));
  Drop(1);
  auto names = log->Names({events::kLevelLoaded, events::kStartGame, events::kGameReadyPlay});
  EXPECT_EQ(names, (std::vector<std::string>{events::kDestroyMahjongs, events::kDestroyMahjongs, events::kMakeCombo,
                                             events::kOneStep}));
  // The value is the number of clears in the chain, sent once after the last of them.
  EXPECT_EQ(log->Last(events::kMakeCombo)->value, 2);
  auto second = log->All(events::kDestroyMahjongs)[1];
  // The first t4 started in row 2 and is reported at 0,0, so positions in a later clear are those
  // after the fall.
  EXPECT_EQ(Sorted(second.pieces), Sorted({"t4@0,0", "t4@0,1", "t4@0,2"}));
  EXPECT_EQ(Grid(), (std::vector<std::string>{". . .", ". . .", ". . .", ". . ."}));
  // A single clear is no combo.
  Drop(1);
  EXPECT_EQ(log->Count(events::kMakeCombo), 1);
}

TEST_F(BoardScene, PiecesAboveAClearFallIntoTheGap) {
  Play(MakeLevel({
      "t7 .  .",
      "t8 .  .",
      "w5 .  .",
      "w5 i1 .",
  }, {"w5"}));
  // Taken before the drop, so the checks below follow the same two objects down rather than
  // whatever fills the cells.
  Mahjong* t7 = board->mahjongs.Get(3, 0);
  Mahjong* t8 = board->mahjongs.Get(2, 0);
  // The tile lands on i1 at 1,1 and clears with both w5 of column 0, so t8 falls from row 2 to 0
  // and t7 from 3 to 1.
  Drop(1);
  EXPECT_EQ(Grid(), (std::vector<std::string>{". . .", ". . .", "t7 . .", "t8 i1 ."}));
  EXPECT_EQ(t8->row, 0);
  EXPECT_EQ(t7->row, 1);
  // The grid, the piece's own row and its position on the board must agree once the fall has
  // ended.
  EXPECT_NEAR(t7->object()->localPosition.y, board->GetLocalPosition(1, 0).y, 1e-3);
}

}  // namespace
}  // namespace tf::test
