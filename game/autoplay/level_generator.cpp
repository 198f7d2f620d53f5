/*
 * Builds a puzzle level from a recipe and a seed, and finds a step limit and star scores for a
 * level by having bots play it. Generate stacks tiles that complete no match, then turns some into
 * items, gold, locked or bubbled tiles, and derives the goals from what it placed. Its random
 * choices come from one generator, so the order of the steps is part of the result. Tune plays one
 * batch of games under a generous step cap and works out from the steps each win took how shorter
 * limits would have done.
 */
#include "game/autoplay/level_generator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "game/autoplay/batch.h"
#include "game/board/grid_rules.h"  // BoostType

namespace tf::levelgen {
namespace {

using Rng = std::mt19937;

// Plain modulo on the generator's output, since the standard distributions may differ between
// libraries. When the range holds one value or is reversed, `low` comes back and no random number
// is used up.
int Uniform(Rng& rng, int low, int high) {  // both included; the same on every platform
  if (high <= low) return low;
  return low + (int)(rng() % (uint32_t)(high - low + 1));
}

// Swaps from the end down, drawing through Uniform so that a seed gives the same order with any
// standard library.
template <class T>
void Shuffle(std::vector<T>& v, Rng& rng) {
  for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[(size_t)Uniform(rng, 0, (int)i - 1)]);
}

// The board while it is being built, row by row with row 0 at the bottom. Suit gives null both off
// the board and on a cell without a suit tile, so neighbours can be probed without bounds checks.
struct Layout {
  int rows, cols;
  std::vector<MahjongContent> cells;
  MahjongContent& At(int r, int c) { return cells[(size_t)r * cols + c]; }
  const MahjongContent* Suit(int r, int c) const {
    if (r < 0 || r >= rows || c < 0 || c >= cols) return nullptr;
    const MahjongContent& m = cells[(size_t)r * cols + c];
    return IsSuit(m.type) ? &m : nullptr;
  }
};

bool Same(const MahjongContent* a, MahjongTypes kind, int number) { return a && a->type == kind && a->number == number; }

// Would `m` at (r, c) complete a group of three equal tiles or a run of three?
bool MakesMatch(const Layout& L, int r, int c, const MahjongContent& m) {
  // The group: equal tiles connected to (r, c), counted by a small flood fill.
  std::vector<std::pair<int, int>> seen{{r, c}}, todo{{r, c}};
  // (r, c) itself is counted in `seen` from the start although `m` is not in the layout yet, so
  // two connected equal tiles are enough to refuse it.
  while (!todo.empty()) {
    auto [a, b] = todo.back();
    todo.pop_back();
    const int da[] = {1, -1, 0, 0}, db[] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      std::pair<int, int> n{a + da[k], b + db[k]};
      if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
      if (!Same(L.Suit(n.first, n.second), m.type, m.number)) continue;
      seen.push_back(n);
      todo.push_back(n);
      if (seen.size() >= 3) return true;
    }
  }
  // Runs through (r, c), in rows and in columns, rising either way.
  for (auto [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}})
    for (int start = -2; start <= 0; ++start)
      for (int step : {1, -1}) {
        // `start` puts (r, c) last, in the middle or first in the run. For a 5 with start -1 and
        // step 1, the cells before and after must hold 4 and 6; with step -1, 6 and 4.
        bool run = true;
        for (int k = 0; k < 3 && run; ++k) {
          int rr = r + (start + k) * dr, cc = c + (start + k) * dc;
          int want = m.number + (start + k) * step;
          if (rr == r && cc == c) continue;
          run = Same(L.Suit(rr, cc), m.type, want);
        }
        if (run) return true;
      }
  return false;
}

}  // namespace

