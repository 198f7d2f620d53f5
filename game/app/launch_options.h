#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace tf {

// What the command line asked for.
struct LaunchOptions {
  eng::EngineOptions engine;
  std::string scene;        // start from this scene instead of the normal start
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
  bool help = false;
};

struct CliResult {
  std::optional<LaunchOptions> options;  // empty on an error
  std::string error;
};

CliResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();

}  // namespace tf
