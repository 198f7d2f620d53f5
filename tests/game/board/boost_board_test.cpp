// Firing boosts on the real board: a lone missile, merging, chains, the merge table, the
// win's firing order, chests in an area and the player's boosters.
#include <set>

#include "boost_fixture.h"
#include "game/board/lighting_effect.h"

namespace tf::test {
namespace {

// Rows top-down of suit tiles that match nothing: orthogonal neighbours are never of one kind.
std::vector<std::string> Filler(int rows, int cols, std::vector<std::pair<int, int>> holes = {}) {
  // Holes are (row, column) pairs with row 0 at the bottom, while the strings go out top row
  // first, so the loop counts r down. The suit follows the parity of r + c, so a step in one
  // direction always swaps "t" and "w": (0, 0) is "t1", (0, 1) is "w2" and (1, 0) is "w4".
  std::vector<std::string> out;
  for (int r = rows - 1; r >= 0; --r) {
    std::string line;
    for (int c = 0; c < cols; ++c) {
      bool hole = std::find(holes.begin(), holes.end(), std::pair{r, c}) != holes.end();
      std::string cell = hole ? "." : std::string((r + c) % 2 ? "w" : "t") + std::to_string(1 + (r * 3 + c) % 9);
      line += (c ? " " : "") + cell;
    }
    out.push_back(line);
  }
  return out;
}

int CountPieces(Board* b, MahjongTypes kind) {
  int n = 0;
  for (Mahjong* m : b->Pieces()) n += m->mahjongTypes == kind;
  return n;
}

TEST_F(BoostScene, MissileAloneOnItsRowTakesOnlyItself) {
  Play(MakeLevel({"t1 w3 t5 w7", ". . . .", "w2 t4 w6 t8"}));
  Place(1, 1, BoostType::MissileH);
  // The log is cumulative, so the test compares with the count before the tap instead of with
  // zero.
  int steps = log->Count(events::kOneStep);
  Tap(1, 1);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(items->boosters.size(), 1u);
  ASSERT_FALSE(items->destroys.empty());
  EXPECT_EQ(items->destroys.back(), (std::vector<std::string>{"b"}));
  EXPECT_EQ(Popups(), 0) << "a boost shows no popup";
  EXPECT_EQ(rules::kBoostScoreBase, 10);
  EXPECT_EQ(PieceName(board->mahjongs.Get(1, 1)), "w3") << "the tile above falls into the gap";
  EXPECT_EQ(log->Count(events::kOneStep), steps) << "firing a boost is not a step";
  EXPECT_EQ(log->Count(events::kMakeCombo), 0);
  EXPECT_TRUE(board->ready);
}

TEST_F(BoostScene, TwoAdjacentBombsMergeIntoABigBomb) {
  // The 5 x 5 around (2, 2) covers rows 0 to 4 and columns 0 to 4, 25 of the 35 cells, and so
  // leaves 5 x 2 = 10 pieces.
  Play(MakeLevel(Filler(5, 7, {{2, 2}, {2, 3}})));
  eng::Handle<Boost> b(Place(2, 2, BoostType::Bomb));
  Place(2, 3, BoostType::Bomb);
  BoostType fired = BoostType::None;
  // The merged type has to be read while the boost fires: once the board has settled the piece is
  // gone and the handle is empty.
  items->onBooster = [&] { fired = b ? b->type : BoostType::None; };
  Tap(2, 2);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(fired, BoostType::BigBomb);
  // The 5 x 5 around the tapped cell is gone; the last two columns stay whole.
  EXPECT_EQ(board->Pieces().size(), 10u);
  for (int r = 0; r < 5; ++r)
    for (int c = 5; c < 7; ++c) EXPECT_TRUE(board->mahjongs.Get(r, c)) << r << "," << c;
  EXPECT_EQ(CountPieces(board, MahjongTypes::boost), 0);
}

TEST_F(BoostScene, MissileCatchesABombThatFiresAfterTheMissilesPiecesAreGone) {
  // The missile's column holds three tiles and the bomb at (3, 2). The bomb's 3 x 3 adds six tiles
  // from columns 1 and 3, as (2, 2) and (4, 2) already went with the column. That makes 9 tiles
  // and 2 boosts, and 25 - 11 = 14 pieces stay.
  Play(MakeLevel(Filler(5, 5, {{0, 2}, {3, 2}})));
  Place(0, 2, BoostType::MissileV);
  Place(3, 2, BoostType::Bomb);
  // These handles are taken before the tap because gravity later puts other pieces into the same
  // cells. The tile at (1, 2) lies outside the bomb's area, so only the missile can have removed
  // it.
  eng::Handle<Mahjong> below(board->mahjongs.Get(1, 2)), above(board->mahjongs.Get(4, 2));
  bool columnGoneAtSecond = false;
  items->onBooster = [&] {
    // ItemLog records the time before it calls onBooster, so a size of 2 means the second boost is
    // firing at this moment.
    if (items->boosters.size() == 2)
      columnGoneAtSecond = !below->object()->activeInHierarchy() && !above->object()->activeInHierarchy();
  };
  Tap(0, 2);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(items->boosters.size(), 2u) << "both boosts emit make-booster";
  EXPECT_TRUE(columnGoneAtSecond);
  // The small tolerance absorbs rounding in the difference of two clock times.
  EXPECT_GE(items->boosters[1] - items->boosters[0], 0.6 - 1e-6);
  // One gravity step for the whole chain: the column and the bomb's 3 x 3 (9 tiles, 2 boosts).
  ASSERT_FALSE(items->destroys.empty());
  const auto& last = items->destroys.back();
  EXPECT_EQ(last.size(), 11u);
  EXPECT_EQ(std::count(last.begin(), last.end(), "b"), 2);
  EXPECT_EQ(board->Pieces().size(), 14u);
  EXPECT_EQ(Popups(), 9) << "one popup per tile, none for boosts";
}

TEST_F(BoostScene, AChainFiresDepthFirstInAreaOrder) {
  // The row of H holds V (column 2, with B2 in it) before B; V's chain comes first.
  Play(MakeLevel(Filler(5, 6, {{0, 0}, {0, 2}, {0, 4}, {3, 2}})));
  // The list is in the expected firing order, H, V, B2, B, so bit i of the mask below stands for
  // the boost that should fire as number i.
  std::vector<eng::Handle<Boost>> boosts = {Place(0, 0, BoostType::MissileH), Place(0, 2, BoostType::MissileV),
                                            Place(3, 2, BoostType::Bomb), Place(0, 4, BoostType::Bomb)};
  // At each "make-booster" the boosts already fired are on their way out: so the order shows.
  std::vector<int> goingAtEach;
  items->onBooster = [&] {
    int mask = 0;
    // An empty handle counts as fired too, since a boost may already be destroyed when a later one
    // goes off.
    for (size_t i = 0; i < boosts.size(); ++i)
      if (!boosts[i] || boosts[i]->going()) mask |= 1 << i;
    goingAtEach.push_back(mask);
  };
  Tap(0, 0);
  ASSERT_TRUE(Settle());
  // Each firing sees exactly the boosts before it in the list. If B went before B2, the fourth
  // mask would be 0b1011 instead of 0b0111.
  EXPECT_EQ(goingAtEach, (std::vector<int>{0b0000, 0b0001, 0b0011, 0b0111}));
  EXPECT_EQ(CountPieces(board, MahjongTypes::boost), 0);
  EXPECT_EQ(log->Count(events::kOneStep), 0);
}

TEST(BoostTypes, AddingIsCappedAtTheMagicBall) {
  EXPECT_EQ(Boost::AddBoostType(BoostType::MissileH, BoostType::MissileV), BoostType::MissileHV);
  EXPECT_EQ(Boost::AddBoostType(BoostType::Bomb, BoostType::Bomb), BoostType::BigBomb);
  EXPECT_EQ(Boost::AddBoostType(BoostType::Bomb, BoostType::MagicBall), BoostType::MagicBall);
  EXPECT_EQ((int)Boost::AddBoostType(BoostType::MissileHH, BoostType::MissileHH), 8);
  EXPECT_EQ(Boost::CompareBoostType(BoostType::BigBomb, BoostType::Bomb), 7);
  // The value 8 is also the sum of two MissileHH above. The merge table and the booster that
  // clears nothing both rely on it having no area.
  for (int v : {8, 11, 12, 13, 15}) EXPECT_FALSE(Boost::HasArea((BoostType)v)) << v;
  EXPECT_FALSE(Boost::HasArea(BoostType::Hammer));
  EXPECT_TRUE(Boost::HasArea(BoostType::BombMissileV));
}

TEST_F(BoostScene, MergeTable) {
  struct Case {
    BoostType tapped, neighbour;
    int want;
    size_t left;  // pieces left of the 3 x 5 filler (13 tiles) once it has fired
  };
  // The cross through (1, 1) covers 5 + 3 - 1 = 7 cells. Two of them hold the boosts, so 5 of the
  // 13 tiles go and 8 are left.
  const Case cases[] = {
      {BoostType::MissileH, BoostType::MissileV, (int)BoostType::MissileHV, 8},  // row 1 and column 1
      {BoostType::BigBomb, BoostType::MissileH, (int)BoostType::MagicBall, 0},
      {BoostType::MissileH, BoostType::MissileHH, (int)BoostType::MissileVV, 8},
      {BoostType::MissileHH, BoostType::MissileHH, 8, 13},  // no area: only itself goes
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE((int)tc.tapped * 100 + (int)tc.neighbour);
    // Play builds a new harness and a new ItemLog for each case, so onBooster has to be set after
    // it, and destroys holds this case's emissions only.
    Play(MakeLevel(Filler(3, 5, {{1, 1}, {1, 2}})));
    eng::Handle<Boost> b(Place(1, 1, tc.tapped));
    Place(1, 2, tc.neighbour);
    // Stays -1 if no boost fires, which matches no expected value in the table.
    int fired = -1;
    items->onBooster = [&] { fired = b ? (int)b->type : -1; };
    Tap(1, 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(fired, tc.want);
    EXPECT_EQ(board->Pieces().size(), tc.left);
    ASSERT_FALSE(items->destroys.empty());
    if (tc.want == 8) EXPECT_EQ(items->destroys.back(), (std::vector<std::string>{"b", "b"}));
  }
}

TEST_F(BoostScene, AtTheWinCaughtBoostsFireLaterInBoardOrderAfterARefill) {
  // The bomb sits in the missile's row. In normal play the missile would set it off in the same
  // chain, before any refill.
  Play(MakeLevel(Filler(3, 5, {{0, 0}, {0, 4}})));
  Place(0, 0, BoostType::MissileH);
  eng::Handle<Boost> bomb(Place(0, 4, BoostType::Bomb));
  std::vector<int> emptyAtFiring;
  std::vector<bool> bombWaiting;
  items->onBooster = [&] {
    emptyAtFiring.push_back(EmptyCells());
    // Sampled at each firing: the first entry shows that the bomb was still unfired when the
    // missile went off.
    bombWaiting.push_back(bomb && !bomb->Boosted);
  };
  EventManager::Emit(events::kLevelClear);
  // The win sequence ends with its dialog, so the test waits for that event rather than for the
  // board to take input again.
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kWinDialog) == 1; }, 60));
  ASSERT_EQ(emptyAtFiring.size(), 2u);
  EXPECT_EQ(emptyAtFiring, (std::vector<int>{0, 0})) << "each boost fires on a refilled board";
  EXPECT_TRUE(bombWaiting[0]);
  EXPECT_TRUE(board->Pieces().empty());
}

