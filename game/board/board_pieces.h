#pragma once
// Board pieces the board itself makes besides suit tiles: the boost left by a big match and
// the bubbles of the fixed layer. What boosts do when they fire and how bubbles are collected
// belong to the item and boost rules, which build on these classes.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/seq/seq.h"
#include "game/board/mahjong.h"
#include "game/persistence/game_data.h"

namespace tf {

// A piece of the fixed layer under the grid; it never moves.
class FixTarget : public eng::Component {
 public:
  int row = -1, col = -1;
  int lockedLevel = 0;
};

// A bubble: grows when a piece sits on it, shrinks when its cell is empty.
class Bubble : public FixTarget {
 public:
  static constexpr const char* kTemplatePath = "Board/Bubble";
  bool isActived = false;
  // Only a change animates: "Image" scales to 1 (active) or 0.8 over 0.3 s, bouncing.
  void SetStatus(bool active);
  eng::Object* image() const;
};

// A boost tile: kind `boost`, number 1, and what it clears when it fires.
class Boost : public Mahjong {
 public:
  static constexpr const char* kTemplatePath = "Board/Boost";
  BoostType type = BoostType::None;
  eng::Handle<Boost> TriggerBoost;
  bool Boosted = false;
  std::vector<Mahjong*> destroyMahjongs;

  // The picture number under "Textures/Boost/" for a type; 0 for values without a picture.
  static int PictureOf(BoostType t);
  static BoostType AddBoostType(BoostType a, BoostType b);
  static int CompareBoostType(BoostType a, BoostType b) { return (int)a - (int)b; }

  void SetBoostType(BoostType t);
  eng::Seq<> DestroyIt() override;

 protected:
  void Awake() override;
};

// Registers the boost template (the bubble and item templates come with the tiles').
void RegisterBoardPieceTemplates();

}  // namespace tf
