#pragma once
// The autoplay bot's choice of move. It sees what a player sees (the board, the hanging tile,
// the queue and the goals still open) and judges each move with the board's own plain-grid
// rules, so what it expects a move to match, clear and leave behind is what the board does.
#include <optional>
#include <string>
#include <vector>

#include "game/autoplay/moves.h"
#include "game/board/grid_rules.h"
#include "game/board/level.h"

namespace tf::autoplay {

enum class BotKind { Greedy, Strong, Casual };
const char* BotName(BotKind k);
std::optional<BotKind> BotFromName(const std::string& name);

struct GoalLeft {
  MahjongTypes type = MahjongTypes::none;
  int number = 0;
  TargetType targetType = TargetType::Destroy;
  int left = 0;
};

struct BotView {
  rules::Grid grid;
  rules::Cell hanging;
  std::vector<rules::Cell> queue;  // the upcoming tiles, next first
  GameMode mode = GameMode::Ravelle;
  std::vector<GoalLeft> goals;     // open goals only
  bool tapBoosts = true;           // whether tapping a boost does anything in this game
};

// Greedy: the best immediate drop for the goals and the most cleared, keeping columns low.
// Strong: looks two tiles ahead through the queue and values boards that set up matches.
// Casual plays with chance and needs its own random stream: see casual_bot.h.
Move ChooseMove(BotKind kind, const BotView& view);

// Every move the greedy bot weighs (each column, and the boosts worth a tap), with its value.
// Values at or above kWinningMove complete the goals; at or below kLosingMove end the game.
struct ValuedMove {
  Move move;
  double value;
  double tieBreak = 0;  // between equal values: nearer the column the tile hangs over
};
bool Better(const ValuedMove& a, const ValuedMove& b);
inline constexpr double kWinningMove = 1e9, kLosingMove = -1e12;
std::vector<ValuedMove> GreedyOptions(const BotView& view);

// Fires the boost at `at` on a plain grid: its area leaves (locked pieces lose a lock, items
// that never leave stay), the pieces above fall and the chain runs. What the bot expects of a
// tap; the fired pieces are added to `removed`.
rules::ChainResult SimulateBoostTap(rules::Grid& g, rules::CellPos at, GameMode mode);

}  // namespace tf::autoplay
