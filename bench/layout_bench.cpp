// Interface layouts: making a 60-node dialog from its parsed template plus the first frame that
// lays it out (budget 1 ms together), and parsing every shipped layout at start-up (20 ms).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "engine/boot/boot.h"
#include "engine/layout/layout.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "game/scenes/game_entry.h"

namespace {

// A reward dialog of 60 nodes: dim, panel, title, coins, a grid of 12 reward cells (frame,
// icon, count, tick), close, OK and cancel buttons, with the yes/no dialog's behaviour bound.
nlohmann::json SixtyNodeDialog() {
  using nlohmann::json;
  // A leaf node with a single Text component. Like the two helpers below it returns a plain JSON
  // value, so the caller places it by putting it in a parent's children.
  auto text = [](const char* name, json rect, const char* s, int size) {
    return json{{"name", name}, {"rect", rect},
                {"components", json::array({json{{"class", "Text"}, {"text", s}, {"fontSize", size},
                                                  {"alignment", "MiddleCenter"}}})}};
  };
  auto image = [](const char* name, json rect, const char* sprite) {
    return json{{"name", name}, {"rect", rect},
                {"components", json::array({json{{"class", "Image"}, {"sprite", sprite}, {"raycastTarget", false}}})}};
  };
  // Makes two nodes, the button and its stretched label, so Ok and Cancel add four to the node
  // count. It captures by reference because it calls the text helper.
  auto button = [&](const char* name, float x) {
    return json{{"name", name},
                {"rect", {{"anchor", {0.5, 0}}, {"pivot", {0.5, 0}}, {"sizeDelta", {340, 130}}, {"anchoredPosition", {x, 50}}}},
                {"components", json::array({json{{"class", "Image"}, {"color", "#5AAA5A"}},
                                            json{{"class", "Button"}, {"pressedScale", 0.95}}})},
                {"children", json::array({text("Text", {{"stretch", true}}, "OK", 52)})}};
  };
  json cells = json::array();
  for (int i = 0; i < 12; ++i) {
    // The temporary string lives until the end of this statement, and the JSON value copies the
    // characters, so the pointer from c_str() is not used after that. Each cell is four nodes:
    // frame, icon, count and tick, which makes 48 for the twelve.
    json cell = image(("Cell" + std::to_string(i)).c_str(), {{"sizeDelta", {180, 200}}}, "Textures/LevelUI/goal_panel");
    cell["children"] = json::array({image("Icon", {{"sizeDelta", {100, 100}}}, "Textures/LevelUI/star"),
                                    text("Count", {{"anchoredPosition", {0, -70}}, {"sizeDelta", {160, 50}}}, "x 25", 40),
                                    image("Tick", {{"anchoredPosition", {60, 60}}, {"sizeDelta", {50, 50}}}, "Textures/LevelUI/tick")});
    cells.push_back(cell);
  }
  json grid{{"name", "Grid"},
            {"rect", {{"stretch", {40, 220, 40, 260}}}},
            {"components", json::array({json{{"class", "GridLayoutGroup"}, {"cellSize", {180, 200}},
                                              {"spacing", {20, 20}}, {"childAlignment", "MiddleCenter"}}})},
            {"children", cells}};
  json coins = image("Coins", {{"anchor", {0, 1}}, {"sizeDelta", {260, 80}}, {"anchoredPosition", {180, -120}}},
                     "Textures/LevelUI/bar_bg");
  coins["children"] = json::array({image("CoinIcon", {{"sizeDelta", {70, 70}}}, "Textures/LevelUI/star"),
                                   text("CoinText", {{"sizeDelta", {160, 70}}}, "12,500", 40)});
  json panel = image("Panel", {{"sizeDelta", {980, 1400}}}, "Textures/LevelUI/goal_panel");
  // Building the array copies coins and grid into it, so both must have their children by now; a
  // later change to either variable would not reach the panel.
  panel["children"] = json::array({text("Title", {{"anchor", {0.5, 1}}, {"sizeDelta", {800, 100}}, {"anchoredPosition", {0, -60}}},
                                        "Level chest", 64),
                                   text("Subtitle", {{"anchor", {0.5, 1}}, {"sizeDelta", {800, 60}}, {"anchoredPosition", {0, -150}}},
                                        "Pass 3 more levels to open it", 40),
                                   coins, grid, image("Close", {{"anchor", {1, 1}}, {"sizeDelta", {90, 90}}}, "Textures/LevelUI/tick"),
                                   button("Ok", 200), button("Cancel", -200)});
  // The component's paths spell node names from below the root, as in Panel/Ok/Text, so a node
  // renamed above has to be renamed here too. The tree adds up to 62 nodes: root, dim, panel, two
  // titles, three for the coins, the grid, 48 in its cells, close, and four for the two buttons.
  return json{{"name", "RewardDialog"},
              {"rect", {{"stretch", true}}},
              {"components", json::array({json{{"class", "Canvas"}},
                                          json{{"class", "YesNoDialog"}, {"_text", "Panel/Title"}, {"_btnOk", "Panel/Ok"},
                                               {"_okText", "Panel/Ok/Text"}, {"_btnCancel", "Panel/Cancel"}}})},
              {"children", json::array({image("Dim", {{"stretch", true}}, ""), panel})}};
}

// Counts the node itself plus its subtrees, so a leaf gives 1. The contains check is needed
// because indexing a const JSON object with a missing key is undefined.
int CountNodes(const nlohmann::json& n) {
  int c = 1;
  if (n.contains("children"))
    for (const auto& k : n["children"]) c += CountNodes(k);
  return c;
}

// The game's engine headless at the 1080 x 1920 reference size, simulating frames without drawing.
std::unique_ptr<eng::Engine> ReferenceSizeEngine(const bench::ScratchDir& dir) {
  auto o = bench::HeadlessOptions(dir);
  o.windowWidth = 1080;
  o.windowHeight = 1920;
  o.draw = false;
  auto engine = eng::CreateEngine(o);
  tf::RegisterGame(*engine);
  return engine;
}

// Parsing happens once, before the loop, so an iteration covers only instantiating the template,
// one frame and a forced layout. Removing the dialog is left out of the time.
void BM_InstantiateSixtyNodeDialogAndFirstFrame(benchmark::State& state) {
  // Declared before the engine and so destroyed after it: the data directory outlasts the engine
  // that was given it.
  bench::ScratchDir dir;
  auto engine = ReferenceSizeEngine(dir);
  auto& res = *engine->Service<eng::Resources>();
  const auto doc = SixtyNodeDialog();
  auto parsed = eng::layout::Parse(doc, "Bench/RewardDialog", "Bench/RewardDialog.layout.json", &res);
  // Without a template there is nothing to instantiate, so the run is skipped with the first parse
  // error, or a fixed text when the parser gave none.
  if (!parsed.tpl) {
    state.SkipWithError(parsed.errors.empty() ? "no template" : parsed.errors[0].c_str());
    return;
  }
  eng::Scene* scene = engine->scenes().EnsureActive();
  eng::Object* canvas = eng::Object::CreateIn(scene, "Canvas");
  canvas->AddComponent<eng::ui::Canvas>();
  // Runs the new canvas through one frame before timing, so its own first frame is not charged to
  // the first dialog.
  engine->RunFrames(1);
  for (auto _ : state) {
    std::string error;
    eng::Object* d = eng::layout::Instantiate(*parsed.tpl, canvas, res, &error);
    if (!d) {
      // SkipWithError does not leave the loop by itself; without the break the null dialog would
      // go on to Destroy.
      state.SkipWithError(error.c_str());
      break;
    }
    engine->RunFrames(1);                     // wakes, starts and updates it
    eng::ui::Canvas::ForceUpdateCanvases();   // and lays it out, as drawing the frame would
    // Each dialog is removed before the next is made, so copies do not pile up under the canvas
    // and make later layouts dearer. The clock is stopped for the removal and the frame that
    // follows it.
    state.PauseTiming();
    eng::Object::Destroy(d);
    engine->RunFrames(1);
    state.ResumeTiming();
  }
  // Counted from the source JSON, not from the live objects.
  state.counters["nodes"] = CountNodes(doc);
}
BENCHMARK(BM_InstantiateSixtyNodeDialogAndFirstFrame)->Unit(benchmark::kMicrosecond);

// The empty frame alone, to tell the dialog's share from the frame's own cost.
void BM_EmptyFrameAtReferenceSize(benchmark::State& state) {
  bench::ScratchDir dir;
  auto engine = ReferenceSizeEngine(dir);
  eng::Object::CreateIn(engine->scenes().EnsureActive(), "Canvas")->AddComponent<eng::ui::Canvas>();
  // The same two calls as in the dialog benchmark, so subtracting this time from that one leaves
  // roughly the cost of the dialog.
  for (auto _ : state) {
    engine->RunFrames(1);
    eng::ui::Canvas::ForceUpdateCanvases();
  }
}
BENCHMARK(BM_EmptyFrameAtReferenceSize)->Unit(benchmark::kMicrosecond);

// Every shipped layout parsed from its file; `cold` also decodes the pictures they name
// (the first start), otherwise the texture cache already has them.
void BM_ParseAllShippedLayouts(benchmark::State& state) {
  const bool cold = state.range(0) == 1;
  bench::ScratchDir dir;
  auto engine = eng::CreateEngine(bench::HeadlessOptions(dir));
  tf::RegisterGame(*engine);
  auto& res = *engine->Service<eng::Resources>();
  // Listed once outside the loop, so finding the layouts is not part of the time.
  const auto paths = res.ListLayouts();
  for (auto _ : state) {
    // Cleared at the start of every pass, since otherwise only the first could be cold. The
    // clearing itself is timed.
    if (cold) res.ClearCache();
    for (const auto& p : paths) {
      auto r = res.ParseLayout(p);
      benchmark::DoNotOptimize(r.tpl);
    }
  }
  // An iteration parses the whole list, so dividing its time by this count gives the mean per
  // layout.
  state.counters["layouts"] = (double)paths.size();
}
BENCHMARK(BM_ParseAllShippedLayouts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
