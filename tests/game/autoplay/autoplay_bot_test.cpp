// The bot's choice on small grids where the right move is known, and the moves file format.
#include <gtest/gtest.h>

#include "game/autoplay/bot.h"
#include "game/autoplay/moves.h"

namespace tf::autoplay {
namespace {

rules::Cell Tile(const std::string& t) { return rules::Grid::Parse({t}).At(0, 0); }

struct Case {
  const char* name;
  std::vector<std::string> grid;
  std::string hanging;
  std::vector<GoalLeft> goals;
  Move expected;
  std::vector<rules::CellPos> gold = {};
};

TEST(AutoplayBot, BothBotsFindTheOneWinningColumn) {
  const GoalLeft wan5{MahjongTypes::wan, 5, TargetType::Destroy, 3};
  const std::vector<Case> cases = {
      // Only column 3 completes three w5 (two sit there already); the others clear nothing.
      {"group", {". . . . .", ". . . . .", "t1 . t2 . t4", "t7 . t3 w5 t6", "t9 t8 t5 w5 t2"}, "w5", {wan5},
       Move::Drop(3)},
      // A run: w4 w5 _ in the bottom row; the w6 wins only in column 2.
      {"run", {". . . .", ". . . .", ". . . .", "w4 w5 . t2"}, "w6", {{MahjongTypes::wan, 5, TargetType::Destroy, 1}},
       Move::Drop(2)},
      // Columns 0, 1 and 4 each clear three tiles; only the run in column 4 takes the w4 goal.
      {"goal first", {". . . . .", ". . . . .", ". . . . .", "w5 . . . .", "w5 . w3 w4 ."}, "w5",
       {{MahjongTypes::wan, 4, TargetType::Destroy, 1}}, Move::Drop(4)},
      // Gold goal: the gold w5 pair is in column 4, a plain pair in column 0.
      {"gold", {". . . . .", ". . . . .", ". . . . .", "w5 . . t1 w5", "w5 t1 t2 t3 w5"}, "w5",
       {{MahjongTypes::wan, 5, TargetType::DestroySpecial, 2}}, Move::Drop(4), {{0, 4}, {1, 4}}},
  };
  for (const Case& k : cases)
    for (BotKind kind : {BotKind::Greedy, BotKind::Strong}) {
      BotView v;
      v.grid = rules::Grid::Parse(k.grid);
      for (auto p : k.gold) v.grid.At(p).isSpecial = true;
      v.hanging = Tile(k.hanging);
      v.queue = {Tile("t9"), Tile("t9")};
      v.goals = k.goals;
      EXPECT_EQ(FormatMove(ChooseMove(kind, v)), FormatMove(k.expected)) << k.name << " / " << BotName(kind);
    }
}

TEST(AutoplayBot, NeverDropsIntoAFullColumnWhileAnotherIsOpen) {
  // Columns 0 and 2 are full; a drop there ends the game.
  BotView v;
  v.grid = rules::Grid::Parse({"t1 . t3", "t4 . t6", "t7 . t9"});
  v.hanging = Tile("w1");
  for (BotKind kind : {BotKind::Greedy, BotKind::Strong}) EXPECT_EQ(ChooseMove(kind, v), Move::Drop(1)) << BotName(kind);
}

TEST(AutoplayBot, StrongBotSetsUpTheNextTile) {
  // The hanging w1 matches nothing anywhere. The next tile is w3: dropped beside w2 in the
  // bottom row's gap at column 1, w1 makes w1 w2 _, and w3 then completes the run. Column 3
  // would bury the w2 pair's neighbour.
  BotView v;
  v.grid = rules::Grid::Parse({". . . . .", ". . t5 . .", "t9 . w2 . t7"});
  v.hanging = Tile("w1");
  v.queue = {Tile("w3"), Tile("t9")};
  v.goals = {{MahjongTypes::wan, 2, TargetType::Destroy, 1}};
  Move m = ChooseMove(BotKind::Strong, v);
  EXPECT_EQ(m, Move::Drop(1));
}

TEST(AutoplayBot, TapsABoostThatTakesTheGoalAndNotWhenTapsDoNothing) {
  BotView v;
  // A vertical missile in column 1 clears the three gold w5 above it; no drop can.
  v.grid = rules::Grid::Parse({". W5 . .", ". W5 . .", ". W5 . .", "t1 b t2 t3"});
  v.grid.At(0, 1).boostType = BoostType::MissileV;
  for (int r = 1; r <= 3; ++r) v.grid.At(r, 1).lockedLevel = 0, v.grid.At(r, 1).isSpecial = true;
  v.hanging = Tile("t9");
  v.goals = {{MahjongTypes::wan, 5, TargetType::DestroySpecial, 3}};
  for (BotKind kind : {BotKind::Greedy, BotKind::Strong}) EXPECT_EQ(ChooseMove(kind, v), Move::Tap(0, 1)) << BotName(kind);
  v.tapBoosts = false;
  for (BotKind kind : {BotKind::Greedy, BotKind::Strong})
    EXPECT_EQ(ChooseMove(kind, v).kind, Move::Kind::Drop) << BotName(kind);
}

TEST(AutoplayMoves, RoundTripAndErrorsNameTheLine) {
  std::vector<Move> moves = {Move::Drop(0), Move::Tap(3, 4), Move::Drop(11)};
  std::string text = "# a game\n";
  for (auto& m : moves) text += FormatMove(m) + "\n";
  auto ok = ParseMoves(text + "\n  drop 2\r\n", "m.txt");
  ASSERT_TRUE(ok.ok()) << ok.error;
  moves.push_back(Move::Drop(2));
  EXPECT_EQ(ok.moves, moves);

  const std::pair<const char*, const char*> bad[] = {
      {"drop\n", "m.txt:1"},          {"drop 1\ndrop x\n", "m.txt:2"}, {"drop -1\n", "m.txt:1"},
      {"tap 1\n", "m.txt:1"},         {"drop 1 2\n", "m.txt:1"},       {"jump 3\n", "m.txt:1"},
      {"drop 99999999999\n", "m.txt:1"},
  };
  for (auto& [t, where] : bad) {
    auto r = ParseMoves(t, "m.txt");
    EXPECT_FALSE(r.ok()) << t;
    EXPECT_TRUE(r.moves.empty()) << t;
    EXPECT_EQ(r.error.rfind(where, 0), 0u) << r.error;
  }
  EXPECT_FALSE(LoadMovesFile("/nonexistent/moves.txt").ok());
  EXPECT_FALSE(LoadMovesFile("/tmp").ok());
}

}  // namespace
}  // namespace tf::autoplay
