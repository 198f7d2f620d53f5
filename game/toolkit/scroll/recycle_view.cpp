/*
 * Shows a long list through a small pool of cells that are repositioned and refilled as the
 * content scrolls. Awake measures one cell and builds the pool; the data setters end in UpdateUI,
 * which resizes the content and refills the cells from the current row. Update then runs each
 * frame and, once the first row has changed, moves only the cells that left the range. Both depend
 * on _cellCaches staying in row order and on _indexOfList holding the row of its first cell. Data
 * may arrive before Awake: it is stored, and shown when Awake ends.
 */
#include "game/toolkit/scroll/recycle_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/layout/properties.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_rect.h"

namespace tf {

using eng::ui::RectOf;

void UICell::Describe(eng::ClassBuilder<UICell>&) {}

void RecycleView::Awake() {
  // Set before the early returns, so from here on the data setters refresh at once, even when
  // setup stops below; UpdateUI copes with a missing content and with an empty pool.
  _awake = true;
  _scroll = GetComponent<eng::ui::ScrollRect>();
  if (!_scroll || !_scroll->content) {
    eng::Log::Error("RecycleView \"" + gameObject()->name() + "\": needs a scroll view with a content");
    return;
  }
  _contentRect = _scroll->content;
  _vertical = _scroll->vertical;
  _horizontal = !_vertical && _scroll->horizontal;
  // Rows hang from the content's top edge (columns from its left edge).
  if (_vertical) {
    _contentRect->anchorMin.y = _contentRect->anchorMax.y = 1;
    _contentRect->pivot.y = 1;
  } else {
    _contentRect->anchorMin.x = _contentRect->anchorMax.x = 0;
    _contentRect->pivot.x = 0;
  }
  // The viewport's size is read just below, so pending layout has to be applied first.
  eng::ui::Canvas::ForceUpdateCanvases();
  eng::ui::RectTransform* view = _scroll->viewport ? _scroll->viewport.get() : RectOf(gameObject());
  _layoutSize = view->rect().size();
  eng::Resources* res = eng::TryRes();
  if (!res || _cellTemplate.empty()) {
    eng::Log::Error("RecycleView \"" + gameObject()->name() + "\": no cell template");
    return;
  }
  // One cell first, to learn its size, then enough for one and a half views.
  std::string error;
  eng::Object* first = res->Instantiate(_cellTemplate, _contentRect->gameObject(), &error);
  if (!first) {
    eng::Log::Error("RecycleView \"" + gameObject()->name() + "\": cell template \"" + _cellTemplate +
                    "\" could not be made: " + error);
    return;
  }
  _cellSize = RectOf(first)->sizeDelta;
  float length = CellLength() + _spacing;
  float viewLength = _vertical ? _layoutSize.y : _layoutSize.x;
  // With a view 1000 long, cells of 100 and a spacing of 5, 1000 / 105 rounds up to 10, which
  // gives 15 cells. The count is at least 1 because the first cell already exists.
  _displayContentCount = length > 0 ? (int)std::ceil(viewLength / length) : 1;
  int count = std::max(1, (int)(_displayContentCount * 1.5f));
  for (int i = 0; i < count; ++i) {
    eng::Object* o = i == 0 ? first : res->Instantiate(_cellTemplate, _contentRect->gameObject());
    // A failed copy ends the loop, and the list runs with the cells made so far.
    if (!o) break;
    auto* rt = RectOf(o);
    // Anchor and pivot share one point on the content's leading edge, so CellPosition can be used
    // directly as the anchored position.
    if (_vertical) rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1};
    else rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0.5f};
    UICell* cell = o->GetComponent<UICell>();
    if (!cell) cell = o->AddComponent<UICell>();
    cell->index = i;
    rt->anchoredPosition = CellPosition(i);
    o->SetActive(false);
    _cellCaches.push_back(cell);
  }
  if (!_datas.empty()) UpdateUI();
}

float RecycleView::CellLength() const { return _vertical ? _cellSize.y : _cellSize.x; }

eng::Vec2 RecycleView::CellPosition(int k) const {
  // Rows go down, so y falls: with cells of 100, spacing 5 and no offset, row 3 sits at -315.
  if (_vertical) return {_offset.x, _offset.y - (_spacing + _cellSize.y) * k};
  return {_offset.x + (_spacing + _cellSize.x) * k, _offset.y};
}

int RecycleView::CurrentIndex() const {
  if (!_contentRect) return 0;
  float step = CellLength() + _spacing;
  if (step <= 0) return 0;
  // Scrolled on, the content moves up (rows) or left (columns); a pull past the start gives a
  // negative index, which the list ignores.
  float along = _vertical ? _contentRect->anchoredPosition.y : -_contentRect->anchoredPosition.x;
  // Truncation goes towards zero, so with a step of 105 a pull of 50 past the start still gives 0,
  // and only a pull of a full step gives -1.
  return (int)std::trunc(along / step);
}

