#include "game/board/prepare_board.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "game/board/level_manager.h"
#include "game/board/mahjong.h"

namespace tf {

using eng::Object;

namespace {
constexpr float W = Configs::MahjongRect.x;
}

void PrepareBoard::Awake() {
  if (!levelManager) levelManager = GetComponentInParent<LevelManager>();
}

void PrepareBoard::OnEnable() {
  bus_.Subscribe(this, {
    {events::kLevelLoaded, &PrepareBoard::OnLevelLoaded},
    {events::kHintShowChange, &PrepareBoard::OnHintShowChange},
    {events::kThemeChanged, &PrepareBoard::OnThemeChanged}});
}

void PrepareBoard::OnDisable() { bus_.Unsubscribe(); }

void PrepareBoard::OnLevelLoaded(EventParam) { Refill(); }

void PrepareBoard::OnHintShowChange(EventParam) {
  for (Mahjong* m : tiles()) m->SetNumberLabel();
}

void PrepareBoard::OnThemeChanged(EventParam) {
  for (Mahjong* m : tiles()) m->UpdateImage();
}

std::vector<Mahjong*> PrepareBoard::tiles() const {
  std::vector<Mahjong*> out;
  for (auto& h : prepareList)
    if (h) out.push_back(h.get());
  return out;
}

float PrepareBoard::SlotX(int i) const { return selfRect.x - W + offset - i * (W + offset); }

Mahjong* PrepareBoard::NewTile() {
  if (!levelManager) levelManager = GetComponentInParent<LevelManager>();
  if (!levelManager) levelManager = Object::FindObjectOfType<LevelManager>();
  return levelManager ? levelManager->nextMahjong() : nullptr;
}

void PrepareBoard::Refill() {
  prepareList.clear();
  for (auto& ch : object()->children()) Object::Destroy(ch.get());
  for (int i = 0; i < prepareCount; ++i)
    if (Mahjong* m = NewTile()) Add(m);
}

void PrepareBoard::Add(Mahjong* m) {
  if (!m) return;
  std::erase_if(prepareList, [](const eng::Handle<Mahjong>& h) { return !h; });
  // Slots are counted, not read off the last tile: a tile still sliding from the last pop
  // would otherwise shift every later slot.
  float x = SlotX((int)prepareList.size());
  Object* o = m->object();
  o->SetParent(object(), false);
  o->localPosition = {x, 0, 0};
  o->localScale = {0.8f, 0.8f, 0.8f};
  m->SetHide(true);
  // Queued tiles take no part in contacts: they hang level with the released tile.
  if (auto* c = o->GetComponent<eng::Collider2D>()) c->SetEnabled(false);
  prepareList.emplace_back(m);
}

Mahjong* PrepareBoard::Pop() {
  std::erase_if(prepareList, [](const eng::Handle<Mahjong>& h) { return !h; });
  if (prepareList.empty())
    if (Mahjong* m = NewTile()) Add(m);
  if (prepareList.empty()) return nullptr;
  Mahjong* front = prepareList.front().get();
  prepareList.erase(prepareList.begin());
  if (Mahjong* m = NewTile()) {
    // The newcomer starts one slot behind the end and slides in with the rest.
    Add(m);
    m->object()->localPosition.x = SlotX((int)prepareList.size());
  }
  for (int i = 0; i < (int)prepareList.size(); ++i) {
    Object* o = prepareList[i]->object();
    eng::KillTarget(o);
    eng::DoLocalMoveX(o, SlotX(i), 0.5f);
  }
  Object* fo = front->object();
  if (auto* c = fo->GetComponent<eng::Collider2D>()) c->SetEnabled(true);
  eng::DoScale(fo, 1.f, 0.3f);
  front->SetHide(false);
  return front;
}

bool PrepareBoard::FindMahjong(const MahjongContent& content) const {
  for (auto& h : prepareList)
    if (h && h->mahjongTypes == content.type && h->number == content.number) return true;
  return false;
}

}  // namespace tf
