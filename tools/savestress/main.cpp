// savestress --data-dir DIR [--saves N]
// The game as the kill test needs it: the normal start-up over DIR (which loads the save and
// sweeps what a killed writer left), then progress saved again and again: each step raises
// the level in the level-progress file and a counter in the preference store. After
// each step that reached the disk it prints "saved LEVEL COINS", so a test that kills it knows
// what must survive. scripts/killtest.sh is its user.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/boot/boot.h"
#include "engine/storage/prefs.h"
#include "game/persistence/game_data_manager.h"
#include "game/scenes/game_entry.h"

int main(int argc, char** argv) {
  std::string dataDir;
  long saves = -1;  // until killed
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--data-dir" && i + 1 < argc) dataDir = argv[++i];
    else if (a == "--saves" && i + 1 < argc) saves = std::atol(argv[++i]);
    else {
      std::fprintf(stderr, "usage: savestress --data-dir DIR [--saves N]\n");
      return 2;
    }
  }
  if (dataDir.empty()) {
    std::fprintf(stderr, "savestress: --data-dir is needed\n");
    return 2;
  }
  eng::EngineOptions o;
  o.headless = true;
  o.manualClock = true;
  o.dataDir = dataDir;
  auto engine = eng::CreateEngine(o);
  tf::RegisterGame(*engine);
  tf::GameDataManager* m = tf::GameDataManager::Instance();
  if (!m) {
    std::fprintf(stderr, "savestress: no game data manager\n");
    return 1;
  }
  std::printf("loaded %d %d\n", m->gameData.highestLevelIndex, eng::Prefs().GetInt("KillTestCoins"));
  std::fflush(stdout);
  for (long n = 0; saves < 0 || n < saves; ++n) {
    int level = m->gameData.highestLevelIndex + 1;
    m->gameData.highestLevelIndex = m->gameData.currentLevelIndex = level;
    bool fileSaved = m->SaveData();
    int coins = eng::Prefs().GetInt("KillTestCoins") + 1;
    bool prefsSaved = eng::Prefs().SetInt("KillTestCoins", coins);
    if (!fileSaved || !prefsSaved) {
      std::fprintf(stderr, "savestress: a save failed\n");
      return 1;
    }
    std::printf("saved %d %d\n", level, coins);
    std::fflush(stdout);
  }
  tf::ShutdownGame();
  return 0;
}
