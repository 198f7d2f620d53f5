// Building the board from a level, reviving after a full column, filling it, and the win
// sequence.
#include <map>

#include "board_fixture.h"

namespace tf::test {
namespace {

TEST_F(BoardScene, BuildPlacesBubblesBeforeTilesAndSkipsBoostAndBubbleEntries) {
  Play(MakeLevel({". . . .", ". . . ."}));
  auto level = MakeLevel({
      ". .  . .",
      "w3 . . L",
  });
  level->fixLayer[0] = {FixTargetType::Bubble, 0};
  level->fixLayer[4 + 1] = {FixTargetType::Bubble, 0};  // a bubble on an empty cell
  level->mahjongs[1] = {MahjongTypes::boost, 1};
  level->mahjongs[2] = {MahjongTypes::bubble, 1};
  level->mahjongs[3].lockedLevel = 2;
  lm->ApplyLevel(level);
  EventManager::Emit(events::kStartGame);
  harness->Step();
  // The first bubble drops in first; its tile waits for it.
  EXPECT_TRUE(board->fixItems.Get(0, 0));
  EXPECT_FALSE(board->mahjongs.Get(0, 0));
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kGameReadyPlay) == 2; }));
  harness->Step();
  EXPECT_EQ(Grid(), (std::vector<std::string>{". . . .", "w3 . . L"}));
  EXPECT_EQ(board->mahjongs.Get(0, 3)->lockedLevel, 2);
  EXPECT_EQ(board->mahjongs.Get(0, 3)->mahjongTypes, MahjongTypes::balloon);
  eng::Object* bubble = board->fixItems.Get(0, 0)->object();
  eng::Object* tile = board->mahjongs.Get(0, 0)->object();
  EXPECT_LT(bubble->GetSiblingIndex(), tile->GetSiblingIndex());
  ASSERT_EQ(board->bubbleList.size(), 2u);
  // A bubble under a piece stands out; one on an empty cell is shrunk.
  EXPECT_TRUE(board->bubbleList[0]->isActived);
  EXPECT_FALSE(board->bubbleList[1]->isActived);
  EXPECT_NEAR(board->gameRect.x, 4 * Configs::MahjongRect.x, 1e-4);
  EXPECT_NEAR(board->gameRect.y, 2 * Configs::MahjongRect.y, 1e-4);
  // Pieces sit at their cells.
  EXPECT_NEAR(tile->localPosition.y, board->GetLocalPosition(0, 0).y, 1e-4);
  EXPECT_FALSE(board->gameOver);
}

TEST_F(BoardScene, FullStackReviveClearsTheTopTwoRowsOfTilesOnly) {
  Play(MakeLevel({
      "w1 l  w2",
      "w3 w4 w5",
      "i1 t1 i2",
      "t2 i3 t3",
      "i4 t4 i5",
      "t5 i6 t6",
      "i7 t7 i8",
      "t8 i9 t9",
  }, {"f1"}));
  Mahjong* failedTile = board->activeMahjong.get();
  Drop(1);
  ASSERT_EQ(log->Count(events::kLevelFailed), 1);
  auto lower = Grid();
  int destroys = log->Count(events::kDestroyMahjongs);

  FailedWrap w{FailedWrap::kFullStack};
  EventManager::Emit(events::kReviveGame, &w);
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kGameReadyPlay) == 2; }));
  harness->Step();
  auto g = Grid();
  EXPECT_EQ(g[0], ". l .");  // the balloon keeps its place, floating
  EXPECT_EQ(g[1], ". . .");
  for (size_t r = 2; r < g.size(); ++r) EXPECT_EQ(g[r], lower[r]);
  EXPECT_EQ(log->Count(events::kDestroyMahjongs), destroys);  // nothing scored
  EXPECT_FALSE(board->gameOver);
  EXPECT_TRUE(board->activeMahjong);
  EXPECT_NE(board->activeMahjong.get(), failedTile);
  // The tile that overflowed went back to the pool: it no longer hangs over the board.
  EXPECT_NE(failedTile->object()->parent(), board->object());

  // Play goes on: the next tile lands under the floating balloon.
  Drop(1);
  EXPECT_EQ(board->Snapshot().At(6, 1).type, MahjongTypes::tiao);
}

