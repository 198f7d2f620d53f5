#include "game/autoplay/casual_bot.h"

#include <algorithm>

namespace tf::autoplay {

// The game's own random stream is seeded with the same number; mixing keeps the two apart.
CasualBot::CasualBot(uint32_t seed, CasualParams params) : params_(params), rng_(seed ^ 0x9e3779b9u) {}

double CasualBot::Uniform() { return (rng_() >> 8) * (1.0 / 16777216.0); }

Move CasualBot::Choose(const BotView& view) {
  std::vector<ValuedMove> options = GreedyOptions(view);
  if (options.empty()) return Move::Drop(rules::ReleaseColumn(view.grid.cols()));
  std::vector<ValuedMove> ranked = options;
  std::stable_sort(ranked.begin(), ranked.end(), Better);
  // Boost taps are easy to overlook: sometimes a tap it would rate best is not seen this turn.
  if (ranked.size() > 1 && ranked[0].move.kind == Move::Kind::Tap && ranked[0].value < kWinningMove &&
      Uniform() >= params_.tapChance)
    ranked.erase(ranked.begin());
  const ValuedMove& best = ranked[0];
  if (best.value >= kWinningMove || best.value <= kLosingMove) return best.move;

  size_t good = 1;
  while (good < ranked.size() && good < (size_t)std::max(params_.choices, 1) &&
         ranked[good].value > kLosingMove && best.value - ranked[good].value <= params_.margin)
    ++good;
  size_t pick = 0;
  while (pick + 1 < good && Uniform() >= params_.firstChoice) ++pick;
  Move m = ranked[pick].move;

  if (m.kind == Move::Kind::Drop && Uniform() < params_.misjudge) {
    int side = Uniform() < 0.5 ? -1 : 1;
    for (int col : {m.col + side, m.col - side}) {
      if (col < 0 || col >= view.grid.cols()) continue;
      // Drops come first in column order, so options[col] is the drop into col.
      if (options[(size_t)col].value <= kLosingMove) continue;
      m.col = col;
      break;
    }
  }
  return m;
}

}  // namespace tf::autoplay
