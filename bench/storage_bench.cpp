/*
 * Times integer writes and reads of one key in a preference store, and saving an image to disk,
 * each in its own scratch directory with the setup done ahead of the timed loop.
 */
#include "bench_support.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "engine/storage/prefs.h"

namespace {

using bench::ScratchDir;

// Every set is its own committed write; this is what one tap that saves a value costs.
void BM_PrefStoreSetInt(benchmark::State& state) {
  ScratchDir dir;
  eng::PrefStore prefs(dir.path + "/prefs.db");
  int i = 0;
  // The value grows each pass, so no write repeats the stored one.
  for (auto _ : state) prefs.SetInt("PersistenceData_System.Int32_Coins", i++);
}
BENCHMARK(BM_PrefStoreSetInt);

void BM_PrefStoreGetInt(benchmark::State& state) {
  ScratchDir dir;
  eng::PrefStore prefs(dir.path + "/prefs.db");
  prefs.SetInt("PersistenceData_System.Int32_Coins", 5);
  for (auto _ : state) benchmark::DoNotOptimize(prefs.GetInt("PersistenceData_System.Int32_Coins"));
}
BENCHMARK(BM_PrefStoreGetInt);

// A 540 x 960 screenshot written atomically.
void BM_SavePngScreen(benchmark::State& state) {
  ScratchDir dir;
  eng::Image img;
  img.width = 540;
  img.height = 960;
  img.rgba.resize((size_t)img.width * img.height * 4);
  // All four bytes of a pixel get the same value, and 540 % 251 = 38 makes row 1 start at 38, so
  // rows differ.
  for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = (uint8_t)((i / 4) % 251);
  for (auto _ : state) benchmark::DoNotOptimize(img.SavePng(dir.path + "/shot.png"));
}
BENCHMARK(BM_SavePngScreen)->Unit(benchmark::kMillisecond);

}  // namespace
