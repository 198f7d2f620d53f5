// A frame of the interface with 100 elements (panels, labels, buttons in a scrolling grid):
// layout, pointer routing and drawing, 540 x 960, on SDL's software renderer off-screen.
// The time per iteration is the time per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/render/sdl_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace {

using namespace eng;
using namespace eng::ui;

void BuildInterface() {
  eng::Image px;
  px.width = px.height = 32;
  px.rgba.assign(32 * 32 * 4, 255);
  SpritePtr panel = Sprite::FromTexture(Texture::FromImage(std::move(px)));
  panel->borderL = panel->borderR = panel->borderT = panel->borderB = 8;

  auto* canvas = Object::Create("Canvas");
  canvas->AddComponent<Canvas>();
  auto* view = RectOf(Object::Create("Scroll", canvas));
  view->Stretch(40, 200, 40, 300);
  view->gameObject()->AddComponent<RectMask2D>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  auto* content = RectOf(Object::Create("Content", view->gameObject()));
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {300, 160};
  grid->spacing = {20, 20};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  scroll->content = content;
  // 40 cells of a panel and a label, 20 of them with a button: 100 graphics.
  for (int i = 0; i < 40; ++i) {
    auto* cell = RectOf(Object::Create("Cell", content->gameObject()));
    auto* img = cell->gameObject()->AddComponent<ui::Image>();
    img->sprite = panel;
    img->type = ImageType::Sliced;
    img->SetColor(Color::FromRGBA8(60 + i * 4, 90, 160));
    if (i % 2) cell->gameObject()->AddComponent<Button>();
    auto* label = RectOf(Object::Create("Label", cell->gameObject()));
    label->Stretch(10, 10, 10, 10);
    auto* t = label->gameObject()->AddComponent<Text>();
    t->SetText("Level " + std::to_string(i + 1) + " 关卡");
    t->fontSize = 44;
    t->alignment = TextAnchor::MiddleCenter;
    if (i % 2 == 0) {
      auto* badge = RectOf(Object::Create("Badge", cell->gameObject()));
      badge->anchorMin = badge->anchorMax = {1, 1};
      badge->sizeDelta = {50, 50};
      badge->gameObject()->AddComponent<ui::Image>()->SetColor({1, 0.8f, 0.2f, 1});
    }
  }
}

// Drawn: the software renderer rasterises every frame. Logic only: the null renderer keeps the
// triangles and draws nothing, which leaves layout, routing and mesh building.
template <class R> void InterfaceFrame(benchmark::State& state) {
  EngineOptions opt;
  Engine engine(opt);
  engine.AddService<EventSystem>();
  auto& r = engine.AddService<R>(540, 960);
  engine.AliasService<Renderer>(r);
  engine.AddService<CanvasRenderPass>();
  BuildInterface();
  engine.RunFrames(3);  // labels drawn into their textures once
  int frame = 0;
  for (auto _ : state) {
    // A finger dragging the list up and down keeps routing and scrolling busy.
    float y = 500 + 200 * ((frame / 30) % 2 ? 1 : -1) * (frame % 30) / 30.f;
    engine.input().QueuePointer({frame % 60 == 0 ? PointerPhase::Down : frame % 60 == 59 ? PointerPhase::Up : PointerPhase::Move, {270, y}});
    engine.Step();
    ++frame;
  }
  state.counters["triangles"] = engine.Service<CanvasRenderPass>()->lastTriangleCount();
}
BENCHMARK(InterfaceFrame<SoftwareRenderer>)->Name("InterfaceFrameDrawn")->Unit(benchmark::kMillisecond);
BENCHMARK(InterfaceFrame<NullRenderer>)->Name("InterfaceFrameLogic")->Unit(benchmark::kMillisecond);

}  // namespace
