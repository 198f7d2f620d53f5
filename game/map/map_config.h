#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/singleton.h"

namespace tf {

// One chapter of the level map.
struct MapConfigItem {
  std::string chapterName;   // the argument of the title tag "chapter_x" (the chapter's number)
  std::string chapterTitle;  // localization tag of the chapter's own name
  int startLevel = 0;        // first level, included
  int endLevel = 0;          // last level, included

  int LevelCount() const { return endLevel - startLevel + 1; }
  int MaxStars() const { return 3 * LevelCount(); }
  bool Contains(int level) const { return startLevel <= level && level <= endLevel; }

  // Level numbers outside the int range would wrap silently; such a chapter is read as broken
  // (first level 0) so that DropBrokenChapters leaves it out with an error.
  friend void to_json(nlohmann::json& j, const MapConfigItem& c);
  friend void from_json(const nlohmann::json& j, MapConfigItem& c);
};

// The level map's chapters, in order ("MapConfig" asset).
struct MapConfig : ScriptableSingleton<MapConfig> {
  std::vector<MapConfigItem> AllMapConfigItems;

  // Index of the chapter holding `level`, or -1.
  int ChapterIndexOf(int level) const;
  // The stored stars of the chapter's levels.
  static int CollectedStars(const MapConfigItem& item);
  // Every level the chapters cover.
  int TotalLevels() const;

  // A chapter with no levels, levels below 1, levels of an earlier chapter or more levels than a map
  // can show (kMaxChapterLevels) is dropped with an error: the map would show it wrongly, the home
  // screen could look up the wrong chapter, and a huge one would build buttons without end.
  static constexpr int kMaxChapterLevels = 1000;
  void DropBrokenChapters();

  NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(MapConfig, AllMapConfigItems)

 protected:
  void HandleLoaded() override { DropBrokenChapters(); }
};

}  // namespace tf