// The index must lie within _datas. The entry is dereferenced without a check, which holds because
// the setters keep nulls out.
void RecycleView::Fill(UICell* cell, int index) {
  cell->gameObject()->SetActive(true);
  cell->index = index;
  RectOf(cell->gameObject())->anchoredPosition = CellPosition(index);
  cell->SetData(*_datas[index]);
}

void RecycleView::Hide(UICell* cell) {
  cell->gameObject()->SetActive(false);
  cell->index = -1;
}

void RecycleView::SortDrawing() {
  // Overlapping cells: the later row draws over the earlier one.
  if (_spacing >= 0) return;
  // Going through the cells in row order and sending each to the end leaves the last row on top.
  for (UICell* c : _cellCaches)
    if (c->gameObject()->activeSelf()) c->gameObject()->SetAsLastSibling();
}

bool RecycleView::ContentAlive() {
  if (_contentRect) return true;
  // The cells were children of the content and died with it, so these raw pointers must not be
  // used again.
  _cellCaches.clear();
  return false;
}

void RecycleView::UpdateUI() {
  if (!ContentAlive()) return;
  const int count = (int)_datas.size();
  // One cell length more than the rows need: 10 rows of 100 with spacing 5 give 100 + 1050 = 1150.
  // An empty list gets 0.
  float length = CellLength() + (CellLength() + _spacing) * count;
  if (count == 0) length = 0;
  _contentRect->SetSizeWithCurrentAnchors(_vertical ? 1 : 0, length);
  // Keeps the start inside the list after a pull past the top or when rows were removed: at row 8
  // with 3 rows left it starts at 2. For an empty list it is 0 and every cell is hidden.
  const int first = std::max(0, std::min(CurrentIndex(), count - 1));
  size_t c = 0;
  for (int k = first; k < count && c < _cellCaches.size(); ++k, ++c) Fill(_cellCaches[c], k);
  for (; c < _cellCaches.size(); ++c) Hide(_cellCaches[c]);
  _indexOfList = first;
  SortDrawing();
}

void RecycleView::Update() {
  if (!ContentAlive() || _cellCaches.empty() || _datas.empty()) return;
  const int current = CurrentIndex();
  if (current < 0 || current == _indexOfList) return;
  const int count = (int)_datas.size();
  const int cells = (int)_cellCaches.size();
  // Cell p shows row current + p. A cell that already shows its row keeps it; the cells that
  // scrolled out at one end (and the hidden ones) are reused at the other.
  std::vector<UICell*> order(cells, nullptr), free;
  for (UICell* c : _cellCaches) {
    int p = c->index - current;
    if (c->index >= 0 && p >= 0 && p < cells && !order[p]) order[p] = c;
    else free.push_back(c);
  }
  // Forward, the freed cells were the first ones; back, the last ones: reuse the nearest first.
  if (current < _indexOfList) std::reverse(free.begin(), free.end());
  size_t next = 0;
  for (int p = 0; p < cells; ++p) {
    // Each cell went either into a slot or into free, so there are exactly as many free cells as
    // empty slots and next cannot run past the end.
    if (!order[p]) order[p] = free[next++];
    int k = current + p;
    if (k >= count) Hide(order[p]);
    else if (order[p]->index != k || !order[p]->gameObject()->activeSelf()) Fill(order[p], k);
  }
  _cellCaches = std::move(order);
  _indexOfList = current;
  SortDrawing();
}

void RecycleView::SetUIData(std::vector<std::shared_ptr<UIData>> datas) {
  _datas = std::move(datas);
  std::erase(_datas, nullptr);
  if (_awake) UpdateUI();
}

void RecycleView::AddUIData(std::shared_ptr<UIData> data) {
  if (!data) return;
  _datas.push_back(std::move(data));
  if (_awake) UpdateUI();
}

void RecycleView::RemoveUIData(const UIData* data) {
  // Compares addresses only, so every entry holding this object goes, and an unknown pointer
  // removes nothing.
  std::erase_if(_datas, [data](const auto& d) { return d.get() == data; });
  if (_awake) UpdateUI();
}

void RecycleView::CleanUIDatas() {
  _datas.clear();
  if (_awake) UpdateUI();
}

void RecycleView::Describe(eng::ClassBuilder<RecycleView>& b) {
  b.Field("_cellTemplate", &RecycleView::_cellTemplate)
      .Field("_spacing", &RecycleView::_spacing)
      .Field("_offset", &RecycleView::_offset);
}

}  // namespace tf
