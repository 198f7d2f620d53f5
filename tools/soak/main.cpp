// soak [--games N] [--asset-dir DIR]
// Plays the shipped levels in turn (1, 2, ... and round again) in one autoplay session until
// N games have been played (default 1000), and prints the resident memory every 50 games, so
// that a build under AddressSanitizer shows errors and leaks, and the figures show whether
// memory stays flat. scripts/soak.sh runs it. Exit status 1 when a game did not end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/autoplay/autoplayer.h"

namespace {
long ResidentKb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}
}  // namespace

int main(int argc, char** argv) {
  int games = 1000;
  std::string assets = TILEFALL_SOAK_ASSET_DIR;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--games" && i + 1 < argc) games = std::atoi(argv[++i]);
    else if (a == "--asset-dir" && i + 1 < argc) assets = argv[++i];
    else {
      std::fprintf(stderr, "usage: soak [--games N] [--asset-dir DIR]\n");
      return 2;
    }
  }
  int levels = 0;
  while (std::filesystem::exists(assets + "/Levels/" + std::to_string(levels + 1) + ".json")) ++levels;
  if (levels == 0) {
    std::fprintf(stderr, "soak: no levels under %s/Levels\n", assets.c_str());
    return 2;
  }
  int bad = 0, won = 0;
  {
    tf::autoplay::Session session(assets);
    for (int g = 0; g < games; ++g) {
      tf::autoplay::GameSetup s;
      s.assetDir = assets;
      s.level = g % levels + 1;
      s.seed = (uint32_t)(g / levels + 1);
      auto r = session.Play(s);
      won += r.won;
      if (!r.ended()) {
        ++bad;
        std::fprintf(stderr, "soak: level %d seed %u did not end: %s %s\n", s.level, s.seed, r.failure.c_str(),
                     r.detail.c_str());
      }
      if ((g + 1) % 50 == 0) std::printf("soak: %d games, %d won, resident %ld kB\n", g + 1, won, ResidentKb());
      std::fflush(stdout);
    }
  }
  std::printf("soak: %d games over %d levels, %d won, %d did not end\n", games, levels, won, bad);
  return bad ? 1 : 0;
}
