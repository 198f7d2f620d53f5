// The player's move on the real board: release column, touches on and off the board, the
// column under the release point, near and far drops, full columns, pausing, and input held
// off until a running drop has finished.
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/core/keys.h"

#include "board_fixture.h"

namespace tf::test {
namespace {

std::vector<std::string> Empty(int rows, int cols) {
  std::string line;
  for (int c = 0; c < cols; ++c) line += c ? " ." : ".";
  return std::vector<std::string>(rows, line);
}

TEST_F(BoardScene, ReleasedTileHangsOverItsColumnAboveTheBoard) {
  struct Case { int cols; int col; };
  for (Case tc : {Case{10, 4}, Case{8, 3}, Case{7, 3}}) {
    SCOPED_TRACE(tc.cols);
    Play(MakeLevel(Empty(5, tc.cols)));
    Mahjong* a = board->activeMahjong.get();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->col, tc.col);
    eng::Vec3 p = a->object()->localPosition;
    EXPECT_NEAR(p.x, board->GetLocalPosition(0, tc.col).x, 1e-4);
    EXPECT_GT(p.y, board->GetLocalPosition(board->rows() - 1, 0).y);  // above the top row
    EXPECT_FALSE(board->gameOver);
    EXPECT_TRUE(board->ready);
    TearDown();
    SetUp();
  }
}

TEST_F(BoardScene, TouchInTheBandAboveTheTopRowStartsADragButNotBelowTheBottomRow) {
  Play(MakeLevel(Empty(6, 10)));
  const float H = Configs::MahjongRect.y;
  // Just below the bottom row: no drag, and the release that follows does nothing.
  eng::Vec3 below = board->GetPositionOfBoard(0, 4) - eng::Vec3{0, H * 0.5f + 0.05f, 0};
  harness->PointerDown(ScreenOf(below));
  harness->Step();
  EXPECT_FALSE(board->MoveMode);
  harness->PointerUp(ScreenOf(below));
  harness->StepSeconds(1);
  EXPECT_EQ(log->Count(events::kOneStep), 0);
  EXPECT_EQ(Grid(), Empty(6, 10));

  // Half a cell above the top row is on the board.
  eng::Vec3 band = board->GetPositionOfBoard(board->rows() - 1, 4) + eng::Vec3{0, H, 0};
  harness->PointerDown(ScreenOf(band));
  harness->Step();
  EXPECT_TRUE(board->MoveMode);
  EXPECT_FALSE(board->ready);
  harness->PointerUp(ScreenOf(band));
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kOneStep) == 1; }));
  EXPECT_EQ(board->Snapshot().At(0, 4).type, MahjongTypes::tiao);
}

TEST_F(BoardScene, ReleaseBetweenTwoColumnsGoesToTheEvenOne) {
  Play(MakeLevel(Empty(6, 10)));
  const float W = Configs::MahjongRect.x;
  auto between = [&](int c) { return board->GetPositionOfBoard(3, c) + eng::Vec3{W / 2, 0, 0}; };
  for (auto [left, want] : {std::pair{4, 4}, std::pair{5, 6}, std::pair{0, 0}}) {
    int steps = log->Count(events::kOneStep);
    harness->Drag(CellScreen(3, board->activeMahjong->col), ScreenOf(between(left)), 3);
    ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kOneStep) > steps; }));
    EXPECT_EQ(board->Snapshot().Height(want), 1) << "between " << left << " and " << left + 1;
  }
}

