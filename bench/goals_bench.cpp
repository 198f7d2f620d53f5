// The level's goals and score on a big clear: one "destroy-mahjongs" of forty tiles that all
// count (forty flying copies, the count-up, the stars), and a frame with those copies in
// the air, interface layout included.
#include "bench_support.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/boot/boot.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "game/board/board_events.h"
#include "game/board/level.h"
#include "game/board/mahjong.h"
#include "game/board/score.h"
#include "game/level_ui/goal.h"
#include "game/level_ui/top_bar.h"

namespace {

using namespace tf;

struct GoalsScene {
  bench::ScratchDir dir;
  std::unique_ptr<eng::Engine> engine;
  Goal* goal = nullptr;
  Score* score = nullptr;
  std::vector<Mahjong*> tiles;
  std::shared_ptr<Level> level = std::make_shared<Level>();

  GoalsScene() {
    engine = eng::CreateEngine(bench::HeadlessOptions(dir));
    engine->scenes().Register("GoalsBench", [](eng::Scene&) {
      eng::Object::Create("Main Camera")->AddComponent<eng::Camera>()->orthographicSize = 11;
      auto* canvas = eng::Object::Create("Canvas");
      canvas->AddComponent<eng::ui::Canvas>();
      BuildLevelTopBar(canvas);
    });
    engine->scenes().LoadScene("GoalsBench");
    engine->Step();
    goal = eng::Object::FindObjectOfType<Goal>();
    score = eng::Object::FindObjectOfType<Score>();
    auto* board = eng::Object::Create("Board");
    for (int i = 0; i < 40; ++i) {
      auto* o = eng::Object::Create("Tile", board);
      o->localPosition = {(i % 10) * 1.14f - 5.13f, (i / 10) * 1.48f - 6.66f, 0};
      auto* m = o->AddComponent<Mahjong>();
      m->mahjongTypes = i % 2 ? MahjongTypes::wan : MahjongTypes::tong;
      m->number = 1 + i % 4;
      tiles.push_back(m);
    }
    level->starScores = {100, 300, 600};
    level->stepLimit = 30;
    for (auto t : {MahjongTypes::wan, MahjongTypes::tong})
      for (int n = 1; n <= 4; ++n) level->targets.push_back({t, n, TargetType::Destroy, 1000});
  }
  ~GoalsScene() {
    engine->NotifyQuit();
    EventManager::Reset();
    engine.reset();
  }
  void Load() { EventManager::Emit(events::kLevelLoaded, level.get()); }
  void Clear() {
    MahjongsWrap w{tiles};
    EventManager::Emit(events::kDestroyMahjongs, &w);
  }
};

// Counting forty tiles against eight goals and starting their copies.
void BM_GoalsCountABigClear(benchmark::State& state) {
  GoalsScene s;
  for (auto _ : state) {
    state.PauseTiming();
    s.Load();
    s.engine->Step();
    state.ResumeTiming();
    s.Clear();
    benchmark::DoNotOptimize(s.goal->FlyingItems().size());
  }
}
BENCHMARK(BM_GoalsCountABigClear)->Unit(benchmark::kMicrosecond);

// One frame (logic, tweens, interface layout and drawing lists) with forty copies in flight.
void BM_FrameWithFortyCopiesFlying(benchmark::State& state) {
  GoalsScene s;
  s.Load();
  s.engine->Step();
  int64_t frames = 0;
  for (auto _ : state) {
    if (s.goal->FlyingItems().empty()) {
      state.PauseTiming();
      s.Load();
      s.engine->Step();
      s.Clear();
      state.ResumeTiming();
    }
    s.engine->Step();
    ++frames;
  }
  state.counters["frames"] = (double)frames;
}
BENCHMARK(BM_FrameWithFortyCopiesFlying)->Unit(benchmark::kMicrosecond);

}  // namespace
