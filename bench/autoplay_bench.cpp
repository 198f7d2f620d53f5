// Headless autoplay speed: whole games of shipped levels on the manual clock. The counters
// give levels per second and game seconds simulated per wall second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/autoplay/autoplayer.h"
#include "game/build_paths.h"

namespace {

void PlayLevels(benchmark::State& state, tf::autoplay::BotKind bot) {
  // One session per run, gone before the next benchmark makes its own engine.
  auto session = std::make_unique<tf::autoplay::Session>(tf::build::AssetDir());
  tf::autoplay::GameSetup setup;
  setup.assetDir = tf::build::AssetDir();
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

// Every shipped level, two seeds each, for one bot (0 greedy, 1 strong, 2 casual): the counters
// are the slowest level's speed (game seconds simulated per wall second, the whole game from
// loading the scene to the end of the win sequence) and its number, all levels' speed, and the
// slowest level by play alone (game seconds of play per wall second of the whole game: a one-drop
// win still pays for loading, the board's build and the win sequence). Each level's wall time is
// its fastest run (see below); all levels' speed is the first pass's.
void BM_AutoplaySlowestLevel(benchmark::State& state) {
  const auto bot = (tf::autoplay::BotKind)state.range(0);
  int levels = 0;
  while (std::filesystem::exists(std::string(tf::build::AssetDir()) + "/Levels/" + std::to_string(levels + 1) + ".json"))
    ++levels;
  auto session = std::make_unique<tf::autoplay::Session>(tf::build::AssetDir());
  tf::autoplay::GameSetup setup;
  setup.assetDir = tf::build::AssetDir();
  setup.bot = bot;
  // One untimed game first: the session's one-off loading (pictures decoded, layouts parsed)
  // is start-up, not simulation, and would otherwise be charged to level 1.
  setup.level = 1;
  setup.seed = 1;
  session->Play(setup);
  struct Figures {
    double game = 0, play = 0, wall = 1e30;  // wall: the fastest of the runs
  };
  std::vector<Figures> figures(levels + 1);
  auto measure = [&](int level) {
    setup.level = level;
    Figures f;
    f.wall = 0;
    for (uint32_t seed = 1; seed <= 2; ++seed) {
      setup.seed = seed;
      auto t0 = std::chrono::steady_clock::now();
      auto r = session->Play(setup);
      f.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      f.game += r.simulatedSeconds;
      f.play += r.gameSeconds;
    }
    Figures& keep = figures[level];
    keep.game = f.game;
    keep.play = f.play;
    keep.wall = std::min(keep.wall, f.wall);
    return f.wall;
  };
  double allGame = 0, allWall = 0;
  for (auto _ : state) {
    for (int level = 1; level <= levels; ++level) {
      allWall += measure(level);
      allGame += figures[level].game;
    }
    // A level is a few milliseconds of wall time, so one preemption on a busy machine can make
    // it the slowest: the slowest ones are measured twice more and keep their fastest run.
    std::vector<int> order(levels);
    for (int i = 0; i < levels; ++i) order[i] = i + 1;
    auto speed = [&](int l) { return figures[l].game / figures[l].wall; };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return speed(a) < speed(b); });
    for (int i = 0; i < std::min(levels, 10); ++i)
      for (int again = 0; again < 2; ++again) measure(order[i]);
  }
  double slowest = 1e30, slowestPlay = 1e30;
  int slowestLevel = 0, slowestPlayLevel = 0;
  for (int level = 1; level <= levels; ++level) {
    const Figures& f = figures[level];
    if (f.game / f.wall < slowest) {
      slowest = f.game / f.wall;
      slowestLevel = level;
    }
    if (f.play / f.wall < slowestPlay) {
      slowestPlay = f.play / f.wall;
      slowestPlayLevel = level;
    }
  }
  if (levels == 0) state.SkipWithError("no shipped levels");
  state.counters["slowest_x_realtime"] = slowest;
  state.counters["slowest_level"] = slowestLevel;
  state.counters["all_x_realtime"] = allWall > 0 ? allGame / allWall : 0;
  state.counters["slowest_play_x"] = slowestPlay;
  state.counters["slowest_play_level"] = slowestPlayLevel;
}
BENCHMARK(BM_AutoplaySlowestLevel)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(BM_AutoplayGreedy)->Arg(1)->Arg(5)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutoplayStrong)->Arg(5)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
