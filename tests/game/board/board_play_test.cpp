// A shipped level played with the pointer from its start to a win, and to a loss, in the
// level scene as the game builds it.
#include "board_fixture.h"

namespace tf::test {
namespace {

// Where the plain-grid rules say the hanging tile should go: the most pieces cleared (or the
// fewest, to lose), never a full column unless every column is full.
int ChooseColumn(Board* b, bool toWin) {
  Mahjong* a = b->activeMahjong.get();
  rules::Cell tile = rules::Cell::Tile(a->mahjongTypes, a->number);
  int best = 0;
  double bestScore = -1e9;
  for (int c = 0; c < b->cols(); ++c) {
    rules::Grid g = b->Snapshot();
    int height = g.Height(c);
    auto res = rules::ResolveDrop(g, c, tile, b->gameMode);
    double score = res.failed ? -1e6 : toWin ? res.removed * 10.0 - height : -res.removed * 10.0 + height;
    if (score > bestScore) {
      bestScore = score;
      best = c;
    }
  }
  return best;
}

TEST_F(BoardScene, ShippedLevelPlaysToAWin) {
  PlayShipped(1);
  for (int step = 0; step < 30 && !log->Count(events::kLevelClear); ++step) Drop(ChooseColumn(board, true));
  ASSERT_EQ(log->Count(events::kLevelClear), 1) << "level 1 not won in its 30 steps";
  EXPECT_EQ(log->Count(events::kLevelFailed), 0);
  // The boosts left on the board fire first, each after a refill.
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kWinDialog) == 1; }, 40));
  EXPECT_TRUE(board->Pieces().empty());
  EXPECT_TRUE(board->gameOver);
  // Without dialogs the scene moves on to the next level by itself.
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kGameReadyPlay) == 2; }, 20));
  EXPECT_EQ(lm->choice.level, 2);
  EXPECT_FALSE(board->gameOver);
}

TEST_F(BoardScene, ShippedLevelPlaysToALoss) {
  PlayShipped(1);
  for (int step = 0; step < 40 && !log->Count(events::kLevelFailed); ++step) Drop(ChooseColumn(board, false));
  const Fired* failed = log->Last(events::kLevelFailed);
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->failedType == "fullStack" || failed->failedType == "stepOut") << failed->failedType;
  EXPECT_EQ(log->Count(events::kLevelClear), 0);
  EXPECT_TRUE(board->gameOver);
  // The same level again, from its layout.
  ASSERT_TRUE(harness->StepUntil([&] { return log->Count(events::kGameReadyPlay) == 2; }, 20));
  EXPECT_EQ(lm->choice.level, 1);
  EXPECT_EQ(board->Pieces().size(), 14u);
}

}  // namespace
}  // namespace tf::test
