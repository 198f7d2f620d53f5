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
};

struct BatchResult {
  bool played = false;  // false: the worker never answered for this game
  bool won = false, ended = false;
  int steps = 0, score = 0, stars = 0;
  std::string failure;  // as GameResult::failure
};

// The processors this process may run on (taskset and cgroup limits included).
int AvailableCores();

// Plays every game, `jobs` at a time in forked workers (1: in this process), and returns the
// results in the order of `games`. `progress` is called with the games done so far. A worker
// that dies leaves its games unplayed; `error` says why.
std::vector<BatchResult> PlayBatch(const std::string& assetDir, const std::vector<BatchGame>& games, int jobs,
                                   const std::function<void(size_t done)>& progress, std::string& error);

}  // namespace tf::autoplay
