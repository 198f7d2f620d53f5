// uicheck [-v] [--assets DIR] [PATH...]
// Checks interface layouts as the game loads them: every layout under the asset folder, or the
// resource paths given ("Dialogs/YesNoDialog"). Refused: a file that does not parse, an
// unknown component or property, a value of the wrong type, a missing sprite or localization
// tag, a reference or handler that does not bind, a nested-template cycle, sample data that
// does not fit the template, text larger than its rectangle, siblings that cover each other and
// a control on the rim of its panel.
// Every finding names the file and the node path. Exit status 0 when every layout passes.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/boot/boot.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/layout/layout.h"
#include "engine/layout/layout_check.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "game/app/scene_manager.h"
#include "game/build_paths.h"
#include "game/scenes/game_entry.h"
#include "game/toolkit/localization/localized_text.h"

namespace fs = std::filesystem;

namespace {

// The nodes marked "mayOverlap", by their path in the instance: a nested template's marks
// hold where it is nested too (the cycle check has run, so the nesting ends).
void GatherMayOverlap(eng::Resources& res, const eng::layout::Template& t, const std::string& prefix,
                      std::set<std::string>& out) {
  auto join = [&](const std::string& p) { return prefix.empty() ? p : p.empty() ? prefix : prefix + "/" + p; };
  for (const auto& n : t.nodes) {
    if (n.mayOverlap) out.insert(join(n.path));
    if (!n.nested.empty())
      if (auto inner = res.LoadLayout(n.nested)) GatherMayOverlap(res, *inner, join(n.path), out);
  }
}

std::vector<std::string> CheckOne(eng::Engine& engine, eng::Resources& res, eng::Object* canvas,
                                  const std::string& path) {
  std::vector<std::string> out;
  eng::layout::ParseResult parsed = res.ParseLayout(path);
  out.insert(out.end(), parsed.errors.begin(), parsed.errors.end());
  out.insert(out.end(), parsed.warnings.begin(), parsed.warnings.end());
  if (!parsed.tpl) return out;
  const std::string file = parsed.tpl->file;
  if (std::string cycle = eng::layout::FindNestedCycle(res, path); !cycle.empty()) {
    out.push_back(file + ": nested template cycle: " + cycle);
    return out;
  }
  std::string error;
  eng::Object* instance = res.Instantiate(path, canvas, &error);
  if (!instance) {
    out.push_back(error);
    return out;
  }
  // Tagged labels take their text a moment after they wake; measure them with it.
  for (auto* l : instance->GetComponentsInChildren<tf::LocalizedText>(true)) l->Apply();
  const std::string sampleFile = res.FindFile(path, {eng::layout::kSampleExt});
  if (!sampleFile.empty()) {
    std::ifstream in(sampleFile);
    std::stringstream ss;
    ss << in.rdbuf();
    try {
      auto sample = nlohmann::json::parse(ss.str(), nullptr, true, true);
      eng::layout::ApplySample(instance, sample, path + eng::layout::kSampleExt, res, out);
    } catch (const nlohmann::json::exception& ex) {
      out.push_back(path + eng::layout::kSampleExt + ": not valid JSON: " + ex.what());
    }
  }
  eng::ui::Canvas::ForceUpdateCanvases();
  std::set<std::string> mayOverlap;
  GatherMayOverlap(res, *parsed.tpl, "", mayOverlap);
  auto geometry = eng::layout::CheckGeometry(instance, file, mayOverlap);
  out.insert(out.end(), geometry.begin(), geometry.end());
  eng::Object::Destroy(instance);
  engine.RunFrames(1);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool verbose = false;
  std::string assets = tf::build::AssetDir();
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-v") {
      verbose = true;
    } else if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (a == "-h" || a == "--help") {
      std::puts("usage: uicheck [-v] [--assets DIR] [PATH...]\n"
                "  checks every layout under the asset folder, or the resource paths given");
      return 0;
    } else if (a.rfind("-", 0) == 0) {
      std::fprintf(stderr, "uicheck: unknown option '%s'\n", a.c_str());
      return 2;
    } else {
      paths.push_back(a);
    }
  }
  if (!fs::is_directory(assets)) {
    std::fprintf(stderr, "uicheck: '%s' is not an asset folder\n", assets.c_str());
    return 2;
  }
  char dataTemplate[] = "/tmp/uicheck-XXXXXX";
  if (!mkdtemp(dataTemplate)) {
    std::fprintf(stderr, "uicheck: cannot make a temporary data folder\n");
    return 2;
  }
  // The findings are printed below; the log only adds what goes wrong besides them.
  eng::Log::SetStderrLevel(eng::LogLevel::Error);
  int failures = 0, checked = 0;
  {
    eng::EngineOptions o;
    o.assetDir = assets;
    o.dataDir = dataTemplate;
    o.windowWidth = 1080;
    o.windowHeight = 1920;
    o.draw = false;
    auto engine = eng::CreateEngine(o);
    tf::RegisterGame(*engine);
    auto& res = *engine->Service<eng::Resources>();
    // The normal start underneath, so the labels' language and the jobs are there.
    engine->scenes().EnsureActive();
    tf::AddAppStarter();
    engine->RunFrames(2);
    // The start loads the basic scene alone, which unloads the bare one: ask again.
    eng::Object* canvas = eng::Object::CreateIn(engine->scenes().EnsureActive(), "Check");
    canvas->AddComponent<eng::ui::Canvas>();
    eng::ui::RectOf(canvas);
    if (paths.empty()) paths = res.ListLayouts();
    if (paths.empty()) {
      std::fprintf(stderr, "uicheck: no layouts under '%s'\n", assets.c_str());
      failures = 1;
    }
    for (const auto& p : paths) {
      ++checked;
      auto found = CheckOne(*engine, res, canvas, p);
      for (const auto& f : found) std::fprintf(stderr, "%s\n", f.c_str());
      if (!found.empty()) ++failures;
      else if (verbose) std::printf("ok  %s\n", p.c_str());
    }
    engine->NotifyQuit();
    tf::ShutdownGame();
  }
  std::error_code ec;
  fs::remove_all(dataTemplate, ec);
  std::printf("uicheck: %d of %d layouts pass\n", checked - failures, checked);
  return failures ? 1 : 0;
}
