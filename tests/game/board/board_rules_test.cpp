// The board's rules on plain grids: columns, the game rectangle, landing, matches, boost
// choice, areas, gravity and a whole chain.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/board/grid_rules.h"

namespace tf::rules {
namespace {

constexpr float W = Configs::MahjongRect.x;
constexpr float H = Configs::MahjongRect.y;

float ColumnX(int c, int cols) { return W * c + W / 2 - W * cols / 2; }

std::vector<CellPos> Sorted(std::vector<CellPos> v) {
  std::sort(v.begin(), v.end(), [](CellPos a, CellPos b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
  return v;
}

TEST(BoardRules, RoundHalfToEven) {
  struct Case { double v; int want; };
  for (auto [v, want] : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {1.49, 1},
                         {1.51, 2}, {2.4999999, 2}, {4.5000004, 4}, {7.0, 7}})
    EXPECT_EQ(RoundHalfToEven(v), want) << v;
}

TEST(BoardRules, ColumnUnderPoint) {
  for (int cols : {7, 8, 10}) {
    for (int c = 0; c < cols; ++c) {
      EXPECT_EQ(ColumnAt(ColumnX(c, cols), cols, W), c) << cols << " columns, centre of " << c;
      EXPECT_EQ(ColumnAt(ColumnX(c, cols) + W * 0.45f, cols, W), c);
      EXPECT_EQ(ColumnAt(ColumnX(c, cols) - W * 0.45f, cols, W), c);
    }
    // Exactly between two columns the even one wins.
    for (int c = 0; c + 1 < cols; ++c) {
      float between = ColumnX(c, cols) + W / 2;
      EXPECT_EQ(ColumnAt(between, cols, W), c % 2 == 0 ? c : c + 1) << cols << " columns, between " << c;
    }
    // Every x has a column.
    EXPECT_EQ(ColumnAt(-1000.f, cols, W), 0);
    EXPECT_EQ(ColumnAt(1000.f, cols, W), cols - 1);
  }
  EXPECT_EQ(ColumnAt(std::nanf(""), 10, W), 0);
}

TEST(BoardRules, ReleaseColumn) {
  EXPECT_EQ(ReleaseColumn(10), 4);
  EXPECT_EQ(ReleaseColumn(8), 3);
  EXPECT_EQ(ReleaseColumn(7), 3);
  EXPECT_EQ(ReleaseColumn(6), 3);
}

TEST(BoardRules, GameRectangleIncludesTheBandAboveTheTopRow) {
  const int rows = 10, cols = 10;
  eng::Vec2 board{0, 0.5f}, rect{W * cols, H * rows};
  float top = board.y + rect.y / 2, bottom = board.y - rect.y / 2;
  EXPECT_TRUE(OnGameRect({0, top + H * 0.5f}, board, rect, H));    // in the band
  EXPECT_TRUE(OnGameRect({0, top + H * 0.99f}, board, rect, H));
  EXPECT_FALSE(OnGameRect({0, top + H * 1.01f}, board, rect, H));   // above the band
  EXPECT_FALSE(OnGameRect({0, bottom - 0.01f}, board, rect, H));    // just below the bottom row
  EXPECT_TRUE(OnGameRect({0, bottom + 0.01f}, board, rect, H));
  EXPECT_FALSE(OnGameRect({rect.x / 2 + 0.01f, 0}, board, rect, H));
  EXPECT_TRUE(OnGameRect({-rect.x / 2 + 0.01f, 0}, board, rect, H));
  // Before a board is built its rectangle is empty: nothing is on it.
  EXPECT_FALSE(OnGameRect({0, 0}, {0, 0}, {0, 0}, H));
}

TEST(BoardRules, LandingRowAndBlockedWalk) {
  Grid g = Grid::Parse({
      "w1 . .",
      "w2 . .",
      "w3 t1 .",
  });
  EXPECT_EQ(LandingRow(g, 0), 3);  // full: one above the top row
  EXPECT_EQ(LandingRow(g, 1), 1);
  EXPECT_EQ(LandingRow(g, 2), 0);
  // A floating piece over an emptied cell: the tile takes the first empty row from the bottom.
  Grid f = Grid::Parse({"l", ".", "w1"});
  EXPECT_EQ(LandingRow(f, 0), 1);

  // Row 0: walking from column 2 toward 0 stops before column 1's piece.
  EXPECT_EQ(BlockedColumn(g, 2, 0, 0), 2);
  EXPECT_EQ(BlockedColumn(g, 2, 0, 1), 1);
  EXPECT_EQ(BlockedColumn(g, 1, 2, 2), 2);
  EXPECT_EQ(BlockedColumn(g, 1, 1, 2), 1);
}

struct MatchCase {
  const char* name;
  std::vector<std::string> grid;
  CellPos landed;
  GameMode mode;
  std::vector<CellPos> want;  // empty: no match
};

TEST(BoardRules, FindMatchTable) {
  const GameMode R = GameMode::Ravelle, M = GameMode::Mahjong;
  std::vector<MatchCase> cases = {
      {"L of three wan 5", {"w5 . .", "w5 w5 ."}, {0, 1}, R, {{0, 0}, {1, 0}, {0, 1}}},
      {"diagonal of three wan 5", {". . w5", ". w5 .", "w5 . ."}, {1, 1}, R, {}},
      {"two alike do not match", {"w5 w5 ."}, {0, 1}, R, {}},
      {"landed at the right end", {"t3 t4 t5"}, {0, 2}, R, {{0, 0}, {0, 1}, {0, 2}}},
      {"landed at the left end", {"t5 t4 t3"}, {0, 0}, R, {{0, 0}, {0, 1}, {0, 2}}},
      {"landed in the middle", {"t4 t5 t6"}, {0, 1}, R, {{0, 0}, {0, 1}, {0, 2}}},
      {"falling numbers in the middle", {"t6 t5 t4"}, {0, 1}, R, {{0, 0}, {0, 1}, {0, 2}}},
      {"gap does not match", {"i2 i3 i5"}, {0, 1}, R, {}},
      {"step changes direction", {"i2 i3 i2"}, {0, 1}, R, {}},
      {"mixed suits do not run", {"t3 w4 t5"}, {0, 1}, R, {}},
      {"downward run", {"i3", "i2", "i1"}, {2, 0}, R, {{0, 0}, {1, 0}, {2, 0}}},
      {"no upward run", {"i1", "i2", "i3"}, {0, 0}, R, {}},
      {"feng run in Ravelle mode", {"f1 f2 f3"}, {0, 2}, R, {{0, 0}, {0, 1}, {0, 2}}},
      {"feng run not in Mahjong mode", {"f1 f2 f3"}, {0, 2}, M, {}},
      {"feng run in the middle not in Mahjong mode", {"f1 f2 f3"}, {0, 1}, M, {}},
      {"feng triple in Mahjong mode", {"f2 f2 f2"}, {0, 1}, M, {{0, 0}, {0, 1}, {0, 2}}},
      {"number run in Mahjong mode", {"w3 w4 w5"}, {0, 2}, M, {{0, 0}, {0, 1}, {0, 2}}},
      {"downward run in Mahjong mode", {"i3", "i2", "i1"}, {2, 0}, M, {{0, 0}, {1, 0}, {2, 0}}},
      {"falling run from the middle in Mahjong mode", {"t6 t5 t4"}, {0, 1}, M, {{0, 0}, {0, 1}, {0, 2}}},
      {"locked tiles match", {"W5 w5 W5"}, {0, 1}, R, {{0, 0}, {0, 1}, {0, 2}}},
      {"items never match", {"a a a"}, {0, 1}, R, {}},
      {"long run from the middle", {"w1 w2 w3 w4 w5"}, {0, 2}, R, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
      {"run and group together", {"w5 . .", "w5 . .", "w5 w6 w7"}, {0, 0}, R,
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}},
      {"run of two is no run", {"w5 w5 w6", "w5 . ."}, {1, 1}, R, {{0, 0}, {1, 0}, {1, 1}}},
      {"group and run share the landed tile", {"w5 w5 w6 w7", "w5 . . ."}, {1, 1}, R,
       {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
      {"empty cell", {". w5 w5"}, {0, 0}, R, {}},
  };
  for (auto& tc : cases) {
    Grid g = Grid::Parse(tc.grid);
    auto got = FindMatch(g, tc.landed, tc.mode);
    EXPECT_EQ(Sorted(got), Sorted(tc.want)) << tc.name;
    if (!got.empty()) {
      EXPECT_EQ(std::count(got.begin(), got.end(), tc.landed), 1) << tc.name << ": landed tile once";
    }
  }
}

TEST(BoardRules, FindSameIsFourConnectedAndIgnoresLocksAndGold) {
  Grid g = Grid::Parse({
      "w5 w5 t5",
      "t5 W5 w5",
      "w5 t5 w5",
  });
  g.At(0, 2).isSpecial = true;
  auto same = FindSame(g, {2, 0});
  EXPECT_EQ(same.front(), (CellPos{2, 0}));
  EXPECT_EQ(Sorted(same), Sorted({{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}));
}

TEST(BoardRules, BoostTypeBySizeAndShape) {
  struct Case { const char* name; std::vector<CellPos> cells; BoostType want; };
  std::vector<Case> cases = {
      {"three", {{0, 0}, {0, 1}, {0, 2}}, BoostType::None},
      {"four", {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, BoostType::Bomb},
      {"five in a column", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, BoostType::MissileV},
      {"five in a row", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, BoostType::MissileH},
      {"L of 3 x 3", {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}, BoostType::MissileH},
      {"tall five", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}, BoostType::MissileV},
      {"six", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}, BoostType::BigBomb},
      {"seven", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}}, BoostType::MagicBall},
      {"nine", {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}, BoostType::MagicBall},
  };
  for (auto& tc : cases) EXPECT_EQ(ChooseBoostType(tc.cells), tc.want) << tc.name;
}

TEST(BoardRules, BoostAreasInFiringOrder) {
  // A bomb in a corner is clipped to the board.
  EXPECT_EQ(BoostArea(BoostType::Bomb, {0, 0}, 10, 10),
            (std::vector<CellPos>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  EXPECT_EQ(BoostArea(BoostType::Bomb, {5, 5}, 10, 10).size(), 9u);
  EXPECT_EQ(BoostArea(BoostType::BigBomb, {5, 5}, 10, 10).size(), 25u);
  EXPECT_EQ(BoostArea(BoostType::BigBomb, {0, 9}, 10, 10).size(), 9u);
  EXPECT_EQ(BoostArea(BoostType::MagicBall, {3, 3}, 8, 7).size(), 56u);
  // Row first, then the rest of the column, the crossing cell once.
  auto hv = BoostArea(BoostType::MissileHV, {1, 2}, 3, 4);
  EXPECT_EQ(hv, (std::vector<CellPos>{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 2}, {2, 2}}));
  EXPECT_EQ(BoostArea(BoostType::MissileV, {1, 2}, 3, 4), (std::vector<CellPos>{{0, 2}, {1, 2}, {2, 2}}));
  auto bm = BoostArea(BoostType::BombMissileH, {0, 0}, 3, 3);
  EXPECT_EQ(std::vector<CellPos>(bm.begin(), bm.begin() + 4), (std::vector<CellPos>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(bm.size(), 8u);  // rows 0-1 and columns 0-1 of a 3 x 3 board
  // Values without an area (reachable by merging) clear only the boost itself.
  EXPECT_EQ(BoostArea(static_cast<BoostType>(8), {2, 2}, 5, 5), (std::vector<CellPos>{{2, 2}}));
}

TEST(BoardRules, GravityFillsGapsColumnByColumn) {
  Grid g = Grid::Parse({
      "t1 t2 .",
      ".  i1 .",
      "w3 w4 i9",
      "w1 w2 i8",
  });
  // Destroy (1,1) first, then (0,0): column 1 is handled before column 0.
  auto res = ApplyGravity(g, {{1, 1}, {0, 0}});
  EXPECT_EQ(g.Format(), (std::vector<std::string>{
                            ". . .",
                            ". t2 .",
                            "t1 i1 i9",
                            "w3 w2 i8",
                        }));
  EXPECT_EQ(res.moves, (std::vector<FallMove>{
                           {{2, 1}, {1, 1}}, {{3, 1}, {2, 1}}, {{1, 0}, {0, 0}}, {{3, 0}, {1, 0}}}));
  // Lowest row first; within a row the order of the moves.
  EXPECT_EQ(res.moved, (std::vector<CellPos>{{0, 0}, {1, 1}, {1, 0}, {2, 1}}));
  // Off-board cells are ignored rather than trusted.
  auto none = ApplyGravity(g, {{-1, -1}, {9, 0}});
  EXPECT_TRUE(none.moves.empty());
}

TEST(BoardRules, ChainCountsEveryMatchAndLeavesBoosts) {
  // w5 lands in row 1 of column 1 and clears with the two w5 of column 0; the t4 above them
  // falls into row 0 beside t4 t4 and clears as a second match.
  Grid g = Grid::Parse({
      "t4 .  .",
      "w5 .  .",
      "w5 t4 t4",
  });
  auto res = ResolveDrop(g, 1, Cell::Tile(MahjongTypes::wan, 5), GameMode::Ravelle);
  EXPECT_FALSE(res.failed);
  EXPECT_EQ(res.landed, (CellPos{1, 1}));
  EXPECT_EQ(res.combo, 2);
  EXPECT_EQ(res.removed, 6);
  EXPECT_EQ(g.Format(), (std::vector<std::string>{". . .", ". . .", ". . ."}));

  // Four in a row: the landed cell keeps a bomb; a locked tile loses its lock and stays.
  Grid b = Grid::Parse({". . . . .", "w5 W5 w5 . t1"});
  auto four = ResolveDrop(b, 3, Cell::Tile(MahjongTypes::wan, 5), GameMode::Ravelle);
  EXPECT_EQ(four.combo, 1);
  EXPECT_EQ(four.boosts, (std::vector<BoostType>{BoostType::Bomb}));
  EXPECT_EQ(b.Format(), (std::vector<std::string>{". . . . .", ". w5 . b t1"}));
  EXPECT_EQ(b.At(0, 3).boostType, BoostType::Bomb);

  // A full column fails and changes nothing.
  Grid full = Grid::Parse({"w1", "w2"});
  auto before = full.Format();
  EXPECT_TRUE(ResolveDrop(full, 0, Cell::Tile(MahjongTypes::wan, 3), GameMode::Ravelle).failed);
  EXPECT_EQ(full.Format(), before);
}

TEST(BoardRules, LevelLayoutAndParseErrors) {
  Level lv;
  lv.row = 2;
  lv.col = 3;
  lv.mahjongs.assign(6, {});
  lv.fixLayer.assign(6, {});
  lv.mahjongs[0] = {MahjongTypes::tong, 3};
  lv.mahjongs[1] = {MahjongTypes::boost, 1};   // layouts never place boosts
  lv.mahjongs[2] = {MahjongTypes::toy, 1, false, false, false, 2};
  lv.mahjongs[3] = {MahjongTypes::bubble, 1};  // bubbles live in the fixed layer only
  lv.mahjongs[5] = {MahjongTypes::wan, 7, false, false, true, 2};
  Grid g = Grid::FromLevel(lv);
  EXPECT_EQ(g.Format(), (std::vector<std::string>{". . W7", "t3 . y"}));
  EXPECT_TRUE(g.At(0, 2).disableDestroy);
  EXPECT_EQ(g.At(0, 2).lockedLevel, 0);
  EXPECT_TRUE(g.At(1, 2).isSpecial);
  // A layout shorter than rows x columns leaves the missing cells empty.
  lv.mahjongs.resize(2);
  EXPECT_EQ(Grid::FromLevel(lv).Format(), (std::vector<std::string>{". . .", "t3 . ."}));

  EXPECT_THROW(Grid::Parse({"w1 w2", "w3"}), std::invalid_argument);
  EXPECT_THROW(Grid::Parse({"x1"}), std::invalid_argument);
  EXPECT_THROW(Grid::Parse({"w"}), std::invalid_argument);
}

}  // namespace
}  // namespace tf::rules
