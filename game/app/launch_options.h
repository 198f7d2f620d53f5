#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace tf {

// What the command line asked for.
struct LaunchOptions {
  eng::EngineOptions engine;
  std::string scene;        // start from this scene instead of the normal start
  std::string screen;       // show this template alone ("list": print every template)
  int level = 0;            // 0: none asked
  int frames = -1;          // -1: run until quit
  std::string screenshot;   // saved after the last frame
  std::string lang;
  bool autoplay = false;
  int runs = 1;
  std::string bot = "greedy";  // autoplay strength: "greedy", "strong" or "casual"
  std::string movesFile;       // replay these moves instead of the bot
  std::string recordFile;      // write the moves of the game here
  std::string levelFile;       // play this level file instead of a shipped level
  bool dumpBoard = false;      // print the final grid after each game
  std::string revive = "never";  // autoplay at a failure: "never", "coins" or "always"
  int campaign = 0;            // autoplay: clear this many levels in a row (0: one level's games)
  bool help = false;
  // The wall clock starts at this local time and runs on from there (--now or TILEFALL_NOW).
  std::optional<eng::LocalDateTime> now;
};

// The environment variable that does what --now does, for scripted runs; --now wins.
inline constexpr const char* kNowVariable = "TILEFALL_NOW";

struct CliResult {
  std::optional<LaunchOptions> options;  // empty on an error
  std::string error;
};

// `nowFromEnvironment` is the value of TILEFALL_NOW (empty when unset).
CliResult ParseCommandLine(const std::vector<std::string>& args, const std::string& nowFromEnvironment = {});
// Starts the engine's wall clock at the asked local time; it then runs on.
void ApplyStartTime(eng::WallClock& clock, const eng::LocalDateTime& now);
std::string Usage();

}  // namespace tf