TEST_F(BoardScene, NearDropPutsAtOnceFarDropMovesInAFewFrames) {
  Play(MakeLevel(Empty(6, 10)));
  Mahjong* a = board->activeMahjong.get();
  // Near: the tile is sliding from column 4 toward 5 and is less than a cell from 5 when the
  // pointer lets go there: it is put at once.
  harness->PointerDown(CellScreen(3, 4));
  harness->StepSeconds(0.3);
  harness->PointerMove(CellScreen(3, 5));
  harness->StepSeconds(0.1);
  float x5 = board->GetLocalPosition(0, 5).x;
  ASSERT_GT(std::fabs(a->object()->localPosition.x - x5), 0.05f);
  harness->PointerUp(CellScreen(3, 5));
  harness->Step();
  EXPECT_NEAR(a->object()->localPosition.x, x5, 1e-4);
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kOneStep) == 1; }));
  EXPECT_EQ(a->row, 0);
  EXPECT_EQ(a->col, 5);

  // Far: released over column 9 the frame after the press; the tile is still near column 4.
  Mahjong* b = board->activeMahjong.get();
  harness->PointerDown(CellScreen(3, 4));
  harness->Step();
  harness->PointerMove(CellScreen(3, 9));
  harness->PointerUp(CellScreen(3, 9));
  harness->Step();
  float target = board->GetLocalPosition(0, 9).x;
  EXPECT_GT(std::fabs(b->object()->localPosition.x - target), Configs::MahjongRect.x);
  harness->StepSeconds(0.06);
  EXPECT_NEAR(b->object()->localPosition.x, target, 1e-3);
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kOneStep) == 2; }));
  EXPECT_EQ(b->row, 0);
  EXPECT_EQ(b->col, 9);
}

TEST_F(BoardScene, AlmostFullColumnTakesTheTileFullColumnFailsTheLevel) {
  Play(MakeLevel({
      ".  .  w9 .",
      "w1 .  w8 .",
      "w3 .  w6 .",
      "w5 .  w1 .",
  }));
  Drop(0);
  EXPECT_EQ(board->Snapshot().At(3, 0).type, MahjongTypes::tiao);  // top row of column 0
  EXPECT_EQ(log->Count(events::kLevelFailed), 0);

  auto before = Grid();
  Mahjong* a = board->activeMahjong.get();
  Drop(2);
  EXPECT_EQ(Grid(), before);
  const Fired* failed = log->Last(events::kLevelFailed);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->failedType, "fullStack");
  // The step still counts, after the failure.
  auto names = log->Names({events::kLevelLoaded, events::kStartGame, events::kGameReadyPlay});
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], events::kLevelFailed);
  EXPECT_EQ(names.back(), events::kOneStep);
  // The tile rests one cell above the column, outside the grid, and stays the active one.
  EXPECT_EQ(board->activeMahjong.get(), a);
  EXPECT_NEAR(a->object()->localPosition.y, Configs::CellCenter(4, 2, 4, 4).y, 1e-3);
  EXPECT_TRUE(board->gameOver);
  // Input is off now.
  harness->Drag(CellScreen(3, 1), CellScreen(3, 1), 2);
  harness->StepSeconds(1);
  EXPECT_EQ(log->Count(events::kOneStep), 2);
}

TEST_F(BoardScene, PauseDuringADragStillDropsOnRelease) {
  Play(MakeLevel(Empty(5, 7)));
  harness->PointerDown(CellScreen(4, 3));
  harness->Step();
  ASSERT_TRUE(board->MoveMode);
  EventManager::Emit(events::kPauseGame);
  harness->PointerMove(CellScreen(4, 6));
  harness->Step();
  harness->PointerUp(CellScreen(4, 6));
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kOneStep) == 1; }));
  EXPECT_EQ(board->Snapshot().Height(6), 1);
}

TEST_F(BoardScene, ResumeDuringARunningDropKeepsInputOffUntilItEnds) {
  // w5 into column 2 clears three w5; the chain takes well over a second.
  Play(MakeLevel({
      ".  .  .  .",
      "w5 w5 .  .",
  }, {"w5", "i1"}));
  harness->Drag(CellScreen(1, 1), CellScreen(1, 2), 2);
  harness->Step(3);
  ASSERT_TRUE(board->SequenceRunning());
  // A dialog opens and closes during the drop.
  EventManager::Emit(events::kPauseGame);
  EventManager::Emit(events::kResumeGame);
  EXPECT_TRUE(board->ready);
  EXPECT_FALSE(board->InputAllowed());
  harness->PointerDown(CellScreen(1, 0));
  harness->Step();
  EXPECT_FALSE(board->MoveMode) << "a new drag started during the running drop";
  harness->PointerUp(CellScreen(1, 0));
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kOneStep) == 1; }));
  EXPECT_EQ(log->Count(events::kDestroyMahjongs), 1);
  harness->Step();
  EXPECT_TRUE(board->InputAllowed());
  // And once it has ended, the next drop works.
  Drop(3);
  EXPECT_EQ(log->Count(events::kOneStep), 2);
  EXPECT_EQ(board->Snapshot().At(0, 3).type, MahjongTypes::tiao);
}

