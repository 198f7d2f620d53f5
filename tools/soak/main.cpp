// soak [--levels N] [--asset-dir DIR]
// The campaign (every shipped level in a row, through the dialogs, lives and coins, as
// `--autoplay --campaign` plays it) round after round in one process until N levels have been
// cleared (default 1000). Each round starts a new player in a fresh data folder with a seed of
// its own. Prints the resident memory every 50 levels, so that a build under AddressSanitizer
// shows errors and leaks and the figures show whether memory stays flat. scripts/soak.sh runs
// it. Exit status 1 when a round stopped for any reason but the end of the shipped levels.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/autoplay/autoplayer.h"
#include "game/build_paths.h"

namespace {
long ResidentKb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}
}  // namespace

int main(int argc, char** argv) {
  int levels = 1000;
  std::string assets = tf::build::AssetDir();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--levels" && i + 1 < argc) levels = std::atoi(argv[++i]);
    else if (a == "--asset-dir" && i + 1 < argc) assets = argv[++i];
    else {
      std::fprintf(stderr, "usage: soak [--levels N] [--asset-dir DIR]\n");
      return 2;
    }
  }
  int shipped = 0;
  while (std::filesystem::exists(assets + "/Levels/" + std::to_string(shipped + 1) + ".json")) ++shipped;
  if (shipped == 0 || levels < 1) {
    std::fprintf(stderr, "soak: no levels under %s/Levels, or nothing to play\n", assets.c_str());
    return 2;
  }
  int cleared = 0, attempts = 0, rounds = 0, bad = 0;
  std::printf("soak: start, resident %ld kB\n", ResidentKb());
  while (cleared < levels && bad == 0) {
    tf::autoplay::CampaignSetup s;
    s.assetDir = assets;
    s.levels = std::min(shipped, levels - cleared);
    s.seed = (uint32_t)++rounds;
    s.revive = tf::autoplay::RevivePolicy::Coins;
    auto r = tf::autoplay::RunCampaign(s, [&](const tf::autoplay::CampaignAttempt& a) {
      ++attempts;
      if (!a.game.won) return;
      if (++cleared % 50 == 0)
        std::printf("soak: %d levels cleared (round %d, %d attempts), resident %ld kB\n", cleared, rounds, attempts,
                    ResidentKb());
      std::fflush(stdout);
    });
    if (!r.ok()) {
      ++bad;
      std::fprintf(stderr, "soak: round %d stopped after %d levels at level %d: %s: %s\n", rounds, r.cleared,
                   r.currentLevel, r.stop.c_str(), r.detail.c_str());
    }
  }
  std::printf("soak: %d levels cleared in %d rounds over %d shipped levels, %d attempts, resident %ld kB%s\n",
              cleared, rounds, shipped, attempts, ResidentKb(), bad ? ", a round FAILED" : "");
  return bad ? 1 : 0;
}
