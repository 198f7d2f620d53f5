// The board's side of items and boosts: touching items around a clearing, bubbles, toys,
// firing boosts with their chains, the win's firing and the player's boosters.
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "game/board/board.h"
#include "game/board/items/items.h"
#include "game/board/level_manager.h"
#include "game/board/score_pool.h"

namespace tf {

using eng::Object;
using eng::Seq;
using eng::Vec3;

namespace {

// Skips null and keeps the order in which pieces were first added.
template <class T, class U> void AddUnique(std::vector<T*>& v, U* p) {
  if (p && std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}

// Compares bare addresses. An item matches its own Mahjong pointer only while the Mahjong base
// sits at the start of the object.
template <class T> bool Contains(const std::vector<T*>& v, const void* p) {
  return std::find_if(v.begin(), v.end(), [p](T* x) { return (const void*)x == p; }) != v.end();
}

// The first record of a piece wins, along with its position; a record whose piece is gone is
// dropped.
void AddUnique(std::vector<BoostRemoval>& v, const BoostRemoval& r) {
  if (!r.piece) return;
  for (auto& e : v)
    if (e.piece == r.piece.get()) return;
  v.push_back(r);
}

// Splits items into free ones and locked ones; the locked ones that are not themselves in
// `pieces` lose a level (those in it lose theirs in the clearing).
template <class T> std::vector<T*> FreeOnes(const std::vector<T*>& items, const std::vector<Mahjong*>& pieces) {
  std::vector<T*> free;
  for (T* it : items) {
    if (it->lockedLevel > 0) {
      // The item is left out even if this takes its last lock, so it reacts from the next clearing
      // on.
      if (!Contains(pieces, it)) it->Unlock();
    } else {
      free.push_back(it);
    }
  }
  return free;
}

template <class T> std::vector<Mahjong*> AsPieces(const std::vector<T*>& v) { return {v.begin(), v.end()}; }

// The board piece under a screen point (the hanging tile and the queue are not on the board).
Mahjong* PieceAtScreen(const Board& board, eng::Vec2 screenPos) {
  eng::Camera* cam = board.MainCamera ? board.MainCamera : eng::Camera::main();
  Vec3 world{screenPos.x, screenPos.y, 0};
  // Without a camera the screen point is used as the world point.
  if (cam) world = cam->ScreenToWorldPoint(world);
  eng::Physics2D* ph = eng::Physics2D::Get();
  if (!ph) return nullptr;
  // Several colliders may overlap the point; the first piece that its own grid cell confirms is
  // taken.
  for (eng::Collider2D* c : ph->OverlapPointAll(world.xy()))
    if (auto* m = c->object()->GetComponent<Mahjong>())
      if (m->row >= 0 && m->col >= 0 && board.mahjongs.Get(m->row, m->col) == m) return m;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- items

std::vector<Mahjong*> Board::TouchNearItems(const std::vector<Mahjong*>& pieces) {
  std::vector<AppleTree*> trees;
  std::vector<Balloon*> balloons;
  std::vector<Chest*> chests;
  auto gather = [&](Mahjong* m) {
    if (!m) return;
    if (auto* t = dynamic_cast<AppleTree*>(m)) AddUnique(trees, t);
    else if (auto* b = dynamic_cast<Balloon*>(m)) AddUnique(balloons, b);
    else if (auto* c = dynamic_cast<Chest*>(m)) AddUnique(chests, c);
  };
  for (Mahjong* p : pieces) {
    if (!p) continue;
    // The piece itself is looked at as well as its four neighbours, so an item inside a blast
    // reacts too. A piece off the grid has no neighbours to check.
    gather(p);
    if (p->row < 0 || p->col < 0) continue;
    // At the board's edge these ask for cells outside it, so Get has to answer null there.
    gather(mahjongs.Get(p->row + 1, p->col));
    gather(mahjongs.Get(p->row - 1, p->col));
    gather(mahjongs.Get(p->row, p->col + 1));
    gather(mahjongs.Get(p->row, p->col - 1));
  }
  std::vector<AppleTree*> freeTrees = FreeOnes(trees, pieces);
  std::vector<Balloon*> freeBalloons = FreeOnes(balloons, pieces);
  std::vector<Chest*> freeChests = FreeOnes(chests, pieces);

  // Bubbles in the cells of the free items are collected too; locked items keep theirs.
  CheckBubble(AsPieces(freeTrees));
  CheckBubble(AsPieces(freeBalloons));
  CheckBubble(AsPieces(freeChests));

  if (!freeTrees.empty()) {
    CollectItemWrap w = CollectItemWrap::AppleTrees(freeTrees);
    EventManager::Emit(events::kCollectItems, &w);
    for (AppleTree* t : freeTrees) t->Shake();
  }
  // Only balloons go back to the caller, which destroys them with its own pieces. Trees stay and
  // shake, and chests are replaced below.
  std::vector<Mahjong*> burst;
  if (!freeBalloons.empty()) {
    std::vector<Balloon*> fresh;
    for (Balloon* b : freeBalloons)
      if (!b->collected) fresh.push_back(b);
    // Marked before the event goes out, so IsGoing keeps the rest of the chain from taking the
    // balloon again.
    for (Balloon* b : fresh) b->collected = true;
    CollectItemWrap w = CollectItemWrap::Balloons(fresh);
    EventManager::Emit(events::kCollectItems, &w);
    // A balloon already bursting is not burst twice.
    burst = AsPieces(fresh);
  }
  if (!freeChests.empty()) {
    std::vector<Chest*> fresh;
    for (Chest* c : freeChests)
      if (!c->collected) fresh.push_back(c);
    for (Chest* c : fresh) c->collected = true;
    CollectItemWrap w = CollectItemWrap::Chests(fresh);
    EventManager::Emit(events::kCollectItems, &w);
    for (Chest* c : fresh) {
      // A chest that no longer holds its cell gets no boost.
      if (c->row < 0 || c->col < 0 || mahjongs.Get(c->row, c->col) != c) continue;
      // The boost takes the chest's place; the chest plays its end on its own.
      Boost* b = CreateBoost(c->row, c->col);
      b->SetBoostType(c->OpenType());
      // Done after CreateBoost has read the cell; from here on the chest no longer claims it.
      c->row = c->col = -1;
      // Not awaited, so the chest's end runs beside the clearing.
      eng::StartSeq(c, c->DestroyIt());
    }
  }
  return burst;
}

void Board::CheckBubble(const std::vector<Mahjong*>& pieces) {
  std::vector<Bubble*> got;
  for (Mahjong* p : pieces) {
    if (!p || p->row < 0 || p->col < 0) continue;
    // The fixed layer is a grid of its own, read at the same row and column as the piece.
    if (auto* b = dynamic_cast<Bubble*>(fixItems.Get(p->row, p->col))) {
      // Emptied at once, so the same cell coming up again cannot collect the bubble twice.
      fixItems.Set(p->row, p->col, nullptr);
      got.push_back(b);
    }
  }
  if (got.empty()) return;
  CollectItemWrap w = CollectItemWrap::Bubbles(got);
  EventManager::Emit(events::kCollectItems, &w);
  for (Bubble* b : got) {
    // Also drops handles whose bubble is already gone.
    std::erase_if(bubbleList, [b](const eng::Handle<Bubble>& h) { return !h || h.get() == b; });
    eng::StartSeq(b, b->DestroyIt());
  }
}

Seq<> Board::CheckToy() {
  std::vector<Toy*> toys;
  // Only row 0 is searched: a toy counts once it has come down there.
  for (int c = 0; c < cols(); ++c)
    if (auto* t = dynamic_cast<Toy*>(mahjongs.Get(0, c))) toys.push_back(t);
  for (Toy* t : toys) eng::StartSeq(t, t->DestroyIt());
  if (toys.empty()) co_return;
  CollectItemWrap w = CollectItemWrap::Toys(toys);
  EventManager::Emit(events::kCollectItems, &w);
  // The toys' own destruction is not awaited; they are passed on so that gravity closes their
  // columns.
  co_await FallAfterDestroy(AsPieces(toys));
}

// ---------------------------------------------------------------- firing

std::vector<Boost*> Board::GetNearBoost(Boost* boost) const {
  std::vector<Boost*> out;
  if (!boost || boost->row < 0 || boost->col < 0) return out;
  const int r = boost->row, c = boost->col;
  const std::pair<int, int> cells[] = {{r + 1, c}, {r - 1, c}, {r, c + 1}, {r, c - 1}};
  // Boosts that have fired or are on their way out are left out, so they are not merged again.
  for (auto [rr, cc] : cells)
    if (auto* b = dynamic_cast<Boost*>(mahjongs.Get(rr, cc)))
      if (b != boost && !b->going() && !b->Boosted) out.push_back(b);
  return out;
}

Seq<> Board::MakeBoost(Boost* boost, bool final) {
  eng::Handle<Boost> b(boost);
  // A boost fires once. The win's firing skips the `ready` and `gameOver` tests below, which hold
  // back taps.
  if (!b || b->Boosted || b->going()) co_return;
  if (!final && (!ready || gameOver)) co_return;
  // Blocks further taps until GiveBack runs at the end.
  ready = false;
  // Starts afresh, so a value above 1 after the fall comes from what this firing set off.
  combo = 1;
  // However the firing ends, a tap-fired boost gives the input back.
  class GiveBack {
   public:
    GiveBack(Board* b, bool final) : life_(b->life()), board_(b), final_(final) {}
    // The life token is tested first because the sequence may be dropped after the board is gone.
    // A final firing leaves the input off.
    ~GiveBack() {
      if (!final_ && !life_.expired()) board_->ready = true;
    }

   private:
    eng::WeakLife life_;
    Board* board_;
    bool final_;
  };
  GiveBack giveBack(this, final);

  std::vector<Boost*> nearRaw = GetNearBoost(b.get());
  // Handles are taken before the merge, which destroys these boosts; they are needed again for the
  // gravity step.
  std::vector<eng::Handle<Mahjong>> merged(nearRaw.begin(), nearRaw.end());
  if (!nearRaw.empty()) co_await b->MergeBooster(nearRaw, mahjongs);
  if (!b) co_return;
  // Naming itself as trigger keeps a boost it sets off from catching it in turn.
  b->TriggerBoost = b;
  std::vector<BoostRemoval> removed = co_await BoostItems(b.get(), final);
  // Set only now, because BoostItems returns at once for a boost already marked.
  if (b) b->Boosted = true;

  ScorePool* pool = scorePool ? scorePool : ScorePool::Find();
  // Boosts earn nothing. The score appears at the recorded position, as a pooled tile no longer
  // has it.
  for (const BoostRemoval& r : removed)
    if (pool && r.piece && r.piece->mahjongTypes != MahjongTypes::boost)
      pool->AddScore(rules::kBoostScoreBase, r.worldPos);

  std::vector<Mahjong*> gone;
  for (const BoostRemoval& r : removed)
    if (r.piece) AddUnique(gone, r.piece.get());
  for (auto& m : merged)
    if (m) AddUnique(gone, m.get());
  // The fired boosts and the merged ones left their cells early; the gravity step finds the
  // columns to close from the cells, so they go back in for it.
  for (Mahjong* m : gone)
    if (m->row >= 0 && m->col >= 0 && !mahjongs.Get(m->row, m->col)) mahjongs.Set(m->row, m->col, m);
  co_await FallAfterDestroy(std::move(gone));
  if (combo > 1) {
    IntParamWrap w{combo};
    EventManager::Emit(events::kMakeCombo, &w);
  }
}

Seq<std::vector<BoostRemoval>> Board::BoostItems(Boost* boost, bool final) {
  std::vector<BoostRemoval> out;
  eng::Handle<Boost> b(boost);
  if (!b || b->Boosted) co_return out;
  EventManager::Emit(events::kMakeBooster);
  // The boost swells for 0.3 s before its area is read, so the area matches the grid at that
  // moment.
  co_await eng::DoScale(b->object(), 1.2f, 0.3f).SetEase(eng::Ease::OutBack);
  if (!b) co_return out;
  std::vector<eng::Handle<Mahjong>> area = co_await b->GetBoostItems(mahjongs);
  if (!b) co_return out;

  // The blast took time, so the area is filtered again: pieces that went meanwhile drop out, while
  // the boost itself stays.
  std::vector<Mahjong*> pieces;
  for (auto& h : area)
    if (h && (h.get() == b.get() || !Boost::IsGoing(h.get()))) pieces.push_back(h.get());
  // Runs before CheckkLockedMahjong, or an item that loses its last lock there would also be
  // collected by the same firing.
  std::vector<Mahjong*> balloons = TouchNearItems(pieces);
  std::vector<Mahjong*> free = CheckkLockedMahjong(pieces);
  CheckBubble(free);
  // Chests were opened by TouchNearItems and are not destroyed again. A balloon may be both in the
  // area and in `balloons`, hence AddUnique.
  std::vector<Mahjong*> list;
  for (Mahjong* p : free)
    if (!p->disableDestroy && !dynamic_cast<Chest*>(p)) list.push_back(p);
  for (Mahjong* p : balloons) AddUnique(list, p);

  std::vector<eng::Handle<Boost>> caught;
  std::vector<Seq<>> destroys;
  for (Mahjong* p : list) {
    if (auto* other = dynamic_cast<Boost*>(p)) {
      // The first firing to reach a boost owns it; a later one finds TriggerBoost set and leaves
      // it alone.
      if (other != b.get() && !other->TriggerBoost) {
        other->TriggerBoost = b;
        caught.emplace_back(other);
      }
    } else {
      destroys.push_back(p->DestroyIt());
    }
    // The position is noted now, before a destroyed tile can return to the pool.
    if (p != b.get()) out.push_back({eng::Handle<Mahjong>(p), p->object()->position()});
  }
  Vec3 selfPos = b->object()->position();
  destroys.push_back(b->DestroyIt());
  // Freed only if the boost still holds the cell. MakeBoost puts it back for the gravity step.
  if (b->row >= 0 && b->col >= 0 && mahjongs.Get(b->row, b->col) == b.get()) mahjongs.Set(b->row, b->col, nullptr);
  co_await eng::WhenAll(std::move(destroys));

  if (!final) {
    // The chain runs depth first, one boost at a time: if A catches B and C, and B catches D, the
    // order is A, B, D, C.
    for (auto& c : caught) {
      if (!c) continue;
      std::vector<BoostRemoval> more = co_await BoostItems(c.get(), false);
      if (c) c->Boosted = true;
      for (auto& r : more) AddUnique(out, r);
    }
  } else {
    // At the win a caught boost keeps its place and fires in its own turn.
    std::erase_if(out, [&](const BoostRemoval& r) {
      return std::any_of(caught.begin(), caught.end(), [&](auto& c) { return c && r.piece == c.get(); });
    });
  }
  // Comes last, with the position read before the destruction.
  AddUnique(out, BoostRemoval{eng::Handle<Mahjong>(b.get()), selfPos});
  co_return out;
}

Seq<> Board::ClearBoost() {
  // Listed once at the start, so boosts that appear while this runs are not fired here.
  std::vector<eng::Handle<Boost>> all;
  for (int r = 0; r < rows(); ++r)
    for (int c = 0; c < cols(); ++c)
      if (auto* b = dynamic_cast<Boost*>(mahjongs.Get(r, c))) all.emplace_back(b);
  for (auto& b : all) {
    // Each firing starts from a refilled board. The boosts may have moved or gone by then, so the
    // handle and state are tested after it.
    co_await FullFillBoard();
    if (b && b->row != -1 && !b->Boosted && !b->going()) co_await MakeBoost(b.get(), true);
  }
}

// ---------------------------------------------------------------- boosters

Seq<> Board::AddBoosterAction(eng::Vec2 screenPos) {
  if (!BoosterMode) co_return;
  // While the board is busy (a chain, a dialog) the press is ignored and the booster stays armed.
  if (gameOver || !InputAllowed()) co_return;
  if (currentBoostType != BoostType::Hammer && !Boost::HasArea(currentBoostType)) {
    // A stock of a type that clears nothing (a hand-edited save) would only eat a tile.
    eng::Log::Error("Board: the booster " + std::to_string((int)currentBoostType) + " cannot be applied");
    BoosterMode = false;
    co_return;
  }
  Mahjong* target = PieceAtScreen(*this, screenPos);
  // A press on nothing, on a boost or on an item returns before BoosterMode is cleared, so the
  // booster stays armed.
  if (!target || dynamic_cast<Boost*>(target) || !IsSuit(target->mahjongTypes)) co_return;

  Busy hold(busy_);
  BoosterMode = false;
  const BoostType type = currentBoostType;
  // Copied because the target's own row and col are reset below.
  const int row = target->row, col = target->col;
  Boost* boost = CreateBoost(row, col);
  eng::Handle<Boost> hb(boost);
  boost->SetBoostType(type);
  if (type == BoostType::Hammer) {
    // The hammer only stands over its target: the tile keeps its cell until it is cleared.
    mahjongs.Set(row, col, target);
    // Off the grid, the hammer cannot be found as a piece of the board.
    boost->row = boost->col = -1;
    Object* ho = boost->object();
    ho->localRotation = 35;
    co_await eng::DoLocalRotate(ho, -10, 0.2f).SetEase(eng::Ease::InBack);
    std::vector<Mahjong*> alone;
    alone.push_back(target);
    // The target goes the way of a matched group, as a group of one.
    co_await DestoryMatched(std::move(alone), nullptr);
    if (hb) Object::Destroy(hb->object());
  } else {
    // Other boosters replace the tile: it goes to the pool without being destroyed on the board,
    // is reported by event, and the boost fires from its cell.
    target->row = target->col = -1;
    MahjongPool::ReturnMahjong(target);
    MahjongsWrap w;
    w.mahjongs.push_back(target);
    EventManager::Emit(events::kDestroyMahjongs, &w);
    // The event's handlers have run in between, so the handle is tested first.
    if (hb) {
      mahjongs.Set(row, col, hb.get());
      co_await MakeBoost(hb.get(), false);
    }
  }
  if (BoosterCallback) {
    // Called through a copy, so the callback may replace or clear BoosterCallback while it runs.
    auto cb = BoosterCallback;
    cb();
  }
}

}  // namespace tf
