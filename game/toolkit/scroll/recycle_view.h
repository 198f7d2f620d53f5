#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace eng::ui {
class RectTransform;
class ScrollRect;
}  // namespace eng::ui

namespace tf {

// The data of one row of a recycling list; lists derive their own.
class UIData {
 public:
  virtual ~UIData() = default;
};

// A row view of a recycling list: on the cell template's root, filled with a row's data each
// time the cell is reused.
class UICell : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<UICell>& b);
  virtual void SetData(UIData& data) { (void)data; }
  // The data index this cell shows (-1 while it shows none).
  int index = -1;
};

// A long list on a scroll view shown with a few reused cells: about one and a half screens of
// cells, moved from the end that scrolled out to the end that scrolls in. Cells are placed
// from the content's top edge (vertical, centred across) or left edge (horizontal, centred
// across); the content's anchor and pivot are set to that edge when the list wakes.
class RecycleView : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<RecycleView>& b);
  std::string _cellTemplate;  // resource path of the cell's template (its root has a UICell)
  float _spacing = 5;
  eng::Vec2 _offset{0, 0};

  void SetUIData(std::vector<std::shared_ptr<UIData>> datas);
  void AddUIData(std::shared_ptr<UIData> data);
  void RemoveUIData(const UIData* data);
  void CleanUIDatas();
  bool HasUIDatas() const { return !_datas.empty(); }
  // Sizes the content and refills the cells from the current scroll position.
  void UpdateUI();

  const std::vector<std::shared_ptr<UIData>>& datas() const { return _datas; }
  const std::vector<UICell*>& cells() const { return _cellCaches; }
  int displayContentCount() const { return _displayContentCount; }
  int indexOfList() const { return _indexOfList; }
  bool vertical() const { return _vertical; }
  // The first data index at the current scroll position (may be negative when pulled past the start).
  int CurrentIndex() const;
  // Where a cell for data index k sits on the content.
  eng::Vec2 CellPosition(int k) const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  float CellLength() const;
  void Fill(UICell* cell, int index);
  void Hide(UICell* cell);
  void SortDrawing();
  // False (and the cells forgotten) once the content has been destroyed.
  bool ContentAlive();
  eng::ui::ScrollRect* _scroll = nullptr;
  eng::Handle<eng::ui::RectTransform> _contentRect;  // the cells live under it and go with it
  eng::Vec2 _cellSize{100, 100};
  eng::Vec2 _layoutSize{};
  int _displayContentCount = 6;
  int _indexOfList = 0;
  bool _horizontal = false, _vertical = true;
  std::vector<std::shared_ptr<UIData>> _datas;
  std::vector<UICell*> _cellCaches;
  bool _awake = false;
};

}  // namespace tf
