#pragma once
#include <cstdio>

#include "game/app/launch_options.h"

namespace tf::autoplay {

// `tilefall --headless --autoplay ...`: plays the asked games and prints one JSON line per
// game and a summary line to `out`; errors go to `err`. Exit status: 0 when every game ended
// by the level's rules, 1 when one hung or could not go on, 2 for unusable input (a level
// file or moves file that cannot be read or parsed, a level that does not exist).
int RunAutoplayCommand(const LaunchOptions& options, const std::string& assetDir, std::FILE* out, std::FILE* err);

}  // namespace tf::autoplay