TEST_F(BoostScene, ChestsInABombsArea) {
  auto level = MakeLevel({"t1 w3 t5 w7 t9", "w2 C . C w4", "t3 w5 t7 w9 t2"});
  Play(level);
  // The bomb takes one level off, so a lock of 2 leaves the chest closed at level 1, and only the
  // other chest counts as collected.
  At<Chest>(1, 3)->SetLockLevel(2);
  Place(1, 2, BoostType::Bomb);
  Tap(1, 2);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(items->Collected("chest"), 1);
  // The free chest opened into a boost (it fell one row with its column); the locked one lost a level.
  Boost* opened = nullptr;
  // The search covers the whole column because the blast clears the tiles below the chest and it
  // falls.
  for (int r = 0; r < 3; ++r)
    if (auto* b = At<Boost>(r, 1)) opened = b;
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->type == BoostType::Bomb || opened->type == BoostType::MissileH ||
              opened->type == BoostType::MissileV);
  Chest* locked = nullptr;
  for (int r = 0; r < 3; ++r)
    if (auto* c = At<Chest>(r, 3)) locked = c;
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->lockedLevel, 1);
  EXPECT_FALSE(locked->collected);
}

TEST_F(BoostScene, ABoosterOnABalloonOrEmptySpaceWaitsForATile) {
  Play(MakeLevel({". . . .", "w2 L t4 w6"}));
  int used = 0;
  // The callback stands for taking one booster from the stock, so used must stay 0 until a tap
  // lands on a tile.
  board->SetBoosterMode(true, BoostType::Bomb, [&] { ++used; });
  Tap(0, 1);  // the balloon
  harness->Step(3);
  Tap(1, 3);  // empty
  harness->Step(3);
  EXPECT_TRUE(board->IsBoosterMode());
  EXPECT_EQ(used, 0);
  EXPECT_TRUE(At<Balloon>(0, 1));
  EXPECT_TRUE(items->destroys.empty());

  Tap(0, 2);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(board->IsBoosterMode());
  EXPECT_EQ(used, 1);
  // There are at least two emissions: one for the tile that the bomb replaces, then one for the
  // blast.
  ASSERT_GE(items->destroys.size(), 2u);
  EXPECT_EQ(items->destroys.front(), (std::vector<std::string>{"t4"})) << "the replaced tile first";
  EXPECT_EQ(items->boosters.size(), 1u);
  EXPECT_EQ(board->Pieces().size(), 1u) << "the bomb's 3 x 3 leaves only the first column";
  EXPECT_EQ(items->Collected("ballon"), 1);
}