TEST_F(BoardScene, QueueHandsOutTheOpeningTilesInOrderAndStaysThreeLong) {
  Play(MakeLevel(Empty(5, 7), {"w1", "w2", "w3", "w4", "w5"}));
  EXPECT_EQ(PieceName(board->activeMahjong.get()), "w1");
  ASSERT_TRUE(board->prepareBoard);
  auto queued = [&] {
    std::vector<std::string> v;
    for (Mahjong* m : board->prepareBoard->tiles()) v.push_back(PieceName(m));
    return v;
  };
  EXPECT_EQ(queued(), (std::vector<std::string>{"w2", "w3", "w4"}));
  for (int c : {0, 2, 4}) Drop(c);
  EXPECT_EQ(PieceName(board->activeMahjong.get()), "w4");
  EXPECT_EQ(queued(), (std::vector<std::string>{"w5", "i9", "i9"}));
  // Settled queue slots, front at the right.
  auto tiles = board->prepareBoard->tiles();
  harness->StepSeconds(0.6);
  for (int i = 0; i < (int)tiles.size(); ++i)
    EXPECT_NEAR(tiles[i]->object()->localPosition.x, board->prepareBoard->SlotX(i), 1e-3);
  EXPECT_TRUE(board->FindMahjongInBoard({MahjongTypes::wan, 4}));  // the active tile
  EXPECT_TRUE(board->FindMahjongInBoard({MahjongTypes::wan, 3}));  // on the board
  EXPECT_FALSE(board->FindMahjongInBoard({MahjongTypes::wan, 5}));  // only queued
  EXPECT_TRUE(board->prepareBoard->FindMahjong({MahjongTypes::wan, 5}));
}

TEST_F(BoardScene, AutoFallTileLandsByContactWithoutAStep) {
  LevelSceneOptions opt;
  opt.autoFallMode = true;
  Play(MakeLevel({
      ".  .  .  w3 .",
      ".  .  .  w2 .",
      ".  .  w1 w1 .",
  }, {"w7", "w8"}), opt);
  Mahjong* a = board->activeMahjong.get();
  ASSERT_TRUE(a && a->body());
  ASSERT_TRUE(harness->StepUntil([&] { return board->activeMahjong.get() != a; }, 40));
  EXPECT_EQ(a->row, 1);
  EXPECT_EQ(a->col, 2);
  EXPECT_EQ(board->Snapshot().At(1, 2).number, 7);
  EXPECT_EQ(log->Count(events::kOneStep), 0);
  EXPECT_EQ(log->Count(events::kMakeCombo), 0);
  EXPECT_FALSE(a->body());
  // The next tile is out and can be dragged, but not through the full column 3 in its row:
  // aimed at column 4 it stops in column 2.
  harness->StepSeconds(0.2);
  EXPECT_TRUE(board->InputAllowed());
  Drop(4);
  EXPECT_EQ(board->Snapshot().At(2, 2).number, 8);
  EXPECT_EQ(board->Snapshot().Height(4), 0);
}

}  // namespace
}  // namespace tf::test

namespace tf::test {
namespace {

void Key(Harness& h, int key) {
  h.engine().input().QueueKey(key, true);
  h.Step();
  h.engine().input().QueueKey(key, false);
  h.Step();
}

// Left and right walk the hanging tile one column a press, clamped to the board; Space, Enter
// (the pad's A) or keypad Enter drop it in the column reached.
TEST_F(BoardScene, KeysMoveTheHangingTileAColumnAndDropItThere) {
  namespace k = eng::keys;
  struct Case {
    std::vector<int> moves;
    int drop;
    int column;
  };
  const Case cases[] = {
      {{k::Left, k::Left}, k::Space, 2},
      {{k::Right, k::Right, k::Right}, k::Return, 7},
      {{k::Left, k::Left, k::Left, k::Left, k::Left, k::Left}, k::KeypadEnter, 0},  // stops at the edge
      {{k::Right, k::Left}, k::Space, 4},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.column);
    Play(MakeLevel(Empty(6, 10)));
    ASSERT_EQ(board->activeMahjong->col, 4);
    for (int key : tc.moves) Key(*harness, key);
    harness->StepSeconds(0.3);
    Key(*harness, tc.drop);
    ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kOneStep) == 1; }));
    EXPECT_EQ(board->Snapshot().Height(tc.column), 1);
    for (int c = 0; c < 10; ++c)
      if (c != tc.column) EXPECT_EQ(board->Snapshot().Height(c), 0) << c;
    TearDown();
    SetUp();
  }
}

