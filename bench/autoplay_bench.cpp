// Headless autoplay speed: whole games of shipped levels on the manual clock. The counters
// give levels per second and game seconds simulated per wall second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "game/autoplay/autoplayer.h"

namespace {

void PlayLevels(benchmark::State& state, tf::autoplay::BotKind bot) {
  // One session per run, gone before the next benchmark makes its own engine.
  auto session = std::make_unique<tf::autoplay::Session>(TILEFALL_BENCH_ASSET_DIR);
  tf::autoplay::GameSetup setup;
  setup.assetDir = TILEFALL_BENCH_ASSET_DIR;
  setup.bot = bot;
  setup.level = (int)state.range(0);
  uint32_t seed = 1;
  double gameSeconds = 0, wallSeconds = 0;
  int64_t games = 0;
  for (auto _ : state) {
    setup.seed = seed++;
    auto t0 = std::chrono::steady_clock::now();
    auto r = session->Play(setup);
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    gameSeconds += r.gameSeconds;
    ++games;
    benchmark::DoNotOptimize(r.score);
  }
  state.counters["levels_per_s"] = benchmark::Counter((double)games, benchmark::Counter::kIsRate);
  state.counters["x_realtime"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
}

void BM_AutoplayGreedy(benchmark::State& s) { PlayLevels(s, tf::autoplay::BotKind::Greedy); }
void BM_AutoplayStrong(benchmark::State& s) { PlayLevels(s, tf::autoplay::BotKind::Strong); }

BENCHMARK(BM_AutoplayGreedy)->Arg(1)->Arg(5)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoplayStrong)->Arg(5)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
