/*
 * Reads, writes and checks the chapters of the level map, and answers lookups and sums over them.
 * Reading is lenient: a missing or unusable level number becomes 0, and DropBrokenChapters then
 * leaves that chapter out. The chapters it keeps are in ascending order and share no levels.
 */
#include "game/map/map_config.h"

#include "game/core/json_int.h"
#include "game/core/ldebug.h"
#include "game/persistence/player_data_storage.h"

namespace tf {

namespace {
int ReadLevelNumber(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() ? 0 : JsonInt(*it).value_or(0);
}
}  // namespace

void to_json(nlohmann::json& j, const MapConfigItem& c) {
  j = {{"chapterName", c.chapterName}, {"chapterTitle", c.chapterTitle}, {"startLevel", c.startLevel},
       {"endLevel", c.endLevel}};
}

void from_json(const nlohmann::json& j, MapConfigItem& c) {
  // Starts from defaults so that nothing of the target's former content survives.
  c = MapConfigItem{};
  c.chapterName = j.value("chapterName", std::string{});
  c.chapterTitle = j.value("chapterTitle", std::string{});
  c.startLevel = ReadLevelNumber(j, "startLevel");
  c.endLevel = ReadLevelNumber(j, "endLevel");
}

// The first match is the only one once overlapping chapters have been dropped.
int MapConfig::ChapterIndexOf(int level) const {
  for (size_t i = 0; i < AllMapConfigItems.size(); ++i)
    if (AllMapConfigItems[i].Contains(level)) return (int)i;
  return -1;
}

int MapConfig::CollectedStars(const MapConfigItem& item) {
  int sum = 0;
  for (int l = item.startLevel; l <= item.endLevel; ++l) sum += PlayerDataStorage::GetLevelStars(l);
  return sum;
}

int MapConfig::TotalLevels() const {
  int n = 0;
  for (const auto& c : AllMapConfigItems) n += c.LevelCount();
  return n;
}

// Keeps the order and allows gaps between chapters. The first check that fails gives the reason in
// the log.
void MapConfig::DropBrokenChapters() {
  std::vector<MapConfigItem> kept;
  int lastEnd = 0;
  for (size_t i = 0; i < AllMapConfigItems.size(); ++i) {
    const MapConfigItem& c = AllMapConfigItems[i];
    std::string why;
    if (c.startLevel < 1) why = "its first level is below 1";
    else if (c.endLevel < c.startLevel) why = "it ends before it starts";
    else if (c.startLevel <= lastEnd) why = "it starts inside an earlier chapter";
    else if ((long long)c.endLevel - c.startLevel + 1 > kMaxChapterLevels)
      why = "it holds more than " + std::to_string(kMaxChapterLevels) + " levels";
    if (!why.empty()) {
      LDebug::LogError("MapConfig", "chapter " + std::to_string(i + 1) + " (" + std::to_string(c.startLevel) + "-" +
                                        std::to_string(c.endLevel) + ") is left out: " + why);
      continue;
    }
    // Only a kept chapter moves the limit: with 1-20, 15-30 and 21-40 the second is dropped and
    // the third still fits after 20.
    lastEnd = c.endLevel;
    kept.push_back(c);
  }
  AllMapConfigItems = std::move(kept);
}

}  // namespace tf