// A press or a key while input is held off is not kept, but it shows: the hanging tile (or,
// between tiles, the next in the queue) bumps, and nothing is dropped.
TEST_F(BoardScene, PressWhileInputIsHeldOffShowsNotYetAndDropsNothing) {
  Play(MakeLevel(Empty(6, 10)));
  EventManager::Emit(events::kPauseGame);
  int before = board->notYetCount;
  Key(*harness, eng::keys::Space);
  harness->Tap(CellScreen(3, 6));
  EXPECT_EQ(board->notYetCount, before + 2);
  harness->StepSeconds(1);
  EXPECT_EQ(log->Count(events::kOneStep), 0);
  EventManager::Emit(events::kResumeGame);
  Key(*harness, eng::keys::Space);
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kOneStep) == 1; }));
  EXPECT_EQ(board->Snapshot().Height(4), 1);
}

// Dragged over the queue's columns, the hanging tile would hide the queue: the queue moves to
// the other side, and back when the tile leaves the new side.
TEST_F(BoardScene, QueueStepsAsideFromTheHangingTile) {
  Play(MakeLevel(Empty(6, 7)));
  PrepareBoard* q = board->prepareBoard;
  ASSERT_TRUE(q);
  EXPECT_FALSE(q->onRight);
  harness->PointerDown(CellScreen(3, board->activeMahjong->col));
  harness->PointerMove(CellScreen(3, 0));
  harness->StepSeconds(0.5);
  EXPECT_TRUE(q->onRight);
  auto [lo, hi] = q->SpanAt(q->object()->localPosition.x);
  float tileX = q->object()->parent()->InverseTransformPoint(board->activeMahjong->object()->position()).x;
  EXPECT_TRUE(tileX < lo || tileX > hi) << tileX << " in " << lo << ".." << hi;
  harness->PointerMove(CellScreen(3, 6));
  harness->StepSeconds(0.5);
  EXPECT_FALSE(q->onRight);
  harness->PointerUp(CellScreen(3, 6));
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kOneStep) == 1; }));
}

// The queue shows whole on every board size the game ships, beside the board and in its
// mirror place on the right: wide boards fill the view's width, where the place beside the
// board's corner once cut the queue at the screen's left edge.
TEST_F(BoardScene, QueueFitsOnScreenOnEveryShippedBoardSize) {
  std::set<std::pair<int, int>> sizes;
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(fs::path(TILEFALL_SOURCE_DIR) / "assets" / "Levels")) {
    auto res = LoadLevelFile(e.path().string());
    ASSERT_TRUE(res.ok()) << e.path();
    sizes.insert({res.level->row, res.level->col});
  }
  ASSERT_GE(sizes.size(), 2u);
  const float halfTile = Configs::MahjongRect.x * 0.5f;
  for (auto [rows, cols] : sizes) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
    Play(MakeLevel(Empty(rows, cols)));
    PrepareBoard* q = board->prepareBoard;
    ASSERT_TRUE(q);
    ASSERT_EQ(q->tiles().size(), 3u);
    harness->StepSeconds(1);  // the tile queued last slides into its place
    for (float paneX : {q->object()->localPosition.x, q->MirrorX()}) {
      q->object()->localPosition.x = paneX;
      for (Mahjong* m : q->tiles()) {
        eng::Vec3 c = m->object()->position();
        float left = ScreenOf({c.x - halfTile, c.y, c.z}).x, right = ScreenOf({c.x + halfTile, c.y, c.z}).x;
        EXPECT_GE(left, 0.f) << "pane at " << paneX;
        EXPECT_LE(right, (float)eng::Camera::ScreenWidth()) << "pane at " << paneX;
      }
    }
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace tf::test
