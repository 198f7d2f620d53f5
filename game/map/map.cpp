/*
 * Builds a scrolling column of chapters that fold out into level buttons. Map creates a MapItem
 * per configured chapter, and each fills its two headers, creates its buttons and then folds or
 * unfolds itself; one highest level number is passed down through all of them to decide what is
 * locked. Unfolding raises an event that the map answers by folding the other chapters, and
 * shortly afterwards the list scrolls to the opened one. A press on an open level button is handed
 * to the level starter found in the scene.
 */
#include "game/map/map.h"

#include <algorithm>

#include "engine/layout/properties.h"
#include "engine/resources/resources.h"
#include "engine/seq/seq.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/core/ldebug.h"
#include "game/core/transform_extension.h"
#include "game/persistence/game_data_manager.h"
#include "game/persistence/player_data_storage.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/scroll/scroll_rect_util.h"

namespace tf {

using eng::Object;

namespace {

std::string StarText(int collected, int possible) {
  return "(" + std::to_string(collected) + "/" + std::to_string(possible) + ")";
}

}  // namespace

// Instance() is reached only when the manager is already inited or found in the scene; otherwise
// the answer is 1. The floor keeps the result a valid level: a stored 0 gives 1, a stored 7 gives
// 7.
int NextLevelToPlay() {
  if (!GameDataManager::IsInited() && !eng::Object::FindObjectOfType<GameDataManager>()) return 1;
  GameDataManager* g = GameDataManager::Instance();
  return g ? std::max(1, g->gameData.highestLevelIndex) : 1;
}

// ---------------------------------------------------------------- MapChapterInfo

void MapChapterInfo::SetData(const MapConfigItem& item, int highest) {
  _configItem = item;
  if (_chapterText) _chapterText->SetText(LocalizationManager::GetTextByTag("chapter_x", item.chapterName));
  // Without a title tag the text keeps what the template put there.
  if (_chapterNameText && !item.chapterTitle.empty())
    _chapterNameText->SetText(LocalizationManager::GetTextByTag(item.chapterTitle));
  // The first level decides for the whole chapter: levels 21-40 are locked at highest 20 and open
  // at 21.
  const bool open = IsChapterOpen(item, highest);
  if (_locked) _locked->SetActive(!open);
  if (_unlock) _unlock->SetActive(open);
  // A locked chapter shows 0 without asking the storage, so 20 locked levels read "(0/60)".
  if (_collectedStarText)
    _collectedStarText->SetText(StarText(open ? MapConfig::CollectedStars(item) : 0, item.MaxStars()));
}

void MapChapterInfo::Describe(eng::ClassBuilder<MapChapterInfo>& b) {
  b.Field("_chapterText", &MapChapterInfo::_chapterText)
      .Field("_chapterNameText", &MapChapterInfo::_chapterNameText)
      .Field("_collectedStarText", &MapChapterInfo::_collectedStarText)
      .Field("_locked", &MapChapterInfo::_locked)
      .Field("_unlock", &MapChapterInfo::_unlock);
}

// ---------------------------------------------------------------- MapLevelItem

void MapLevelItem::SetData(int level, int highest) {
  _level = level;
  // Kept for StartGame, which checks this value and not the stored progress; until SetData has run
  // it is false and a press does nothing.
  _open = IsLevelOpen(level, highest);
  if (_levelText) _levelText->SetText(std::to_string(level));
  if (_locked) _locked->SetActive(!_open);
  if (_unlock) _unlock->SetActive(_open);
  // A locked level shows no stars, whatever the storage holds for it.
  const int stars = _open ? PlayerDataStorage::GetLevelStars(level) : 0;
  // With 2 stars, pictures 0 and 1 are on and the rest off. A null entry is skipped but keeps its
  // place in the count.
  for (size_t i = 0; i < _starObjs.size(); ++i)
    if (_starObjs[i]) _starObjs[i]->gameObject()->SetActive((int)i < stars);
}

void MapLevelItem::StartGame() {
  if (!_open) return;
  if (auto* starter = Object::FindObjectOfType<MapLevelStarter>()) starter->StartGameByLevel(_level);
}

// _open is not bound here because SetData derives it.
void MapLevelItem::Describe(eng::ClassBuilder<MapLevelItem>& b) {
  b.Field("_levelText", &MapLevelItem::_levelText)
      .Field("_locked", &MapLevelItem::_locked)
      .Field("_unlock", &MapLevelItem::_unlock)
      .Field("_starObjs", &MapLevelItem::_starObjs)
      .Field("_level", &MapLevelItem::_level)
      .Handler("StartGame", &MapLevelItem::StartGame);
}

// ---------------------------------------------------------------- MapItem

void MapItem::SetData(const MapConfigItem& item, int highest) {
  // Both headers are filled now, so folding later only switches objects and needs no data.
  if (_foldChapterInfo) _foldChapterInfo->SetData(item, highest);
  if (_unFoldChapterInfo) _unFoldChapterInfo->SetData(item, highest);
  // Forgets the pointers without destroying any buttons; Map::Build calls this once on each newly
  // created chapter.
  levels_.clear();
  eng::Resources* res = eng::TryRes();
  if (res && _levelContent) {
    levels_.reserve(item.LevelCount());
    for (int level = item.startLevel; level <= item.endLevel; ++level) {
      Object* o = res->Instantiate(_levelTemplate, _levelContent->gameObject());
      auto* l = o ? o->GetComponent<MapLevelItem>() : nullptr;
      if (!l) {
        LDebug::LogError("Map", "no level button template at " + _levelTemplate);
        // Every level uses the same template path, so the loop stops after one error and does not
        // repeat it for each level. The chapter is still folded or unfolded below.
        break;
      }
      TransformExtension::ResetLocal(o);
      l->SetData(level, highest);
      levels_.push_back(l);
    }
  }
  // Comes after the buttons are created, because the unfolded height is taken from their grid.
  // Only the chapter holding the highest level opens; when no chapter holds it, all stay folded.
  ClickFoldOrUnFold(item.Contains(highest));
}

// Adds the grid's preferred height to the space left above and below it. With offsetMin.y 20 and
// offsetMax.y -120 the margins are 140, so a grid of 600 gives 740. Without a grid the layout's
// own height is used, and without a layout 0.
float MapItem::UnfoldedHeight() const {
  auto* unfold = _unFoldObj ? _unFoldObj->GetComponent<eng::ui::RectTransform>() : nullptr;
  if (!unfold) return 0;
  auto* grid = _levelContent ? _levelContent->GetComponent<eng::ui::GridLayoutGroup>() : nullptr;
  if (!grid) return unfold->sizeDelta.y;
  // The level grid is stretched inside the unfolded layout; its margins stay as the file sets them.
  const float margins = _levelContent->offsetMin().y - _levelContent->offsetMax().y;
  return margins + grid->PreferredSize(1);
}

bool MapItem::unfolded() const { return _unFoldObj && _unFoldObj->activeSelf(); }

void MapItem::ClickFoldOrUnFold(bool unFold) {
  if (_unFoldObj) _unFoldObj->SetActive(unFold);
  if (_foldObj) _foldObj->SetActive(!unFold);
  auto* self = GetComponent<eng::ui::RectTransform>();
  Object* shown = unFold ? _unFoldObj : _foldObj;
  auto* shownRect = shown ? shown->GetComponent<eng::ui::RectTransform>() : nullptr;
  // The unfolded layout is sized first, since the next step copies its height to the chapter
  // itself. Axis 1 is the vertical one.
  if (unFold && shownRect) shownRect->SetSizeWithCurrentAnchors(1, UnfoldedHeight());
  if (self && shownRect) self->SetSizeWithCurrentAnchors(1, shownRect->sizeDelta.y);
  // Folding raises no event, so the map can fold other chapters from its handler without setting
  // off another round.
  if (!unFold) return;
  OnUnFoldChange.Invoke(this);
  // After the list has laid itself out with the new heights.
  eng::Delay(this, 0.1f, [this] {
    // Map::Build hands both over; a chapter without them unfolds but does not scroll.
    if (!_scrollRect || !_mapContent) return;
    _scrollRect->SetVerticalNormalizedPosition(
        ScrollRectUtil::GetListOffset(_mapContent, GetComponent<eng::ui::RectTransform>()));
  });
}

// _scrollRect and _mapContent are left out because the map sets them at run time.
void MapItem::Describe(eng::ClassBuilder<MapItem>& b) {
  b.Field("_foldChapterInfo", &MapItem::_foldChapterInfo)
      .Field("_unFoldChapterInfo", &MapItem::_unFoldChapterInfo)
      .Field("_foldObj", &MapItem::_foldObj)
      .Field("_unFoldObj", &MapItem::_unFoldObj)
      .Field("_levelTemplate", &MapItem::_levelTemplate)
      .Field("_levelContent", &MapItem::_levelContent)
      .Handler("Fold", &MapItem::Fold)
      .Handler("UnFold", &MapItem::UnFold);
}

// ---------------------------------------------------------------- Map

void Map::Start() {
  // A Build made before Start, perhaps with another configuration, is kept.
  if (!built_) Build(MapConfig::Instance(), NextLevelToPlay());
}

void Map::Build(const MapConfig& config, int highest) {
  // Set before anything can fail, so Start does not try again after an early return.
  built_ = true;
  // A repeated Build replaces the chapters of the previous one.
  for (MapItem* m : _allMapItems)
    if (m) Object::Destroy(m->gameObject());
  _allMapItems.clear();
  eng::Resources* res = eng::TryRes();
  if (!res || !_mapContent) return;
  for (const MapConfigItem& c : config.AllMapConfigItems) {
    Object* o = res->Instantiate(_chapterTemplate, _mapContent->gameObject());
    auto* item = o ? o->GetComponent<MapItem>() : nullptr;
    if (!item) {
      LDebug::LogError("Map", "no chapter template at " + _chapterTemplate);
      return;
    }
    TransformExtension::ResetLocal(o);
    // The scroll targets, the listener and the list entry must all be in place before SetData,
    // which may unfold the chapter and raise the event at once.
    item->_scrollRect = _scrollRect;
    item->_mapContent = _mapContent;
    item->OnUnFoldChange.Add(this, [this](MapItem* m) { OnUnFold(m); });
    _allMapItems.push_back(item);
    item->SetData(c, highest);
  }
}

// Keeps at most one chapter open. The sender is skipped, or it would close itself again.
void Map::OnUnFold(MapItem* item) {
  for (MapItem* m : _allMapItems)
    if (m && m != item && m->unfolded()) m->ClickFoldOrUnFold(false);
}

MapItem* Map::UnfoldedItem() const {
  for (MapItem* m : _allMapItems)
    if (m && m->unfolded()) return m;
  return nullptr;
}

void Map::Show() { gameObject()->SetActive(true); }
void Map::Hide() { gameObject()->SetActive(false); }

void Map::Describe(eng::ClassBuilder<Map>& b) {
  b.Field("_chapterTemplate", &Map::_chapterTemplate)
      .Field("_mapContent", &Map::_mapContent)
      .Field("_scrollRect", &Map::_scrollRect);
}

}  // namespace tf