TEST_F(BoardScene, StepOutReviveOnlyResumesPlay) {
  Play(MakeLevel({". . .", ". . ."}, {"w1"}));
  Mahjong* a = board->activeMahjong.get();
  FailedWrap out{FailedWrap::kStepOut};
  EventManager::Emit(events::kLevelFailed, &out);
  EXPECT_TRUE(board->gameOver);
  EventManager::Emit(events::kReviveGame, &out);
  harness->Step();
  EXPECT_FALSE(board->gameOver);
  EXPECT_EQ(board->activeMahjong.get(), a);
  Drop(0);
  EXPECT_EQ(board->Snapshot().At(0, 0).type, MahjongTypes::wan);
}

TEST_F(BoardScene, WinClearsRowByRowAndOpensTheDialogASecondAfterTheLastRow) {
  Play(MakeLevel({
      "w1 .  .",
      "t1 t2 .",
      "i1 i2 i3",
  }));
  std::map<Mahjong*, int> rowOf;
  for (Mahjong* m : board->Pieces()) rowOf[m] = m->row;
  IntParamWrap score{77};
  const IntParamWrap* passed = nullptr;
  eng::Lifetime listener;
  EventManager::On(events::kWinDialog, &listener, "win", [&](EventParam p) { passed = p.As<IntParamWrap>(); });

  // A dialog is open when the level is won: the sequence waits for it to close.
  EventManager::Emit(events::kPauseGame);
  EventManager::Emit(events::kLevelClear, &score);
  EXPECT_TRUE(board->gameOver);
  harness->StepSeconds(2);
  EXPECT_EQ(board->Pieces().size(), 6u);
  EventManager::Emit(events::kResumeGame);

  double resumed = eng::GameTime().time;
  std::map<Mahjong*, double> gone;
  ASSERT_TRUE(harness->StepUntil([&] {
    for (auto& [m, r] : rowOf)
      if (!gone.count(m) && !m->object()->activeSelf()) gone[m] = eng::GameTime().time;
    return log->Count(events::kWinDialog) == 1;
  }, 10));
  ASSERT_EQ(gone.size(), rowOf.size());
  // Every row goes after the row below it; the first within one wait step of the resume.
  double rowDone[3] = {0, 0, 0}, rowStart[3] = {1e9, 1e9, 1e9};
  for (auto& [m, t] : gone) {
    rowDone[rowOf[m]] = std::max(rowDone[rowOf[m]], t);
    rowStart[rowOf[m]] = std::min(rowStart[rowOf[m]], t);
  }
  EXPECT_LT(rowDone[0] - resumed, 0.5 + 0.3 + 0.1);
  EXPECT_LT(rowDone[0], rowStart[1]);
  EXPECT_LT(rowDone[1], rowStart[2]);
  EXPECT_NEAR(rowDone[1] - rowDone[0], 0.3, 0.06);
  double dialogAt = log->Last(events::kWinDialog)->time;
  EXPECT_NEAR(dialogAt - rowDone[2], 1.0, 0.1);
  EXPECT_EQ(passed, &score);
  // Clearing at the win scores nothing.
  EXPECT_EQ(log->Count(events::kDestroyMahjongs), 0);
  EXPECT_TRUE(board->Pieces().empty());
}

TEST_F(BoardScene, FullFillBoardFillsEveryEmptyCellWithoutMatching) {
  Play(MakeLevel({
      ".  .  .",
      ".  .  .",
      "w1 .  w2",
  }));
  bool done = false;
  eng::StartSeq(board, [](Board* b, bool* done) -> eng::Seq<> {
    co_await b->FullFillBoard();
    *done = true;
  }(board, &done));
  ASSERT_TRUE(harness->StepUntil([&] { return done; }, 5));
  // The kind pool of the fixture is tiao 9 alone: every filled cell holds one, and the
  // groups it forms are not cleared.
  EXPECT_EQ(Grid(), (std::vector<std::string>{"i9 i9 i9", "i9 i9 i9", "w1 i9 w2"}));
  EXPECT_EQ(log->Count(events::kDestroyMahjongs), 0);
  for (Mahjong* m : board->Pieces()) {
    EXPECT_NEAR(m->object()->localPosition.y, board->GetLocalPosition(m->row, m->col).y, 1e-3);
    EXPECT_EQ(board->mahjongs.Get(m->row, m->col), m);
  }
}

}  // namespace
}  // namespace tf::test
