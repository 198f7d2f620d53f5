#pragma once
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "game/board/board_events.h"
#include "game/board/level.h"
#include "engine/tween/tween.h"

namespace tf {

class Board;
class LevelManager;
class Mahjong;

// The queue of upcoming tiles beside the board; its front is the right end.
class PrepareBoard : public eng::Component {
 public:
  LevelManager* levelManager = nullptr;
  std::vector<eng::Handle<Mahjong>> prepareList;
  float offset = 0.1f;
  int prepareCount = 3;
  eng::Vec2 selfRect{5, 1.8f};

  // Empties the pane and queues `prepareCount` new tiles.
  void Refill();
  // Queues one tile behind the last.
  void Add(Mahjong* m);
  // Takes the front tile and queues a new one at the back; null when no tile can be made.
  Mahjong* Pop();
  bool FindMahjong(const MahjongContent& content) const;
  // Where queued tile i rests (0 is the front).
  float SlotX(int i) const;
  std::vector<Mahjong*> tiles() const;
  // True while the queue stands on the right, out of the hanging tile's way.
  bool onRight = false;
  // Left and right ends of the queued tiles with the pane at `paneX` (parent's x).
  std::pair<float, float> SpanAt(float paneX) const;
  float MirrorX() const;

  void OnLevelLoaded(EventParam);
  void OnHintShowChange(EventParam);
  void OnThemeChanged(EventParam);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  EventSubscriptions bus_;
  Mahjong* NewTile();
  eng::Handle<Board> board_;
  float homeX_ = 0;
  eng::TweenHandle sideTween_;
};

}  // namespace tf
