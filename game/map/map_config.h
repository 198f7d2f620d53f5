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

  NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(MapConfigItem, chapterName, chapterTitle, startLevel, endLevel)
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

  // A chapter with no levels, levels below 1 or levels of an earlier chapter is dropped with an
  // error: the map would show it wrongly and the home screen could look up the wrong chapter.
  void DropBrokenChapters();

  NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT(MapConfig, AllMapConfigItems)

 protected:
  void HandleLoaded() override { DropBrokenChapters(); }
};

}  // namespace tf
