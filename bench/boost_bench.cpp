// A magic ball fired over a full 10 x 10 board with three boosts caught in it, on the real
// level scene at a manual 60 frames a second: logic, tweens, effects and the frame's work.
// The iteration time is the busiest frame of the whole chain.
#include "bench_support.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/boot/boot.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "game/board/board.h"
#include "game/board/board_events.h"
#include "game/board/level_manager.h"
#include "game/scenes/level_scene.h"

namespace {

using namespace tf;

void BM_MagicBallOverAFullBoard(benchmark::State& state) {
  bench::ScratchDir dir;
  eng::EngineOptions o = bench::HeadlessOptions(dir, 7);
  // Argument 0 leaves out building the world and interface meshes (rendering has its own budget).
  o.draw = state.range(0) != 0;
  auto engine = eng::CreateEngine(o);
  LevelSceneOptions opt;
  opt.withStarter = false;
  opt.autoStart = false;
  opt.withStandInRules = false;
  engine->scenes().Register("BoostBench", [opt](eng::Scene& s) { BuildLevelScene(s, opt); });
  engine->scenes().LoadScene("BoostBench");
  engine->Step();
  engine->Step();
  auto* board = eng::Object::FindObjectOfType<Board>();
  auto* lm = eng::Object::FindObjectOfType<LevelManager>();

  struct Spot { int r, c; BoostType t; };
  const Spot spots[] = {{4, 4, BoostType::MagicBall}, {1, 1, BoostType::Bomb}, {7, 7, BoostType::MissileH},
                        {2, 8, BoostType::MissileV}};
  // No two neighbours of one kind: nothing matches until the board falls.
  auto level = std::make_shared<Level>();
  level->name = "bench";
  level->mahjongs.assign(100, {});
  level->fixLayer.assign(100, {});
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 10; ++c) level->mahjongs[10 * r + c] = {(r + c) % 2 ? MahjongTypes::wan : MahjongTypes::tong, 1 + (r * 3 + c) % 9};
  for (const Spot& s : spots) level->mahjongs[10 * s.r + s.c] = {};
  level->tiao = true;
  level->tiaoNumberRange = {9, 9};
  level->starScores = {1, 2, 3};

  auto screen = [&](int r, int c) {
    eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(board->GetPositionOfBoard(r, c));
    return eng::Vec2{s.x, s.y};
  };
  int boosters = 0;
  eng::Lifetime counter;
  EventManager::On(events::kMakeBooster, &counter, "bench", [&](EventParam) { ++boosters; });
  double busiest = 0, total = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    lm->ApplyLevel(level);
    EventManager::Emit(events::kStartGame);
    while (!board->InputAllowed() || !board->activeMahjong) engine->Step();
    for (const Spot& s : spots) board->CreateBoost(s.r, s.c)->SetBoostType(s.t);
    for (int i = 0; i < 30; ++i) engine->Step();
    int before = boosters;
    engine->input().QueuePointer({eng::PointerPhase::Down, screen(4, 4)});
    engine->Step();
    engine->input().QueuePointer({eng::PointerPhase::Up, screen(4, 4)});
    double worst = 0;
    int n = 0;
    do {
      auto t0 = std::chrono::steady_clock::now();
      engine->Step();
      double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, dt);
      total += dt;
      ++n;
    } while ((board->SequenceRunning() || !board->ready) && n < 6000);
    frames += n;
    busiest = std::max(busiest, worst);
    state.SetIterationTime(worst);
    if (boosters - before != 4) state.SkipWithError("the magic ball did not fire the three boosts it caught");
  }
  state.counters["busiest_frame_ms"] = busiest * 1000;
  state.counters["mean_frame_ms"] = frames ? total / frames * 1000 : 0;
  state.counters["frames"] = benchmark::Counter((double)frames / std::max<int64_t>(state.iterations(), 1));
  EventManager::Reset();
  engine->NotifyQuit();
}
BENCHMARK(BM_MagicBallOverAFullBoard)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
