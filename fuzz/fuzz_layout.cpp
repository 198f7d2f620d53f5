// Interface layout files: any bytes are a template or errors naming the file, never a crash.
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/layout/layout.h"
#include "engine/resources/resources.h"
#include "fuzz/fuzz_common.h"
#include "game/build_paths.h"
#include "game/scenes/layout_classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tf::fuzz::QuietLog();
  static bool registered = (tf::RegisterLayoutClasses(), true);
  (void)registered;
  // The shipped assets, so that sprite and nested-template checks run as in the game.
  static eng::Resources res(std::string(tf::build::SourceDir()) + "/assets");
  nlohmann::json doc = nlohmann::json::parse(std::string((const char*)data, size), nullptr, false, true);
  if (doc.is_discarded()) return 0;
  auto r = eng::layout::Parse(doc, "Fuzz/Layout", "Fuzz/Layout.layout.json", &res);
  if (!r.tpl && r.errors.empty()) std::abort();  // a refusal must say why
  return 0;
}