// On failure `error` is set and the unfinished level is not handed out, as `out.level` is filled
// only at the very end.
Generated Generate(const Recipe& R, uint32_t seed, const std::string& name) {
  Generated out;
  using namespace level_limits;
  if (R.rows < kMinRows || R.rows > kMaxRows || R.cols < kMinCols || R.cols > kMaxCols) {
    out.error = "board size out of range";
    return out;
  }
  if (R.suits.empty()) {
    out.error = "no suit falls";
    return out;
  }
  // Everything below draws from this one generator. Adding, removing or moving a draw changes the
  // level that a given seed produces.
  Rng rng(seed);
  Level level;
  level.name = name;
  level.row = R.rows;
  level.col = R.cols;
  level.mahjongs.assign((size_t)R.rows * R.cols, {});
  level.fixLayer.assign((size_t)R.rows * R.cols, {});
  std::vector<std::pair<MahjongTypes, int>> pool;
  for (const SuitRange& s : R.suits) {
    // `high` is clamped against the already clamped `low`, so a reversed range shrinks to one
    // number: 7 to 3 becomes 7 to 7.
    int low = std::clamp(s.low, 1, 9), high = std::clamp(s.high, low, 9);
    std::vector<int> range{low, high};
    switch (s.kind) {
      case MahjongTypes::wan: level.wan = true; level.wanNumberRange = range; break;
      case MahjongTypes::tong: level.tong = true; level.tongNumberRange = range; break;
      case MahjongTypes::tiao: level.tiao = true; level.tiaoNumberRange = range; break;
      case MahjongTypes::feng: level.feng = true; level.fengNumberRange = range; break;
      default: out.error = "suits must be wan, tong, tiao or feng"; return out;
    }
    for (int n = low; n <= high; ++n) pool.push_back({s.kind, n});
  }

  // The goals' tiles are chosen first so the layout can hold some of them.
  std::vector<std::pair<MahjongTypes, int>> goalTiles = pool;
  Shuffle(goalTiles, rng);
  // Asking for more goals than there are different tiles gives as many as the pool holds.
  goalTiles.resize(std::min(goalTiles.size(), (size_t)std::max(R.destroyGoals, 0)));

  // Stacks of tiles from the bottom, none completing a match.
  Layout L{R.rows, R.cols, std::vector<MahjongContent>((size_t)R.rows * R.cols)};
  // The stacks leave the top four rows empty. On 10 rows with height 5 and jitter 2, the draw of 3
  // to 7 is cut to at most 6.
  const int maxHeight = R.rows - 4;
  std::vector<int> height((size_t)R.cols);
  for (int c = 0; c < R.cols; ++c) {
    height[(size_t)c] = std::clamp(R.height + Uniform(rng, -R.jitter, R.jitter), 0, maxHeight);
    for (int r = 0; r < height[(size_t)c]; ++r) {
      // The tiles are tried in random order. With a chance of `goalShare` percent a goal tile is
      // tried first, but it too is passed over if it would complete a match.
      std::vector<std::pair<MahjongTypes, int>> order = pool;
      Shuffle(order, rng);
      if (!goalTiles.empty() && Uniform(rng, 0, 99) < R.goalShare)
        order.insert(order.begin(), goalTiles[(size_t)Uniform(rng, 0, (int)goalTiles.size() - 1)]);
      bool placed = false;
      for (auto [kind, number] : order) {
        MahjongContent m;
        m.type = kind;
        m.number = number;
        // Columns fill from the left and upwards, so this test sees the tiles placed so far; later
        // tiles are tested against this one in turn.
        if (MakesMatch(L, r, c, m)) continue;
        L.At(r, c) = m;
        placed = true;
        break;
      }
      // No tile fits here, so the stack ends at this row rather than leaving a gap. `height` must
      // follow, because later steps use it to find the top.
      if (!placed) {
        height[(size_t)c] = r;
        break;
      }
    }
  }

  std::vector<std::pair<int, int>> tiles;  // layout tiles not yet given a role
  for (int r = 0; r < R.rows; ++r)
    for (int c = 0; c < R.cols; ++c)
      if (IsSuit(L.At(r, c).type)) tiles.push_back({r, c});
  // Shuffled once, so that taking the first tile that qualifies amounts to a random pick.
  Shuffle(tiles, rng);
  // A taken tile leaves the list, which keeps two roles from landing on the same tile.
  auto take = [&](auto pred) -> std::optional<std::pair<int, int>> {
    for (size_t i = 0; i < tiles.size(); ++i)
      if (pred(tiles[i])) {
        auto p = tiles[i];
        tiles.erase(tiles.begin() + (long)i);
        return p;
      }
    return std::nullopt;
  };
  auto any = [](std::pair<int, int>) { return true; };
  // Goal pieces go where play reaches them: the top two of a stack.
  auto near = [&](std::pair<int, int> p) { return p.first >= height[(size_t)p.second] - 2; };
  // Gives `count` tiles a role, or sets the error and returns false when they run out. Tiles
  // changed before that stay changed, so the caller has to give up the level.
  auto need = [&](int count, const char* what, auto pred, auto place) {
    for (int i = 0; i < count; ++i) {
      auto p = take(pred);
      if (!p) {
        out.error = std::string("no room for ") + std::to_string(count) + " " + what;
        return false;
      }
      place(L.At(p->first, p->second), p->first, p->second);
    }
    return true;
  };
  auto item = [](MahjongTypes kind, int number = 0) {
    return [kind, number](MahjongContent& m, int, int) { m = {}; m.type = kind; m.number = number; };
  };
  // One allowance shared by balloons and chests, and balloons come first: with 3 locked items, 2
  // balloons and 2 chests, both balloons and one chest are locked.
  int lockedItems = R.lockedItems;
  // `kind` is captured by value because the returned function outlives this call's parameter.
  auto lockedItem = [&](MahjongTypes kind) {
    return [&, kind](MahjongContent& m, int r, int c) {
      item(kind)(m, r, c);
      if (lockedItems > 0) {
        m.lockedLevel = 1;
        --lockedItems;
      }
    };
  };
  // Trees never leave, so they stand in the bottom row where they block least.
  if (!need(R.appleTrees, "apple trees", [](std::pair<int, int> p) { return p.first == 0; }, item(MahjongTypes::appleTree)))
    return out;
  if (!need(R.balloons, "balloons", near, lockedItem(MahjongTypes::balloon))) return out;
  if (!need(R.chests, "chests", near, lockedItem(MahjongTypes::chest))) return out;
  // Toys sit low on a short stack (one or two tiles under them, nothing above) and come down
  // as it clears.
  std::vector<int> toyColumns;
  // The bottom cell must still be a suit tile, which rules out columns where an apple tree stands.
  for (int c = 0; c < R.cols; ++c)
    if (height[(size_t)c] >= 1 && IsSuit(L.At(0, c).type)) toyColumns.push_back(c);
  Shuffle(toyColumns, rng);
  if ((int)toyColumns.size() < R.toys) {
    out.error = "no room for " + std::to_string(R.toys) + " toys";
    return out;
  }
  for (int i = 0; i < R.toys; ++i) {
    int c = toyColumns[(size_t)i];
    // A stack of one tile puts the toy in row 1 even when 2 is drawn, so it does not float above a
    // gap.
    int row = std::min(height[(size_t)c], Uniform(rng, 1, 2));
    for (int r = row; r < R.rows; ++r) L.At(r, c) = {};
    L.At(row, c) = {MahjongTypes::toy, 0};
    // The toy is now the top of its column. The height and the tile list must both say so, or
    // later steps could pick cells that were just cleared.
    height[(size_t)c] = row + 1;
    tiles.erase(std::remove_if(tiles.begin(), tiles.end(), [&](std::pair<int, int> p) { return p.second == c && p.first >= row; }),
                tiles.end());
  }

  // Gold: the tile most often on top of a stack, on top, where play reaches it first.
  int goldCount = 0;
  std::pair<MahjongTypes, int> goldKind{MahjongTypes::none, 0};
  if (R.gold > 0) {
    // Top means the cell above is empty or the tile is in the last row; an item above counts as
    // cover.
    auto onTop = [&](std::pair<int, int> p) { return p.first + 1 >= R.rows || L.At(p.first + 1, p.second).type == MahjongTypes::none; };
    // Among the tiles the layout holds enough of, the one most often on top.
    std::map<std::pair<MahjongTypes, int>, std::pair<int, int>> counts;  // (enough, on top)
    std::map<std::pair<MahjongTypes, int>, int> total;
    for (auto p : tiles) ++total[{L.At(p.first, p.second).type, L.At(p.first, p.second).number}];
    for (auto p : tiles) {
      std::pair<MahjongTypes, int> k{L.At(p.first, p.second).type, L.At(p.first, p.second).number};
      // Pairs compare by their first part, so having enough tiles outweighs being on top. For 3
      // gold, a tile held 5 times with 1 on top beats one held twice with both on top.
      counts[k] = {total[k] >= R.gold, counts[k].second + onTop(p)};
    }
    // Any tile beats this start value. On a tie the first in map order stays, which keeps the
    // choice repeatable.
    std::pair<int, int> best{-1, -1};
    for (auto& [k, n] : counts)
      if (n > best) {
        best = n;
        goldKind = k;
      }
    // Then the highest others of that tile, if the tops are not enough.
    std::stable_sort(tiles.begin(), tiles.end(), [&](auto a, auto b) {
      return onTop(a) != onTop(b) ? onTop(a) : a.first > b.first;
    });
    // The index moves on only when nothing is erased, since erasing brings the next tile into the
    // same place.
    for (size_t i = 0; i < tiles.size() && goldCount < R.gold;) {
      auto [r, c] = tiles[i];
      if (L.At(r, c).type == goldKind.first && L.At(r, c).number == goldKind.second) {
        L.At(r, c).isSpecial = true;
        ++goldCount;
        tiles.erase(tiles.begin() + (long)i);
      } else {
        ++i;
      }
    }
    // Sorting put the tops first; without a new shuffle the locks below would gather there.
    Shuffle(tiles, rng);
    if (goldCount < R.gold) {
      out.error = "not enough equal tiles for " + std::to_string(R.gold) + " gold";
      return out;
    }
  }
  // Locks and bubbles draw on what is left in the list, so gold tiles get neither and a tile has
  // one kind of lock or a bubble, not both.
  if (!need(R.lock2, "double locks", any, [](MahjongContent& m, int, int) { m.lockedLevel = 2; })) return out;
  if (!need(R.lock1, "locks", any, [](MahjongContent& m, int, int) { m.lockedLevel = 1; })) return out;
  // The bubble goes into the separate fix layer and the tile under it stays as it is.
  if (!need(R.bubbles, "bubbles", near, [&](MahjongContent&, int r, int c) {
        level.fixLayer[(size_t)r * R.cols + c].type = FixTargetType::Bubble;
      }))
    return out;
  // Copied only now, after the last step that changes a cell.
  level.mahjongs = L.cells;

  // The goals: the chosen falling tiles, then one per mechanic present.
  for (auto [kind, number] : goalTiles) level.targets.push_back({kind, number, TargetType::Destroy, R.destroyCount});
  if (goldCount) level.targets.push_back({goldKind.first, goldKind.second, TargetType::DestroySpecial, goldCount});
  auto collect = [&](MahjongTypes kind, int count) {
    if (count > 0) level.targets.push_back({kind, 0, TargetType::Collect, count});
  };
  collect(MahjongTypes::bubble, R.bubbles);
  collect(MahjongTypes::balloon, R.balloons);
  collect(MahjongTypes::chest, R.chests);
  collect(MahjongTypes::toy, R.toys);
  // The goal counts apples, not trees, and asks for at least one even if the recipe says none.
  if (R.appleTrees > 0) collect(MahjongTypes::appleTree, std::max(R.apples, 1));
  if (level.targets.empty()) {
    out.error = "the recipe makes no goal";
    return out;
  }
  if (level.targets.size() > 4) {
    out.error = "more than 4 goals do not fit the goal panel";
    return out;
  }
  level.stepLimit = 40;              // placeholders until tuned
  level.starScores = {10, 20, 30};
  // Checks the finished level as a whole; only the first problem is reported.
  auto errors = ValidateLevel(level, name);
  if (!errors.empty()) {
    out.error = errors[0];
    return out;
  }
  out.level = std::move(level);
  return out;
}

