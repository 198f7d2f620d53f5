#pragma once
// Boost and item scenarios on the real board: boosts placed after the build, the item and
// boost events recorded, taps in board cells.
#include <string>
#include <vector>

#include "game/board/board_pieces.h"
#include "game/board/score_pool.h"
#include "board_fixture.h"

namespace tf::test {

// The emissions the item and boost rules add, with their pieces.
class ItemLog : public eng::Lifetime {
 public:
  struct Collect {
    std::string type;
    int count = 0;
    double time = 0;
  };
  std::vector<Collect> collects;
  std::vector<double> boosters;  // times of "make-booster"
  std::vector<std::vector<std::string>> destroys;  // "destroy-mahjongs" pieces, by PieceName
  std::function<void()> onBooster;

  void Listen() {
    EventManager::On(events::kCollectItems, this, "items", [this](EventParam p) {
      auto* w = p.As<CollectItemWrap>();
      if (!w) return;
      Collect c{w->collectType, 0, eng::GameTime().time};
      if (w->bubbles) c.count = (int)w->bubbles->size();
      if (w->appleTrees) c.count = (int)w->appleTrees->size();
      if (w->balloons) c.count = (int)w->balloons->size();
      if (w->chests) c.count = (int)w->chests->size();
      if (w->toys) c.count = (int)w->toys->size();
      collects.push_back(c);
    });
    EventManager::On(events::kMakeBooster, this, "items", [this](EventParam) {
      boosters.push_back(eng::GameTime().time);
      if (onBooster) onBooster();
    });
    EventManager::On(events::kDestroyMahjongs, this, "items", [this](EventParam p) {
      auto* w = p.As<MahjongsWrap>();
      if (!w) return;
      std::vector<std::string> names;
      for (Mahjong* m : w->mahjongs) names.push_back(PieceName(m));
      destroys.push_back(names);
    });
  }
  int Collected(const std::string& type) const {
    int n = 0;
    for (auto& c : collects)
      if (c.type == type) n += c.count;
    return n;
  }
  int Emissions(const std::string& type) const {
    int n = 0;
    for (auto& c : collects) n += c.type == type;
    return n;
  }
};

class BoostScene : public BoardScene {
 protected:
  void Play(std::shared_ptr<Level> level) {
    // A test may play several boards in turn: one engine at a time.
    items.reset();
    harness.reset();
    EventManager::Reset();
    BoardScene::Play(level);
    items = std::make_unique<ItemLog>();
    items->Listen();
  }
  Boost* Place(int row, int col, BoostType type) {
    Boost* b = board->CreateBoost(row, col);
    b->SetBoostType(type);
    harness->Step();
    return b;
  }
  template <class T> T* At(int row, int col) { return dynamic_cast<T*>(board->mahjongs.Get(row, col)); }
  void Tap(int row, int col) { harness->Tap(CellScreen(row, col)); }
  // Steps until the board takes input again after a firing, a booster or a drop.
  bool Settle(double seconds = 30) {
    harness->Step(2);
    return harness->StepUntil([&] { return board->InputAllowed() && !board->SequenceRunning(); }, seconds);
  }
  int Popups() { return board->scorePool ? (int)board->scorePool->Showing().size() : 0; }
  int EmptyCells() {
    int n = 0;
    for (int r = 0; r < board->rows(); ++r)
      for (int c = 0; c < board->cols(); ++c) n += board->mahjongs.Get(r, c) == nullptr;
    return n;
  }

  std::unique_ptr<ItemLog> items;
};

}  // namespace tf::test
