// The level map's chapters: any bytes give chapters the map can show (broken ones left out):
// each starts at level 1 or later, ends at or after its start, holds at most the levels a map
// can build, and begins after the chapter before it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_common.h"
#include "game/map/map_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tf::fuzz::QuietLog();
  auto json = nlohmann::json::parse(std::string((const char*)data, size), nullptr, false, true);
  if (json.is_discarded()) return 0;
  // As the asset is loaded: a value of the wrong kind leaves the defaults (no chapters).
  tf::MapConfig c;
  try {
    json.get_to(c);
  } catch (const nlohmann::json::exception&) {
    return 0;
  }
  c.DropBrokenChapters();
  int64_t lastEnd = 0, total = 0;
  for (size_t i = 0; i < c.AllMapConfigItems.size(); ++i) {
    const tf::MapConfigItem& ch = c.AllMapConfigItems[i];
    if (ch.startLevel < 1 || ch.endLevel < ch.startLevel || ch.startLevel <= lastEnd) std::abort();
    if ((int64_t)ch.endLevel - ch.startLevel + 1 > tf::MapConfig::kMaxChapterLevels) std::abort();
    if (c.ChapterIndexOf(ch.startLevel) != (int)i || c.ChapterIndexOf(ch.endLevel) != (int)i) std::abort();
    lastEnd = ch.endLevel;
    total += ch.LevelCount();
  }
  if (total != c.TotalLevels()) std::abort();
  return 0;
}
