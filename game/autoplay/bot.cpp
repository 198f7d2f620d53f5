#include "game/autoplay/bot.h"

#include "game/board/boost.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tf::autoplay {
namespace {

using rules::Cell;
using rules::CellPos;
using rules::Grid;

constexpr double kLost = kLosingMove;
constexpr double kWon = kWinningMove;

bool Counts(const GoalLeft& g, const Cell& c) {
  if (g.targetType == TargetType::Collect || c.empty()) return false;
  if (c.type != g.type || c.number != g.number) return false;
  return (g.targetType == TargetType::DestroySpecial) == c.isSpecial;
}

// Counts(goal, c) summed over the grid, without a branch per cell: the search asks it of every
// board it looks at.
int CountOnGrid(const Grid& grid, const GoalLeft& goal) {
  if (goal.targetType == TargetType::Collect || goal.type == MahjongTypes::none) return 0;
  const bool special = goal.targetType == TargetType::DestroySpecial;
  int n = 0;
  for (const Cell& x : grid.cells())
    if (x.type == goal.type) n += (x.number == goal.number) & (x.isSpecial == special);
  return n;
}

// A board the search drops onto, with its goal pieces counted once for all its drops.
struct Parent {
  Parent(const Grid& grid, const std::vector<GoalLeft>& goals) : g(grid) {
    counts.reserve(goals.size());
    for (const GoalLeft& k : goals) counts.push_back(CountOnGrid(grid, k));
  }
  const Grid& g;
  std::vector<int> counts;  // CountOnGrid per goal
};

struct Outcome {
  bool failed = false;
  int removed = 0, combo = 0, boosts = 0;
  double goalGain = 0;  // goal pieces taken, each capped at what the goal still needs
  bool allGoalsMet = false;
  Grid after;
  std::vector<GoalLeft> goals;  // what is left afterwards
};

// What a move does for an item goal, judged from the pieces it removed (the plain chain does
// not play items): a bubble goes with the piece on it; a free balloon, chest or apple tree
// beside a removed piece is touched; a toy collects in the bottom row, and each row nearer it
// counts a quarter.
double ItemGain(const Grid& before, const Grid& after, const GoalLeft& goal, const std::vector<CellPos>& bubbles) {
  std::vector<uint32_t> kept;
  for (int r = 0; r < after.rows(); ++r)
    for (int c = 0; c < after.cols(); ++c)
      if (after.At(r, c).id) kept.push_back(after.At(r, c).id);
  std::sort(kept.begin(), kept.end());
  auto removed = [&](const Cell& c) { return c.id && !std::binary_search(kept.begin(), kept.end(), c.id); };
  double gain = 0;
  if (goal.type == MahjongTypes::bubble) {
    for (CellPos p : bubbles)
      if (before.OnBoard(p) && removed(before.At(p))) gain += 1;
    return gain;
  }
  for (int r = 0; r < before.rows(); ++r)
    for (int c = 0; c < before.cols(); ++c) {
      const Cell& item = before.At(r, c);
      if (item.type != goal.type) continue;
      if (goal.type == MahjongTypes::toy) {
        auto now = after.Find(item.id);
        if (now && r > 0) gain += now->row == 0 ? 1.0 : 0.25 * (r - now->row);
        continue;
      }
      if (item.lockedLevel > 0) continue;
      for (CellPos n : {CellPos{r + 1, c}, CellPos{r - 1, c}, CellPos{r, c + 1}, CellPos{r, c - 1}})
        if (before.OnBoard(n) && removed(before.At(n))) {
          gain += 1;
          break;
        }
    }
  return gain;
}

// Goal progress between two grids; `added` is the piece the move put in (none for a tap).
void Account(const Parent& before, const Cell& added, Outcome& o, const std::vector<GoalLeft>& goals,
             const std::vector<CellPos>& bubbles) {
  o.goals = goals;
  bool all = !goals.empty();
  for (size_t i = 0; i < o.goals.size(); ++i) {
    GoalLeft& g = o.goals[i];
    double took;
    if (g.targetType == TargetType::Collect)
      took = ItemGain(before.g, o.after, g, bubbles);
    else
      took = before.counts[i] + (Counts(g, added) ? 1 : 0) - CountOnGrid(o.after, g);
    took = std::clamp(took, 0.0, (double)g.left);
    o.goalGain += took;
    // Only whole pieces count down; a toy on its way is not yet collected.
    g.left -= (int)took;
    if (g.left > 0) all = false;
  }
  o.allGoalsMet = all;
}

// `spare` is an outcome done with: its buffers are reused, nothing else of it.
Outcome Drop(const Parent& from, int col, const Cell& tile, const BotView& v, const std::vector<GoalLeft>& goals,
             Outcome&& spare = {}) {
  Outcome o;
  o.after = std::move(spare.after);
  o.goals = std::move(spare.goals);
  o.after = from.g;
  Cell t = tile;
  t.id = 0;  // a fresh identity, so the chain never mistakes it for a piece on the board
  auto res = rules::ResolveDrop(o.after, col, t, v.mode);
  if (res.failed) {
    o.failed = true;
    return o;
  }
  o.removed = res.removed;
  o.combo = res.combo;
  o.boosts = (int)res.boosts.size();
  Account(from, tile, o, goals, v.bubbles);
  return o;
}

Outcome Tap(const Parent& from, CellPos at, const BotView& v, const std::vector<GoalLeft>& goals) {
  Outcome o;
  o.after = from.g;
  auto res = SimulateBoostTap(o.after, at, v.mode);
  o.removed = res.removed;
  o.combo = res.combo;
  o.boosts = (int)res.boosts.size();
  Account(from, Cell{}, o, goals, v.bubbles);
  return o;
}

// How close the board is to the top: gentle while low, steep near the last rows.
double HeightPenalty(const Grid& g) {
  double p = 0;
  int top = 0;
  const int rows = g.rows(), cols = g.cols();
  const std::vector<Cell>& cells = g.cells();
  for (int c = 0; c < cols; ++c) {
    int h = 0;
    for (int r = 0; r < rows; ++r) h += !cells[(size_t)r * cols + c].empty();
    top = std::max(top, h);
    int over = h - (g.rows() - 4);
    if (over > 0) p += over * over * 12.0;
    p += h * 0.5;
  }
  if (top >= g.rows()) p += 400;
  return p + top * 2.0;
}

// Pairs that a later tile can complete: equal neighbours and neighbours one apart in a suit.
double Promise(const Grid& g, const std::vector<GoalLeft>& goals) {
  auto weight = [&](const Cell& c) {
    for (const GoalLeft& k : goals)
      if (Counts(k, c)) return 3.0;
    return 1.0;
  };
  double s = 0;
  const int rows = g.rows(), cols = g.cols();
  const std::vector<Cell>& cells = g.cells();
  // The one above first, then the one to the right, as the sum has always been taken.
  auto pair = [&](const Cell& a, const Cell& b) {
    if (b.empty() || b.type != a.type) return;
    const int apart = std::abs(b.number - a.number);
    if (apart > 1) return;  // no pair, whatever its weight
    double w = std::max(weight(a), weight(b));
    if (apart == 0) s += 1.0 * w;
    else s += 0.6 * w;
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const size_t i = (size_t)r * cols + c;
      const Cell& a = cells[i];
      if (a.empty() || !IsSuit(a.type)) continue;
      if (r + 1 < rows) pair(a, cells[i + cols]);
      if (c + 1 < cols) pair(a, cells[i + 1]);
    }
  return s;
}

// A boost is worth keeping only where tapping one fires it; otherwise it is a dead cell.
double Immediate(const Outcome& o, bool tapBoosts) {
  if (o.failed) return kLost;
  if (o.allGoalsMet) return kWon;
  return o.goalGain * 100.0 + o.removed * 4.0 + o.boosts * (tapBoosts ? 15.0 : -6.0) + o.combo * 3.0;
}

double GreedyValue(const Outcome& o, bool tapBoosts) {
  double v = Immediate(o, tapBoosts);
  if (v <= kLost || v >= kWon) return v;
  // A casual player keeps equal tiles together but looks no further than this tile.
  return v - HeightPenalty(o.after) + Promise(o.after, o.goals);
}

double Leaf(const Outcome& o, bool tapBoosts) {
  double v = Immediate(o, tapBoosts);
  if (v <= kLost || v >= kWon) return v;
  return v - HeightPenalty(o.after) * 1.5 + Promise(o.after, o.goals) * 2.0;
}

// The best value reachable with the tiles in `tiles` from `g`, `depth` drops deep. Below the
// first drop only the few most promising columns are followed further.
double LookAhead(const Grid& g, const std::vector<Cell>& tiles, size_t next, int depth, const BotView& v,
                 const std::vector<GoalLeft>& goals) {
  constexpr size_t kBeam = 3;
  struct Option {
    double leaf;
    Outcome o;
  };
  // The last drop looked at only gives its value; the boards after it are not kept.
  const bool deeper = depth > 1 && next + 1 < tiles.size();
  std::vector<Option> options;
  if (deeper) options.reserve(g.cols());
  double best = kLost;
  const Parent from(g, goals);
  Outcome spare;
  for (int c = 0; c < g.cols(); ++c) {
    Outcome o = Drop(from, c, tiles[next], v, goals, std::move(spare));
    double leaf = Leaf(o, v.tapBoosts);
    best = std::max(best, leaf);
    if (deeper && !o.failed && leaf < kWon) options.push_back({leaf, std::move(o)});
    else spare = std::move(o);
  }
  if (!deeper || best >= kWon) return best;
  std::stable_sort(options.begin(), options.end(), [](const Option& a, const Option& b) { return a.leaf > b.leaf; });
  if (options.size() > kBeam) options.resize(kBeam);
  best = kLost;
  for (const Option& op : options)
    best = std::max(best, Immediate(op.o, v.tapBoosts) +
                              0.85 * LookAhead(op.o.after, tiles, next + 1, depth - 1, v, op.o.goals));
  return best;
}

std::vector<CellPos> Boosts(const Grid& g) {
  std::vector<CellPos> out;
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c)
      if (g.At(r, c).type == MahjongTypes::boost) out.push_back({r, c});
  return out;
}

}  // namespace

