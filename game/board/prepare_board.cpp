#include "game/board/prepare_board.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "game/board/board.h"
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

void PrepareBoard::OnLevelLoaded(EventParam) {
  // The level manager has just placed the pane for this level: that is its home.
  homeX_ = object()->localPosition.x;
  onRight = false;
  sideTween_.Kill(false);
  Refill();
}

void PrepareBoard::Update() {
  // The hanging tile (or one refused by a full column and resting above it) shares the queue's
  // height: when it is over the queue, the queue moves to the mirror place on the other side.
  Board* b = board_ ? board_.get() : nullptr;
  if (!b && levelManager && levelManager->board) board_ = b = levelManager->board->GetComponent<Board>();
  Mahjong* a = b ? b->activeMahjong.get() : nullptr;
  Object* parent = object()->parent();
  // A tile on its way out of the queue (or a drop sliding into place) is not hanging yet.
  if (!a || !parent || prepareList.empty() || b->SequenceRunning()) return;
  float tileX = parent->InverseTransformPoint(a->object()->position()).x;
  auto [lo, hi] = SpanAt(onRight ? MirrorX() : homeX_);
  if (tileX < lo - W * 0.5f || tileX > hi + W * 0.5f) return;
  onRight = !onRight;
  sideTween_.Kill(false);
  sideTween_ = eng::DoLocalMoveX(object(), onRight ? MirrorX() : homeX_, 0.25f);
}

std::pair<float, float> PrepareBoard::SpanAt(float paneX) const {
  int n = std::max(prepareCount, 1);
  float a = paneX + SlotX(n - 1), b = paneX + SlotX(0);
  return {std::min(a, b) - W * 0.5f, std::max(a, b) + W * 0.5f};
}

float PrepareBoard::MirrorX() const {
  // The pane's x that puts the span where its mirror image about the board's middle is.
  auto [lo, hi] = SpanAt(homeX_);
  return homeX_ - (lo + hi);
}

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