TEST_F(BoostScene, ABoosterThatClearsNothingTakesNoTile) {
  Play(MakeLevel({"w2 t4 w6"}));
  int used = 0;
  // Type 8 has no area. The tap ends booster mode, yet it neither replaces the tile nor calls the
  // callback.
  board->SetBoosterMode(true, static_cast<BoostType>(8), [&] { ++used; });
  Tap(0, 1);
  harness->Step(3);
  EXPECT_EQ(PieceName(board->mahjongs.Get(0, 1)), "t4");
  EXPECT_EQ(used, 0) << "nothing is taken from the stock";
  EXPECT_FALSE(board->IsBoosterMode());
  EXPECT_TRUE(items->destroys.empty());
}

TEST_F(BoostScene, TheHammerTakesOneLockOffALockedTile) {
  Play(MakeLevel({"w2 T4 w6"}));
  ASSERT_EQ(board->mahjongs.Get(0, 1)->lockedLevel, 1);
  int used = 0;
  board->SetBoosterMode(true, BoostType::Hammer, [&] { ++used; });
  Tap(0, 1);
  ASSERT_TRUE(Settle());
  Mahjong* t = board->mahjongs.Get(0, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(PieceName(t), "t4");
  EXPECT_EQ(t->lockedLevel, 0);
  EXPECT_EQ(used, 1);
  EXPECT_FALSE(board->IsBoosterMode());
  EXPECT_EQ(CountPieces(board, MahjongTypes::boost), 0);
  // The hammer is never a piece on the board, so its object is looked for in the scene, after two
  // more frames in which it can be destroyed.
  harness->Step(2);
  EXPECT_TRUE(eng::Object::FindObjectsOfType<Boost>().empty()) << "the hammer goes once it has struck";

  // A free tile is cleared outright.
  board->SetBoosterMode(true, BoostType::Hammer, [&] { ++used; });
  Tap(0, 1);
  ASSERT_TRUE(Settle());
  // The level has a single row, so no tile can fall into the cell and hide that it was cleared.
  EXPECT_FALSE(board->mahjongs.Get(0, 1));
  EXPECT_EQ(used, 2);
}

TEST_F(BoostScene, ABombDrawsALineToEveryOtherPieceItTakes) {
  Play(MakeLevel(Filler(3, 3, {{1, 1}})));
  Place(1, 1, BoostType::Bomb);
  Tap(1, 1);
  // Scale-up 0.3 s, blast wait 0.5 s: then the lines.
  ASSERT_TRUE(harness->StepUntil([&] { return !eng::Object::FindObjectsOfType<LightingEffect>().empty(); }, 3));
  auto lines = eng::Object::FindObjectsOfType<LightingEffect>();
  // The 3 x 3 has nine cells, and the bomb draws no line to itself: 9 - 1 = 8.
  EXPECT_EQ(lines.size(), 8u);
  harness->StepSeconds(0.52);
  EXPECT_TRUE(eng::Object::FindObjectsOfType<LightingEffect>().empty());
}

}  // namespace
}  // namespace tf::test
