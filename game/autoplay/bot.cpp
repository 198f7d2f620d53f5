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

int CountOnGrid(const Grid& grid, const GoalLeft& goal) {
  int n = 0;
  for (int r = 0; r < grid.rows(); ++r)
    for (int c = 0; c < grid.cols(); ++c) n += Counts(goal, grid.At(r, c));
  return n;
}

struct Outcome {
  bool failed = false;
  int removed = 0, combo = 0, boosts = 0;
  int goalGain = 0;     // goal pieces taken, each capped at what the goal still needs
  bool allGoalsMet = false;
  Grid after;
  std::vector<GoalLeft> goals;  // what is left afterwards
};

// Goal progress between two grids; `added` is the piece the move put in (none for a tap).
void Account(const Grid& before, const Cell& added, Outcome& o, const std::vector<GoalLeft>& goals) {
  o.goals = goals;
  bool any = false, all = true;
  for (GoalLeft& g : o.goals) {
    if (g.targetType == TargetType::Collect) {
      all = false;  // items are not simulated; the bot cannot count them as met
      continue;
    }
    any = true;
    int took = CountOnGrid(before, g) + (Counts(g, added) ? 1 : 0) - CountOnGrid(o.after, g);
    took = std::clamp(took, 0, g.left);
    o.goalGain += took;
    g.left -= took;
    if (g.left > 0) all = false;
  }
  o.allGoalsMet = any && all;
}

Outcome Drop(const Grid& g, int col, const Cell& tile, const BotView& v, const std::vector<GoalLeft>& goals) {
  Outcome o;
  o.after = g;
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
  Account(g, tile, o, goals);
  return o;
}

Outcome Tap(const Grid& g, CellPos at, const BotView& v, const std::vector<GoalLeft>& goals) {
  Outcome o;
  o.after = g;
  auto res = SimulateBoostTap(o.after, at, v.mode);
  o.removed = res.removed;
  o.combo = res.combo;
  o.boosts = (int)res.boosts.size();
  Account(g, Cell{}, o, goals);
  return o;
}

// How close the board is to the top: gentle while low, steep near the last rows.
double HeightPenalty(const Grid& g) {
  double p = 0;
  int top = 0;
  for (int c = 0; c < g.cols(); ++c) {
    int h = g.Height(c);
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
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) {
      const Cell& a = g.At(r, c);
      if (a.empty() || !IsSuit(a.type)) continue;
      for (CellPos n : {CellPos{r + 1, c}, CellPos{r, c + 1}}) {
        if (!g.OnBoard(n)) continue;
        const Cell& b = g.At(n);
        if (b.empty() || b.type != a.type) continue;
        double w = std::max(weight(a), weight(b));
        if (b.number == a.number) s += 1.0 * w;
        else if (std::abs(b.number - a.number) == 1) s += 0.6 * w;
      }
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
  std::vector<Option> options;
  double best = kLost;
  for (int c = 0; c < g.cols(); ++c) {
    Outcome o = Drop(g, c, tiles[next], v, goals);
    double leaf = Leaf(o, v.tapBoosts);
    best = std::max(best, leaf);
    if (!o.failed && leaf < kWon) options.push_back({leaf, std::move(o)});
  }
  if (depth <= 1 || next + 1 >= tiles.size() || best >= kWon) return best;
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
  for (int c = 0; c < g.cols(); ++c) {
    Outcome o = Drop(g, c, v.hanging, v, v.goals);
    double value;
    if (kind != BotKind::Strong) {
      value = GreedyValue(o, v.tapBoosts);
    } else {
      value = Leaf(o, v.tapBoosts);
      if (!o.failed && value < kWon && tiles.size() > 1)
        value = Immediate(o, v.tapBoosts) + 0.85 * LookAhead(o.after, tiles, 1, 2, v, o.goals);
    }
    // A player keeps the tile near where it hangs when nothing else matters.
    options.push_back({Move::Drop(c), value, -std::abs(c - rules::ReleaseColumn(g.cols())) * 0.01});
  }
  if (v.tapBoosts)
    for (CellPos at : Boosts(g)) {
      Outcome o = Tap(g, at, v, v.goals);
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