const char* BotName(BotKind k) {
  return k == BotKind::Strong ? "strong" : k == BotKind::Casual ? "casual" : "greedy";
}

std::optional<BotKind> BotFromName(const std::string& name) {
  if (name == "greedy") return BotKind::Greedy;
  if (name == "strong") return BotKind::Strong;
  if (name == "casual") return BotKind::Casual;
  return std::nullopt;
}

rules::ChainResult SimulateBoostTap(Grid& g, CellPos at, GameMode mode) {
  rules::ChainResult out;
  out.landed = at;
  if (!g.OnBoard(at) || g.At(at).type != MahjongTypes::boost) return out;
  std::vector<CellPos> destroy;
  auto take = [&](CellPos p) {
    if (std::find(destroy.begin(), destroy.end(), p) == destroy.end()) destroy.push_back(p);
  };
  // Boosts beside the tapped one merge into it first, the strongest adding its kind.
  BoostType type = g.At(at).boostType, strongest = BoostType::None;
  for (CellPos n : {CellPos{at.row + 1, at.col}, CellPos{at.row - 1, at.col}, CellPos{at.row, at.col + 1},
                    CellPos{at.row, at.col - 1}})
    if (g.OnBoard(n) && g.At(n).type == MahjongTypes::boost) {
      if (strongest == BoostType::None || Boost::CompareBoostType(g.At(n).boostType, strongest) > 0)
        strongest = g.At(n).boostType;
      take(n);
    }
  if (strongest != BoostType::None) type = Boost::AddBoostType(type, strongest);
  // Boosts caught in an area fire in turn with their own kind.
  std::vector<std::pair<CellPos, BoostType>> firing{{at, type}};
  for (size_t i = 0; i < firing.size(); ++i) {
    take(firing[i].first);
    for (CellPos p : rules::BoostArea(firing[i].second, firing[i].first, g.rows(), g.cols())) {
      Cell& c = g.At(p);
      if (c.empty() || c.disableDestroy || c.type == MahjongTypes::chest) continue;
      if (std::find(destroy.begin(), destroy.end(), p) != destroy.end()) continue;
      if (c.type == MahjongTypes::boost) {
        firing.push_back({p, c.boostType});
        take(p);
        continue;
      }
      if (c.lockedLevel > 0) {
        --c.lockedLevel;
        continue;
      }
      take(p);
    }
  }
  out.removed = (int)destroy.size();
  auto fall = rules::ApplyGravity(g, destroy);
  std::vector<uint32_t> moved;
  for (CellPos p : fall.moved) moved.push_back(g.At(p).id);
  for (uint32_t id : moved)
    if (auto p = g.Find(id)) rules::ResolveFrom(g, *p, mode, out);
  return out;
}

