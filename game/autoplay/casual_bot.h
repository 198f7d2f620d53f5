#pragma once
// The casual player: weighs only the tile in hand (as the greedy bot does, never the queue
// behind it), picks among its good moves with some chance, and now and then lets go one column
// off where it aimed. It stands for the players the level curve is tuned for.
#include <cstdint>
#include <random>

#include "game/autoplay/bot.h"

namespace tf::autoplay {

// Every knob of the casual player in one place. The balance report's casual column and the
// tuned step limits and stars of the shipped levels depend on them: change them only together
// with a new report (and expect to retune the levels).
struct CasualParams {
  int choices = 3;             // it picks among at most this many of its best-valued moves,
  double margin = 40;          // those within this many value points of the best (a goal piece is 100);
  double firstChoice = 0.6;    // it takes the best with this chance, the second with this share of the rest, ...
  double misjudge = 0.12;      // the chance a drop lands one column left or right of the aim,
                               // never into a column that ends the game
  double tapChance = 0.7;      // the chance it notices a boost tap it would rate best, each turn
};

class CasualBot {
 public:
  // The same seed and views give the same moves.
  explicit CasualBot(uint32_t seed, CasualParams params = {});
  Move Choose(const BotView& view);
  const CasualParams& params() const { return params_; }

 private:
  double Uniform();  // [0, 1), the same on every platform
  CasualParams params_;
  std::mt19937 rng_;
};

}  // namespace tf::autoplay
