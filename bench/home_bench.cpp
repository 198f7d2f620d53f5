// The home screen: opening it to its first drawn frame, and a frame of the level map while it
// scrolls through its 200 levels. Headless at 1080 x 1920, as the game starts it (the basic
// scene first).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_support.h"
#include "engine/boot/boot.h"
#include "engine/render/sdl_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/scroll_rect.h"
#include "game/app/app.h"
#include "game/home/home.h"
#include "game/map/map.h"
#include "game/persistence/game_data_manager.h"
#include "game/scenes/game_entry.h"

namespace {

std::unique_ptr<eng::Engine> GameAtReferenceSize(const bench::ScratchDir& dir) {
  auto o = bench::HeadlessOptions(dir);
  o.windowWidth = 1080;
  o.windowHeight = 1920;
  auto engine = eng::CreateEngine(o);
  tf::RegisterGame(*engine);
  tf::StartGame(*engine, tf::SceneManager::BasicSceneName);
  for (int i = 0; i < 120 && !tf::App::Instance().SceneManager.BasicSceneLoaded; ++i) engine->Step();
  return engine;
}

tf::home::Home* FindHome() { return eng::Object::FindObjectOfType<tf::home::Home>(); }

// Wall time from asking for the home scene to its first frame rasterised. The layouts are
// parsed (and their pictures decoded) on the first opening only, as in the game after the
// loading screen; the first opening is reported apart.
void BM_OpenHomeSceneToFirstDrawnFrame(benchmark::State& state) {
  bench::ScratchDir dir;
  auto engine = GameAtReferenceSize(dir);
  auto* renderer = dynamic_cast<eng::NullRenderer*>(engine->Service<eng::Renderer>());
  if (!renderer) {
    state.SkipWithError("no off-screen renderer");
    return;
  }
  double firstMs = -1;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    engine->scenes().LoadScene(tf::home::kHomeSceneName);
    engine->Step();  // loads, wakes and starts the scene
    engine->Step();  // its first full frame
    eng::Image shot = renderer->Capture();
    benchmark::DoNotOptimize(shot.rgba.data());
    if (firstMs < 0)
      firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!FindHome()) {
      state.SkipWithError("the home scene did not come up");
      break;
    }
  }
  state.counters["first_ms"] = firstMs;
}
BENCHMARK(BM_OpenHomeSceneToFirstDrawnFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The map open over 200 levels (every level button made), a finger dragging it up and down,
// and every 30 frames the next chapter unfolded, so the run passes every chapter and level.
// Logic only: the frame's meshes are built, not rasterised.
void BM_MapScrollFrameLogic(benchmark::State& state) {
  bench::ScratchDir dir;
  auto engine = GameAtReferenceSize(dir);
  if (auto* g = tf::GameDataManager::Instance()) g->gameData.highestLevelIndex = 101;
  engine->scenes().LoadScene(tf::home::kHomeSceneName);
  engine->RunFrames(3);
  tf::home::Home* home = FindHome();
  if (!home || !home->_map) {
    state.SkipWithError("no home screen");
    return;
  }
  home->HideMap();
  const bool showMap = state.range(0) != 0, unfoldEach = state.range(0) == 1;
  if (showMap) home->_map->Show();
  engine->RunFrames(10);
  tf::Map* map = home->_map;
  if (showMap && map->_allMapItems.empty()) {
    state.SkipWithError("no chapters");
    return;
  }
  int frame = 0, chapter = 0, buttons = 0;
  for (auto* m : map->_allMapItems) buttons += (int)m->levelItems().size();
  for (auto _ : state) {
    if (unfoldEach && frame % 30 == 0) {
      chapter = (chapter + 1) % (int)map->_allMapItems.size();
      map->_allMapItems[chapter]->UnFold();
    }
    float y = 960 + 500 * ((frame / 30) % 2 ? 1 : -1) * (frame % 30) / 30.f;
    auto phase = frame % 60 == 0 ? eng::PointerPhase::Down : frame % 60 == 59 ? eng::PointerPhase::Up : eng::PointerPhase::Move;
    engine->input().QueuePointer({phase, {540, y}});
    engine->Step();
    ++frame;
  }
  state.counters["level_buttons"] = buttons;
  if (auto* pass = engine->Service<eng::ui::CanvasRenderPass>()) state.counters["triangles"] = pass->lastTriangleCount();
}
// Arg 1: as above; arg 2: the map open on the next level's chapter, only dragged; arg 0: the
// home page alone under the same finger, for the map's share.
BENCHMARK(BM_MapScrollFrameLogic)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
