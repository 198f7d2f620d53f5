// One frame of a 200-row recycling list scrolling (the ranking or a long level list): the
// list's own work of moving and refilling cells plus the engine's frame. The content moves 40
// units a frame, down the whole list and back up.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "engine/boot/boot.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/toolkit/scroll/recycle_view.h"

namespace {

using eng::Object;
using eng::ui::RectOf;

struct RankData : tf::UIData {
  explicit RankData(int n) : rank(n), name("Player " + std::to_string(n)), score(100000 - n * 37) {}
  int rank;
  std::string name;
  int score;
};

// A ranking row: its background, rank, name and score.
class RankCell : public tf::UICell {
 public:
  eng::ui::Text* rank = nullptr;
  eng::ui::Text* name = nullptr;
  eng::ui::Text* score = nullptr;
  void SetData(tf::UIData& d) override {
    auto& r = static_cast<RankData&>(d);
    rank->SetText(std::to_string(r.rank));
    name->SetText(r.name);
    score->SetText(std::to_string(r.score));
  }
};

Object* MakeRow(Object* parent) {
  Object* o = Object::Create("Row", parent);
  RectOf(o)->sizeDelta = {900, 120};
  o->AddComponent<eng::ui::Image>()->SetColor({0.9f, 0.85f, 0.7f, 1});
  auto label = [o](const char* n, float x, float w) {
    auto* rt = RectOf(Object::Create(n, o));
    rt->sizeDelta = {w, 80};
    rt->anchoredPosition = {x, 0};
    return rt->gameObject()->AddComponent<eng::ui::Text>();
  };
  auto* cell = o->AddComponent<RankCell>();
  cell->rank = label("Rank", -380, 100);
  cell->name = label("Name", -60, 480);
  cell->score = label("Score", 330, 200);
  return o;
}

template <bool kMeshes> void RecycleViewScrollFrame(benchmark::State& state) {
  bench::ScratchDir dir;
  eng::EngineOptions opt = bench::HeadlessOptions(dir);
  opt.windowWidth = 1080;
  opt.windowHeight = 1920;
  // Logic: nothing drawn (the canvas is not laid out or meshed either). With meshes: the
  // null renderer, so layout, text shaping and mesh building run but no pixels.
  opt.draw = kMeshes;
  std::unique_ptr<eng::Engine> engine = eng::CreateEngine(opt);
  eng::Res().RegisterTemplate("Bench/RankRow", MakeRow);

  Object* canvas = Object::Create("Canvas");
  canvas->AddComponent<eng::ui::Canvas>();
  Object* view = Object::Create("Ranking", canvas);
  view->SetActive(false);
  RectOf(view)->sizeDelta = {1000, 1500};
  view->AddComponent<eng::ui::Image>();
  auto* scroll = view->AddComponent<eng::ui::ScrollRect>();
  scroll->horizontal = false;
  scroll->inertia = false;
  auto* content = RectOf(Object::Create("Content", view));
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  scroll->content = content;
  auto* list = view->AddComponent<tf::RecycleView>();
  list->_cellTemplate = "Bench/RankRow";
  view->SetActive(true);
  std::vector<std::shared_ptr<tf::UIData>> rows;
  for (int i = 1; i <= 200; ++i) rows.push_back(std::make_shared<RankData>(i));
  list->SetUIData(rows);
  engine->RunFrames(2);

  const float end = 120 + 125.f * 200 - 1500;
  float y = 0, step = 40;
  for (auto _ : state) {
    y += step;
    if (y > end || y < 0) {
      step = -step;
      y += 2 * step;
    }
    content->anchoredPosition.y = y;
    engine->Step();
  }
  state.counters["cells"] = (double)list->cells().size();
  engine->NotifyQuit();
}
BENCHMARK(RecycleViewScrollFrame<false>)->Name("RecycleViewScrollFrameLogic")->Unit(benchmark::kMicrosecond);
BENCHMARK(RecycleViewScrollFrame<true>)->Name("RecycleViewScrollFrameMeshes")->Unit(benchmark::kMicrosecond);

}  // namespace
