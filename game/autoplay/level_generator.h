#pragma once
// Candidate levels from a few parameters and a seed, and the tuning of their step limit and
// stars by the bots. Used by tools/levelgen; the same recipe and seed give the same level.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/autoplay/balance_rules.h"
#include "game/board/level.h"

namespace tf::levelgen {

struct SuitRange {
  MahjongTypes kind = MahjongTypes::wan;
  int low = 1, high = 9;
};

// What a level is made of. Counts of pieces are exact; each mechanic present makes its goal.
struct Recipe {
  int rows = 10, cols = 8;
  std::vector<SuitRange> suits{{MahjongTypes::wan, 1, 4}};
  int height = 3;            // average height of the starting stacks, in tiles
  int jitter = 1;            // stacks differ from it by up to this much
  int destroyGoals = 1;      // Destroy goals, each on a different falling tile
  int destroyCount = 6;      // tiles per Destroy goal
  int goalShare = 30;        // percent of the layout's cells that try a Destroy goal's tile first
  int gold = 0;              // gold tiles in the layout, all of one kind: a gold goal for all of them
  int lock1 = 0, lock2 = 0;  // locked layout tiles (no goal; they are in the way)
  int bubbles = 0;           // bubbles under layout tiles: a goal for all of them
  int balloons = 0, chests = 0, toys = 0;  // items in the layout: a goal for all of each
  int appleTrees = 0;        // trees in the bottom row ...
  int apples = 0;            // ... and the apples to shake down from them
  int lockedItems = 0;       // how many of the balloons and chests start locked (level 1)
};

// A level from the recipe, or why the recipe cannot make one (too many pieces for the stacks, a
// layout the validator refuses). Step limit and stars are placeholders until tuned.
struct Generated {
  std::optional<Level> level;
  std::string error;
};
Generated Generate(const Recipe& recipe, uint32_t seed, const std::string& name);

// The result of tuning a level for its place on the curve.
struct Tuning {
  bool fits = false;
  std::string why;            // when it does not fit: "too hard", "too easy", "unfair", ...
  int stepLimit = 0;
  std::vector<int> starScores;
  double casual = 0, strong = 0;  // win rates on the tuning seeds at stepLimit
  double winSteps = 0;            // the casual player's average steps in its wins
  bool bothModes = false;         // feng tiles fall: measured in Mahjong mode too
  double mahjongCasual = 0, mahjongStrong = 0;
};

// Each game is played once with a generous step limit: a bot's moves do not depend on the
// steps left, so the win rate under any smaller limit is the share of wins within it. A level
// where feng tiles fall is played in both game modes, and its step limit must suit both.
struct TuneOptions {
  int casualGames = 200, strongGames = 80;
  int stepCap = 60;          // the generous limit; a level needing more does not fit
  int minSteps = 8;
  int jobs = 1;
  int place = 0;             // the level's number on the curve (its Mahjong-mode window), 0: none
  std::string assetDir;      // required
};
Tuning Tune(const Level& level, balance::Role role, const TuneOptions& options, std::string& error);

}  // namespace tf::levelgen
