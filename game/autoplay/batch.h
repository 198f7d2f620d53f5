#pragma once
// Many autoplay games at once, spread over worker processes (each with its own engine), for the
// balance report and the level generator's tuner.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/autoplay/bot.h"
#include "game/board/level.h"

namespace tf::autoplay {

struct BatchGame {
  int level = 1;                           // a shipped level, unless `levelData` is set
  std::shared_ptr<const Level> levelData;
  BotKind bot = BotKind::Casual;
  uint32_t seed = 0;
  GameMode mode = GameMode::Ravelle;
};

struct BatchResult {
  bool played = false;  // false: the worker never answered for this game
  bool won = false, ended = false;
  int steps = 0, score = 0, stars = 0;
  std::string failure;  // as GameResult::failure
};

// Batch games step the clock 10 times a game second, not 60: a game's moves and outcome do not
// depend on the frame step (a test holds this; every shipped level, bot and a few seeds gave the
// same games at 1/60, 1/20 and 1/10), and the frames are most of a game's cost.
inline constexpr double kBatchFrameDelta = 1.0 / 10;

// The processors this process may run on (taskset and cgroup limits included).
int AvailableCores();

// Plays every game, `jobs` at a time in forked workers (1: in this process), and returns the
// results in the order of `games`. `progress` is called with the games done so far. A worker
// that dies leaves its games unplayed; `error` says why.
std::vector<BatchResult> PlayBatch(const std::string& assetDir, const std::vector<BatchGame>& games, int jobs,
                                   const std::function<void(size_t done)>& progress, std::string& error);

}  // namespace tf::autoplay