// Each game is played once with the limit at `stepCap`. BotView carries no step limit, so a game
// won in 23 steps is taken as a win for any limit of 23 or more, and all limits can be judged from
// the same games.
Tuning Tune(const Level& level, balance::Role role, const TuneOptions& o, std::string& error) {
  Tuning t;
  // A copy shared by all the games, so the caller's level keeps its own limit and stars.
  auto open = std::make_shared<Level>(level);
  open->stepLimit = o.stepCap;
  if (open->starScores.size() < 3) open->starScores = {10, 20, 30};
  // Casual then strong games, in the default mode and, where feng tiles fall, in Mahjong mode.
  const bool both = level.feng;
  const std::vector<GameMode> modes = both ? std::vector<GameMode>{GameMode::Ravelle, GameMode::Mahjong}
                                           : std::vector<GameMode>{GameMode::Ravelle};
  std::vector<autoplay::BatchGame> games;
  for (GameMode mode : modes) {
    // Both bots and both modes start from the same first seed. The order of these loops must match
    // the index arithmetic of `casual` and `strong` below.
    for (int i = 0; i < o.casualGames; ++i)
      games.push_back({0, open, autoplay::BotKind::Casual, balance::kTuningSeedFirst + (uint32_t)i, mode});
    for (int i = 0; i < o.strongGames; ++i)
      games.push_back({0, open, autoplay::BotKind::Strong, balance::kTuningSeedFirst + (uint32_t)i, mode});
  }
  auto results = autoplay::PlayBatch(o.assetDir, games, o.jobs, nullptr, error);
  if (!error.empty()) return t;
  // A game without an end says nothing about any step limit, so a single one stops the tuning.
  for (const auto& r : results)
    if (!r.ended) {
      t.why = "a game did not end (" + r.failure + ")";
      return t;
    }
  // With 200 casual and 50 strong games, strong game 3 of the second mode is result 250 + 200 + 3
  // = 453.
  const size_t perMode = (size_t)o.casualGames + (size_t)o.strongGames;
  auto casual = [&](size_t m, size_t i) -> const autoplay::BatchResult& { return results[m * perMode + i]; };
  auto strong = [&](size_t m, size_t i) -> const autoplay::BatchResult& {
    return results[m * perMode + (size_t)o.casualGames + i];
  };

  const balance::Band band = balance::TargetBand(role), window = balance::MahjongWindow(role, o.place);
  const double mid = (band.low + band.high) / 2;
  struct Rates {
    double casual = 0, strong = 0, winSteps = 0;
    bool quickOk = false;
  };
  // The rates if the limit were S. If 4 casual games have wins at 12, 18 and 25 steps, S = 20
  // gives a rate of 0.5 and 15 steps per win. At least one casual game is needed for the division;
  // with no strong games their rate counts as 1.
  auto ratesAt = [&](size_t m, int S) {
    Rates a;
    int cw = 0, sw = 0;
    double steps = 0;
    for (int i = 0; i < o.casualGames; ++i)
      if (casual(m, (size_t)i).won && casual(m, (size_t)i).steps <= S) {
        ++cw;
        steps += casual(m, (size_t)i).steps;
      }
    for (int i = 0; i < o.strongGames; ++i) sw += strong(m, (size_t)i).won && strong(m, (size_t)i).steps <= S;
    a.casual = (double)cw / o.casualGames;
    a.strong = o.strongGames ? (double)sw / o.strongGames : 1;
    a.winSteps = cw ? steps / cw : 0;
    // Wins should need a good share of the steps, with room to spare over the rule.
    a.quickOk = a.winSteps >= (balance::kQuickWin + 0.05) * S;
    return a;
  };
  // Indexed directly by step limit, hence the extra element. Entries below `minSteps` are not
  // filled in, and `mj` is filled only when both modes are played.
  std::vector<Rates> at((size_t)o.stepCap + 1), mj((size_t)o.stepCap + 1);
  for (int S = o.minSteps; S <= o.stepCap; ++S) {
    at[(size_t)S] = ratesAt(0, S);
    if (both) mj[(size_t)S] = ratesAt(1, S);
  }
  auto defaultOk = [&](int S) {
    const Rates& a = at[(size_t)S];
    return a.casual >= band.low && a.casual <= band.high && a.quickOk && a.strong >= balance::kStrongTuneFloor;
  };
  // Without feng tiles there are no Mahjong games, and this condition holds by itself.
  auto mahjongOk = [&](int S) {
    const Rates& m = mj[(size_t)S];
    return !both || (m.casual >= window.low && m.casual <= window.high && m.quickOk && m.strong >= balance::kStrongTuneFloor);
  };
  auto ok = [&](int S) { return defaultOk(S) && mahjongOk(S); };
  // Zero stands for no limit found.
  int chosen = 0;
  if (role == balance::Role::Opening) {
    // The fewest steps that reach the band, and a quarter more as a margin for unseen games.
    for (int S = o.minSteps; S <= o.stepCap && !chosen; ++S)
      if (ok(S)) chosen = S;
    for (int S = chosen + 1; chosen && S <= o.stepCap && S <= (chosen * 5 + 3) / 4; ++S)
      if (!ok(S)) break;
      else chosen = S;
  } else {
    // Takes the limit whose casual rate is nearest the middle of the band. In a band of 0.5 to
    // 0.7, a rate of 0.62 beats 0.55. The strict comparison keeps the fewest steps on a tie.
    double bestGap = 1e9;
    for (int S = o.minSteps; S <= o.stepCap; ++S)
      if (ok(S) && std::abs(at[(size_t)S].casual - mid) < bestGap) {
        bestGap = std::abs(at[(size_t)S].casual - mid);
        chosen = S;
      }
  }
  auto pct = [](double v) { return std::to_string((int)std::lround(v * 100)) + " %"; };
  // Nothing fits, so work out the reason to report, starting with the case where the default mode
  // alone would have fitted.
  if (!chosen) {
    double rateAtCap = at[(size_t)o.stepCap].casual, rateAtQuick = 0;
    bool defaultFits = false;
    for (int S = o.minSteps; S <= o.stepCap; ++S) {
      // Overwritten as S grows, so it ends as the rate at the largest limit whose wins are not too
      // quick, or 0 if there is none.
      if (at[(size_t)S].quickOk) rateAtQuick = at[(size_t)S].casual;
      defaultFits |= defaultOk(S);
    }
    if (defaultFits) {
      // The steps that suit the default mode leave Mahjong mode out of its window.
      double worst = 1;
      for (int S = o.minSteps; S <= o.stepCap; ++S)
        if (defaultOk(S)) worst = std::min(worst, mj[(size_t)S].casual);
      t.why = "modes differ: where the default mode fits, Mahjong mode wins " + pct(worst) + " (window " +
              pct(window.low) + "–" + pct(window.high) + ")";
    } else if (rateAtCap < band.low) t.why = "too hard: casual wins " + pct(rateAtCap) + " even with " + std::to_string(o.stepCap) + " steps";
    else if (rateAtQuick > band.high) t.why = "too easy: casual wins " + pct(rateAtQuick) + " in few steps";
    else t.why = "no step limit fits (the strong bot or the spread of wins)";
    return t;
  }
  t.fits = true;
  t.stepLimit = chosen;
  t.casual = at[(size_t)chosen].casual;
  t.strong = at[(size_t)chosen].strong;
  t.winSteps = at[(size_t)chosen].winSteps;
  t.bothModes = both;
  if (both) {
    t.mahjongCasual = mj[(size_t)chosen].casual;
    t.mahjongStrong = mj[(size_t)chosen].strong;
  }
  // The star scores come from casual wins in the default mode that fit within the chosen limit;
  // longer wins would not happen under it.
  std::vector<int> scores;
  for (int i = 0; i < o.casualGames; ++i)
    if (casual(0, (size_t)i).won && casual(0, (size_t)i).steps <= t.stepLimit) scores.push_back(casual(0, (size_t)i).score);
  t.starScores = balance::StarThresholds(scores);
  return t;
}

}  // namespace tf::levelgen