namespace {

// Every move `kind` weighs, with its value; the drops come first, in column order.
std::vector<ValuedMove> Options(BotKind kind, const BotView& v) {
  const Grid& g = v.grid;
  std::vector<Cell> tiles{v.hanging};
  if (kind == BotKind::Strong)
    for (size_t i = 0; i < v.queue.size() && i < 2; ++i) tiles.push_back(v.queue[i]);

  std::vector<ValuedMove> options;
  const Parent from(g, v.goals);
  Outcome spare;
  for (int c = 0; c < g.cols(); ++c) {
    Outcome o = Drop(from, c, v.hanging, v, v.goals, std::move(spare));
    double value;
    if (kind != BotKind::Strong) {
      value = GreedyValue(o, v.tapBoosts);
    } else {
      // A drop that neither loses nor wins is valued by the look ahead alone (the leaf value
      // of a board that does is its immediate value: kLost or kWon).
      const double now = Immediate(o, v.tapBoosts);
      if (!o.failed && now < kWon && tiles.size() > 1)
        value = now + 0.85 * LookAhead(o.after, tiles, 1, 2, v, o.goals);
      else
        value = Leaf(o, v.tapBoosts);
    }
    // A player keeps the tile near where it hangs when nothing else matters.
    options.push_back({Move::Drop(c), value, -std::abs(c - rules::ReleaseColumn(g.cols())) * 0.01});
    spare = std::move(o);
  }
  if (v.tapBoosts)
    for (CellPos at : Boosts(g)) {
      Outcome o = Tap(from, at, v, v.goals);
      double value = kind != BotKind::Strong ? GreedyValue(o, true) : Leaf(o, true);
      // Worth a tap only when it takes goal pieces, wins, or the board is getting high.
      if (o.goalGain == 0 && value < kWon && HeightPenalty(g) < 40) continue;
      // The tap keeps the tile in hand, so a strong player adds what that tile can still do.
      if (kind == BotKind::Strong && value < kWon) value = Immediate(o, true) + 0.85 * LookAhead(o.after, tiles, 0, 1, v, o.goals);
      options.push_back({Move::Tap(at.row, at.col), value + 1.0, 0});
    }
  return options;
}

}  // namespace

std::vector<ValuedMove> GreedyOptions(const BotView& v) { return Options(BotKind::Greedy, v); }

bool Better(const ValuedMove& a, const ValuedMove& b) {
  return a.value > b.value || (a.value == b.value && a.tieBreak > b.tieBreak);
}

Move ChooseMove(BotKind kind, const BotView& v) {
  std::vector<ValuedMove> options = Options(kind, v);
  const ValuedMove* best = nullptr;
  for (const ValuedMove& s : options)
    if (!best || Better(s, *best)) best = &s;
  return best ? best->move : Move::Drop(rules::ReleaseColumn(v.grid.cols()));
}

}  // namespace tf::autoplay
