#pragma once
// The level map: a vertical list of chapters, each unfolding into its level buttons.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/map/map_config.h"

namespace eng {
template <class C> class ClassBuilder;
}
namespace eng::ui {
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace eng::ui

namespace tf {

// Who starts the levels the map's buttons ask for (the home screen: it spends the life).
class MapLevelStarter : public eng::Component {
 public:
  virtual void StartGameByLevel(int level) = 0;
};

// Open when the next level to play (`highest`) has reached it.
inline bool IsLevelOpen(int level, int highest) { return highest >= level; }
inline bool IsChapterOpen(const MapConfigItem& c, int highest) { return highest >= c.startLevel; }
// The next level to play, as the game data stores it (1 without it).
int NextLevelToPlay();

// A chapter's header: its title, the stars collected in it, and a locked or open mark.
class MapChapterInfo : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<MapChapterInfo>& b);
  eng::ui::Text* _chapterText = nullptr;
  eng::ui::Text* _chapterNameText = nullptr;  // optional: the chapter's own name
  eng::ui::Text* _collectedStarText = nullptr;
  eng::Object* _locked = nullptr;
  eng::Object* _unlock = nullptr;
  MapConfigItem _configItem;

  void SetData(const MapConfigItem& item, int highest);
};

// One level's button: its number, a lock, and the stars won on it.
class MapLevelItem : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<MapLevelItem>& b);
  eng::ui::Text* _levelText = nullptr;
  eng::Object* _locked = nullptr;
  eng::Object* _unlock = nullptr;
  std::vector<eng::ui::Image*> _starObjs;  // the star pictures, in order
  int _level = 1;
  bool _open = false;

  void SetData(int level, int highest);
  // Plays the level through the scene's level starter; nothing when there is none or it is locked.
  void StartGame();
};

// One chapter of the map, folded (its header) or unfolded (header and level buttons).
class MapItem : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<MapItem>& b);
  MapChapterInfo* _foldChapterInfo = nullptr;
  MapChapterInfo* _unFoldChapterInfo = nullptr;
  eng::Object* _foldObj = nullptr;
  eng::Object* _unFoldObj = nullptr;
  std::string _levelTemplate = "Map/MapLevelItem";
  eng::ui::RectTransform* _levelContent = nullptr;
  // Set by the map.
  eng::ui::ScrollRect* _scrollRect = nullptr;
  eng::ui::RectTransform* _mapContent = nullptr;
  // Raised when this chapter unfolds.
  eng::Event<MapItem*> OnUnFoldChange;

  void SetData(const MapConfigItem& item, int highest);
  void ClickFoldOrUnFold(bool unFold);
  void Fold() { ClickFoldOrUnFold(false); }
  void UnFold() { ClickFoldOrUnFold(true); }
  bool unfolded() const;
  const std::vector<MapLevelItem*>& levelItems() const { return levels_; }
  // The unfolded layout's height for its level buttons.
  float UnfoldedHeight() const;

 private:
  std::vector<MapLevelItem*> levels_;
};

// The map component: builds one chapter view per configured chapter when it first starts.
class Map : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<Map>& b);
  std::string _chapterTemplate = "Map/MapItem";
  eng::ui::RectTransform* _mapContent = nullptr;
  eng::ui::ScrollRect* _scrollRect = nullptr;
  std::vector<MapItem*> _allMapItems;

  void Show();
  void Hide();
  // Builds the chapters from the configuration for the given next level (Start does it once
  // with the stored one).
  void Build(const MapConfig& config, int highest);
  bool built() const { return built_; }
  // The unfolded chapter, or null.
  MapItem* UnfoldedItem() const;

 protected:
  void Start() override;

 private:
  void OnUnFold(MapItem* item);
  bool built_ = false;
};

}  // namespace tf
