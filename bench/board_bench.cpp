// The board's rules on a full 10 x 10 grid, and one whole drop with its chain on the real
// board at simulated time.
#include "bench_support.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/boot/boot.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "game/board/board.h"
#include "game/board/board_events.h"
#include "game/board/grid_rules.h"
#include "game/board/level_manager.h"
#include "game/board/mahjong.h"
#include "game/scenes/level_scene.h"

namespace {

using namespace tf;

// A full board of four suits and five numbers, seeded, so groups and runs are common.
rules::Grid FullBoard(uint32_t seed) {
  std::mt19937 gen(seed);
  rules::Grid g(10, 10);
  const MahjongTypes kinds[] = {MahjongTypes::wan, MahjongTypes::tong, MahjongTypes::tiao, MahjongTypes::feng};
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) {
      g.At(r, c) = rules::Cell::Tile(kinds[gen() % 4], 1 + (int)(gen() % 5));
      g.At(r, c).id = g.NewId();
    }
  return g;
}

// A large clear (the bottom three rows), the fall of the seventy pieces above, and the match
// check of every moved piece.
void BM_GravityAndMatchAfterLargeClear(benchmark::State& state) {
  const rules::Grid start = FullBoard(7);
  std::vector<rules::CellPos> cleared;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 10; ++c) cleared.push_back({r, c});
  size_t matches = 0;
  for (auto _ : state) {
    rules::Grid g = start;
    auto fall = rules::ApplyGravity(g, cleared);
    for (auto p : fall.moved) matches += rules::FindMatch(g, p, GameMode::Ravelle).size();
    benchmark::DoNotOptimize(matches);
  }
  state.counters["moved"] = 70;
}
BENCHMARK(BM_GravityAndMatchAfterLargeClear);

// Every cell of a full board checked once.
void BM_MatchCheckEveryCell(benchmark::State& state) {
  const rules::Grid g = FullBoard(11);
  for (auto _ : state)
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 10; ++c) benchmark::DoNotOptimize(rules::FindMatch(g, {r, c}, GameMode::Ravelle));
}
BENCHMARK(BM_MatchCheckEveryCell);

// The whole chain of a large clear resolved on the plain grid (what the autoplay bot runs).
void BM_PlainChainAfterLargeClear(benchmark::State& state) {
  const rules::Grid start = FullBoard(7);
  std::vector<rules::CellPos> cleared;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 10; ++c) cleared.push_back({r, c});
  int combos = 0;
  for (auto _ : state) {
    rules::Grid g = start;
    auto fall = rules::ApplyGravity(g, cleared);
    rules::ChainResult out;
    std::vector<uint32_t> ids;
    for (auto p : fall.moved) ids.push_back(g.At(p).id);
    for (uint32_t id : ids)
      if (auto p = g.Find(id)) rules::ResolveFrom(g, *p, GameMode::Ravelle, out);
    combos += out.combo;
    benchmark::DoNotOptimize(combos);
  }
}
BENCHMARK(BM_PlainChainAfterLargeClear);

// One drop on the real level scene, headless at a manual 60 frames a second: the drag, the
// fall, a clear whose fall sets off a second clear, and the next tile's release. Reports the
// wall time of the whole move and how many frames it spans.
void BM_DropAndChainSimulated(benchmark::State& state) {
  bench::ScratchDir dir;
  auto engine = eng::CreateEngine(bench::HeadlessOptions(dir, 5));
  LevelSceneOptions opt;
  opt.withStarter = false;
  opt.autoStart = false;
  opt.withTopBar = false;  // a level without targets would be won by its first clear
  opt.withStandInRules = false;
  engine->scenes().Register("BoardBench", [opt](eng::Scene& s) { BuildLevelScene(s, opt); });
  engine->scenes().LoadScene("BoardBench");
  engine->Step();
  engine->Step();
  auto* board = eng::Object::FindObjectOfType<Board>();
  auto* lm = eng::Object::FindObjectOfType<LevelManager>();

  // Column 1 of a 10 x 10 board: w5 w5 at the bottom, t4 above; t4 t4 beside in row 0.
  auto level = std::make_shared<Level>();
  level->name = "bench";
  level->mahjongs.assign(100, {});
  level->fixLayer.assign(100, {});
  for (int c = 3; c < 10; ++c)
    for (int r = 0; r < 6; ++r) level->mahjongs[10 * r + c] = {c % 2 ? MahjongTypes::tiao : MahjongTypes::tong, 1 + (r + c) % 9};
  level->mahjongs[0] = {MahjongTypes::wan, 5};
  level->mahjongs[10] = {MahjongTypes::wan, 5};
  level->mahjongs[20] = {MahjongTypes::tong, 4};
  level->mahjongs[1] = {MahjongTypes::tong, 4};
  level->mahjongs[2] = {MahjongTypes::tong, 4};
  level->preItem = true;
  level->feng = true;
  level->fengNumberRange = {9, 9};
  level->starScores = {1, 2, 3};

  int steps = 0, combos = 0;
  eng::Lifetime counter;
  EventManager::On(events::kOneStep, &counter, "bench", [&](EventParam) { ++steps; });
  EventManager::On(events::kMakeCombo, &counter, "bench", [&](EventParam) { ++combos; });
  auto screen = [&](int r, int c) {
    eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(board->GetPositionOfBoard(r, c));
    return eng::Vec2{s.x, s.y};
  };
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    level->preItems = {{MahjongTypes::wan, 5}};
    lm->ApplyLevel(level);
    EventManager::Emit(events::kStartGame);
    while (!board->InputAllowed() || !board->activeMahjong) engine->Step();
    int before = steps;
    state.ResumeTiming();
    int64_t f0 = engine->time().frameCount;
    engine->input().QueuePointer({eng::PointerPhase::Down, screen(9, 4)});
    engine->Step();
    engine->input().QueuePointer({eng::PointerPhase::Move, screen(9, 1)});
    engine->Step();
    engine->input().QueuePointer({eng::PointerPhase::Up, screen(9, 1)});
    while (steps == before) engine->Step();
    frames += engine->time().frameCount - f0;
  }
  state.counters["frames_per_drop"] = benchmark::Counter((double)frames / std::max<int64_t>(state.iterations(), 1));
  state.counters["combos"] = combos;
  EventManager::Reset();
  engine->NotifyQuit();
}
BENCHMARK(BM_DropAndChainSimulated)->Unit(benchmark::kMillisecond);

}  // namespace
