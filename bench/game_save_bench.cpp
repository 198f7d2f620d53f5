/*
 * Times the two directions of saving a GameData: converting it to JSON and writing it into a
 * scratch directory, and parsing that text back from memory. Both start from BusySave, so they
 * handle the same shape of data.
 */
#include "bench_support.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "game/persistence/game_data.h"
#include "game/persistence/save_file.h"

namespace {

// A well-played save: a full day's quests and the four boosters.
tf::GameData BusySave() {
  tf::GameData g;
  g.highestLevelIndex = 250;
  for (int i = 0; i < 12; ++i)
    g.quests.push_back({i, tf::RewardType::Coin, tf::QuestType::PassLevel, tf::QuestStatus::Pendding, 50, 5, 2,
                        "quest_description_" + std::to_string(i), "2026-03-14 10:00:00"});
  g.boosterData = {{tf::BoostType::Bomb, 3}, {tf::BoostType::MissileH, 1}, {tf::BoostType::MissileV, 0},
                   {tf::BoostType::Hammer, 2}};
  return g;
}

// What one SaveData costs on the main thread: serialise, write, flush to disk, rename.
void BM_GameDataSave(benchmark::State& state) {
  bench::ScratchDir scratch;
  const std::string& dir = scratch.path;
  tf::GameData g = BusySave();
  for (auto _ : state) {
    // The data changes every pass, and the conversion and dump sit inside the timed loop, so their
    // cost is counted with the write.
    ++g.currentLevelIndex;
    nlohmann::ordered_json j = g;
    benchmark::DoNotOptimize(tf::SaveFile::WriteAtomic(dir + "/gamesave.dat", j.dump()));
  }
}
BENCHMARK(BM_GameDataSave)->Unit(benchmark::kMicrosecond);

void BM_GameDataParse(benchmark::State& state) {
  nlohmann::ordered_json j = BusySave();
  std::string text = j.dump();
  for (auto _ : state) {
    // A fresh object each pass, so parsing never starts from lists an earlier pass filled.
    tf::GameData g;
    nlohmann::json::parse(text).get_to(g);
    benchmark::DoNotOptimize(g.highestLevelIndex);
  }
}
BENCHMARK(BM_GameDataParse)->Unit(benchmark::kMicrosecond);

}  // namespace
