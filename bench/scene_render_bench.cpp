// The level scene as a player sees it mid-play, drawn at 540 x 960: the background theme, a
// fixture board with bubbles, the top bar with goals, the queue and the hanging tile, score
// popups and a bomb's blast in flight. The picture is frozen at one moment of the blast and
// drawn again every iteration: projecting, sorting and batching the world and the interface,
// and rasterising, by SDL's software renderer off-screen, and by the window's renderer (GL
// where there is a display). Counters: pixels written per frame as a share of the window,
// submitted commands, SDL draw calls and rectangles drawn by the own rasteriser.
#include "bench_support.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "engine/boot/boot.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/world.h"
#include "engine/ui/event_system.h"
#include "engine/window/sdl_window.h"
#include "game/board/board.h"
#include "game/board/boost.h"
#include "game/board/board_events.h"
#include "game/board/level_manager.h"
#include "game/board/score_pool.h"
#include "game/scenes/level_scene.h"

namespace {

using namespace tf;

// Seven rows of tiles with no three alike in a line, bubbles over two of them, and a bomb in
// the middle; goals for the top bar.
std::shared_ptr<Level> FixtureLevel() {
  auto level = std::make_shared<Level>();
  level->name = "7";
  level->stepLimit = 30;
  level->mahjongs.assign(100, {});
  level->fixLayer.assign(100, {});
  const MahjongTypes kinds[] = {MahjongTypes::wan, MahjongTypes::tong, MahjongTypes::tiao};
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 10; ++c) level->mahjongs[10 * r + c] = {kinds[(r + 2 * c) % 3], 1 + (r * 4 + c * 7) % 9};
  level->mahjongs[10 * 3 + 4] = {};  // the bomb's cell
  level->fixLayer[10 * 1 + 2] = {FixTargetType::Bubble, 0};
  level->fixLayer[10 * 5 + 7] = {FixTargetType::Bubble, 0};
  level->wan = level->tong = level->tiao = true;
  level->wanNumberRange = {1, 9};
  level->tongNumberRange = {1, 9};
  level->tiaoNumberRange = {1, 9};
  level->targets = {{MahjongTypes::wan, 3, TargetType::Destroy, 12}, {MahjongTypes::tong, 5, TargetType::Destroy, 9}};
  level->starScores = {1000, 2000, 3000};
  return level;
}

// Builds the level scene headless, plays it to the moment the bomb's blast is in flight and
// leaves it there. Null (with the reason set) when the scene did not get there.
struct FrozenScene {
  bench::ScratchDir dir;
  std::unique_ptr<eng::Engine> engine;
  std::string error;

  FrozenScene() {
    engine = eng::CreateEngine(bench::HeadlessOptions(dir, 3));
    LevelSceneOptions opt;
    opt.withStarter = false;
    opt.autoStart = false;
    opt.withStandInRules = false;
    engine->scenes().Register("RenderBench", [opt](eng::Scene& s) { BuildLevelScene(s, opt); });
    engine->scenes().LoadScene("RenderBench");
    engine->Step();
    engine->Step();
    auto* board = eng::Object::FindObjectOfType<Board>();
    auto* lm = eng::Object::FindObjectOfType<LevelManager>();
    if (!board || !lm) {
      error = "the level scene has no board";
      return;
    }
    lm->ApplyLevel(FixtureLevel());
    EventManager::Emit(events::kStartGame);
    for (int i = 0; i < 2400 && (!board->InputAllowed() || !board->activeMahjong); ++i) engine->Step();
    if (!board->InputAllowed()) {
      error = "the board was not built";
      return;
    }
    board->CreateBoost(3, 4)->SetBoostType(BoostType::Bomb);
    for (int i = 0; i < 30; ++i) engine->Step();
    eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(board->GetPositionOfBoard(3, 4));
    engine->input().QueuePointer({eng::PointerPhase::Down, {s.x, s.y}});
    engine->Step();
    engine->input().QueuePointer({eng::PointerPhase::Up, {s.x, s.y}});
    // Into the blast, with the popups of the clear before it still rising.
    for (int i = 0; i < 25; ++i) engine->Step();
    if (ScorePool* pool = ScorePool::Find())
      for (int c = 6; c < 9; ++c) pool->AddScore(30, board->GetPositionOfBoard(1, c));
    for (int i = 0; i < 25; ++i) engine->Step();
    if (!board->SequenceRunning()) error = "the bomb did not fire";
  }
  ~FrozenScene() {
    EventManager::Reset();
    if (engine) engine->NotifyQuit();
  }

  // The world's and the interface's triangles of the frozen frame, as the renderer gets them.
  eng::DrawList Submit() {
    auto* null = engine->Service<eng::NullRenderer>();
    engine->AliasService<eng::Renderer>(*null);
    engine->Service<eng::WorldRenderService>()->RenderAll();
    engine->Service<eng::ui::CanvasRenderPass>()->OnRender();
    null->OnEndOfFrame();
    return null->lastFrame();
  }
  // This frame and the next: what moves differs between them, the rest stays, as in play.
  void TwoFrames() {
    frames[0] = Submit();
    engine->Step();
    frames[1] = Submit();
  }
  eng::DrawList frames[2];
};

void Report(benchmark::State& state, const eng::DrawStats& s, int w, int h) {
  state.counters["pixels_x_area"] = s.pixels / ((double)w * h);
  state.counters["commands"] = s.commands;
  state.counters["kept"] = s.cached;
  state.counters["sdl_calls"] = s.geometryCalls;
  state.counters["own_rects"] = s.softRects;
}

// Argument 1: the frames of play, where what did not move is kept from the frame before;
// 0: every frame drawn whole (the frame after the background or a resting piece changed).
void BM_LevelSceneSoftware(benchmark::State& state) {
  FrozenScene scene;
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  scene.TwoFrames();
  eng::SoftwareRenderer sw(540, 960);
  if (!sw.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  const bool keep = state.range(0) != 0;
  const eng::Color clear = scene.engine->Service<eng::Renderer>()->clearColor();
  sw.RenderList(scene.frames[0], clear);  // first uploads outside the timing
  sw.RenderList(scene.frames[1], clear);
  // TILEFALL_BENCH_SHOT=FILE keeps the picture, to see what was measured.
  if (const char* shot = std::getenv("TILEFALL_BENCH_SHOT")) sw.SaveScreenshot(shot);
  int64_t i = 0;
  for (auto _ : state) {
    if (!keep) sw.canvas()->InvalidateCache();
    sw.RenderList(scene.frames[i++ % 2], clear);
    benchmark::ClobberMemory();
  }
  Report(state, sw.lastStats(), 540, 960);
}
BENCHMARK(BM_LevelSceneSoftware)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_LevelSceneWindow(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display (run under xvfb-run for the window's renderer)");
    return;
  }
  FrozenScene scene;
  if (!scene.error.empty()) {
    state.SkipWithError(scene.error.c_str());
    return;
  }
  scene.TwoFrames();
  eng::SdlWindow win(540, 960);
  if (!win.ok()) {
    state.SkipWithError("the window could not be opened");
    return;
  }
  const bool keep = state.range(0) != 0;
  win.SetClearColor(scene.engine->Service<eng::Renderer>()->clearColor());
  win.RenderList(scene.frames[0]);
  win.Present();
  int64_t i = 0;
  for (auto _ : state) {
    if (!keep) win.canvas()->InvalidateCache();
    win.RenderList(scene.frames[i++ % 2]);
    win.Present();
    win.PumpEvents();
  }
  Report(state, win.lastStats(), 540, 960);
}
BENCHMARK(BM_LevelSceneWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
