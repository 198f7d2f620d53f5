// The top bar in the level scene as the game builds it, on a shipped level played with the
// real board.
#include "game/board/board_fixture.h"
#include "game/level_ui/goal.h"
#include "engine/ui/text.h"
#include "game/persistence/storage.h"

namespace tf::test {
namespace {

// Tries the active tile in each column on a fresh snapshot, so one trial does not carry over into
// the next.
int MostClearingColumn(Board* b) {
  Mahjong* a = b->activeMahjong.get();
  rules::Cell tile = rules::Cell::Tile(a->mahjongTypes, a->number);
  int best = 0;
  double bestScore = -1e9;
  for (int c = 0; c < b->cols(); ++c) {
    rules::Grid g = b->Snapshot();
    auto res = rules::ResolveDrop(g, c, tile, b->gameMode);
    // Removed tiles outweigh height: three removed at height 4 score 26, none removed at height 1
    // scores -1. A failing drop gets -1e6, still above the starting -1e9, so a column is chosen
    // even when they all fail.
    double s = res.failed ? -1e6 : res.removed * 10.0 - g.Height(c);
    // Strictly greater, so the leftmost column wins a tie.
    if (s > bestScore) bestScore = s, best = c;
  }
  return best;
}

TEST_F(BoardScene, TopBarCountsAShippedLevelDownToItsWin) {
  PlayShipped(1);
  Goal* goal = eng::Object::FindObjectOfType<Goal>();
  Score* score = eng::Object::FindObjectOfType<Score>();
  ASSERT_TRUE(goal && score);
  const Level& level = *lm->currentLevel;
  ASSERT_EQ(goal->goalItemList.size(), level.targets.size());
  // With a limit of 0 the loop below would make no drop.
  ASSERT_GT(level.stepLimit, 0);
  EXPECT_EQ(score->stepLabel->text(), std::to_string(level.stepLimit));
  int total = 0;
  for (auto& t : level.targets) total += t.targetCount;

  bool sawFly = false;
  for (int step = 0; step < level.stepLimit && !goal->IsWin(); ++step) {
    Drop(MostClearingColumn(board));
    // Gathered over the drops, since nothing need be in flight after the last one.
    sawFly |= !goal->FlyingItems().empty();
    int toGo = 0;
    for (auto& item : goal->goalItemList) toGo += item->toGo();
    EXPECT_LE(toGo, total);
    // Becomes the ceiling for the next drop, so the sum may stall but not grow.
    total = toGo;
  }
  ASSERT_TRUE(goal->IsWin());
  EXPECT_TRUE(sawFly);
  EXPECT_EQ(log->Count(events::kLevelClear), 1);
  EXPECT_EQ(log->Count(events::kLevelFailed), 0);
  EXPECT_EQ(score->stepLabel->text(), std::to_string(level.stepLimit - score->step));
  EXPECT_GT(score->scoreValue, 0);
  EXPECT_EQ(Storage::Instance().GetInt(kScoreKey), score->scoreValue);
  EXPECT_EQ(score->reachStar, Score::StarsFor(score->scoreValue, level.starScores));
}

}  // namespace
}  // namespace tf::test
