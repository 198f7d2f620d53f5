#pragma once
// Boost tiles: what each type clears, merging neighbours, the area in firing order and the
// blasts. The board fires them (boost_board.cpp); this is the piece itself.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/seq/seq.h"
#include "game/board/mahjong.h"
#include "game/core/shared_enums.h"

namespace tf {

template <class T> class PieceGrid;
class Board;

// A piece a firing took off the board, with where it stood (a tile goes back to the pool and
// no longer knows its board position).
struct BoostRemoval {
  eng::Handle<Mahjong> piece;
  eng::Vec3 worldPos;
};

// A boost tile: kind `boost`, number 1, and what it clears when it fires.
class Boost : public Mahjong {
 public:
  static constexpr const char* kTemplatePath = "Board/Boost";
  BoostType type = BoostType::None;
  eng::Handle<Boost> TriggerBoost;
  bool Boosted = false;
  std::vector<eng::Handle<Mahjong>> destroyMahjongs;
  // Effect templates.
  std::string lightingEffect = "Effects/Lighting";
  std::string bombEffect = "Effects/BombBlast";
  std::string bigBombEffect = "Effects/BigBombBlast";
  std::string bombMissileEffect = "Effects/BombMissileBlast";
  std::string magicBallEffect = "Effects/MagicBallBlast";
  std::string normalCreateEffect = "Effects/BoostCreate";
  std::string strongCreateEffect = "Effects/BoostCreateStrong";

  // The picture number under "Textures/Boost/" for a type; 0 for values without a picture.
  static int PictureOf(BoostType t);
  static BoostType AddBoostType(BoostType a, BoostType b);
  static int CompareBoostType(BoostType a, BoostType b) { return (int)a - (int)b; }
  static bool HasArea(BoostType t) { return PictureOf(t) > 0 && t != BoostType::Hammer; }

  // Picture, creation effect and squash.
  void SetBoostType(BoostType t);
  // Pulls the neighbours in, destroys them and takes the strongest one's value.
  eng::Seq<> MergeBooster(std::vector<Boost*> boosts, PieceGrid<Mahjong>& grid);
  // The pieces of its area in collection order, with the sound, the vibration and the blasts.
  eng::Seq<std::vector<eng::Handle<Mahjong>>> GetBoostItems(PieceGrid<Mahjong>& grid);
  eng::Seq<> PlayEffects();
  eng::Seq<> DestroyIt() override;
  // Its destruction has begun (it is still in the grid until the gravity step takes it).
  bool going() const { return going_; }
  // A piece an earlier firing of the same chain has taken: its destruction has begun but it
  // stays in the grid until the chain's gravity step. It is not taken twice.
  static bool IsGoing(const Mahjong* m);


 protected:
  void Awake() override;
  void Start() override;

 private:
  eng::Object* MakeEffect(const std::string& path, eng::Object* parent, eng::Vec3 localPos);
  bool going_ = false;
};

// Removes a piece that has played its destruction once the board has finished the sequence
// that removed it (the gravity step still reads it), and not before `minSeconds`.
void RemoveWhenBoardSettles(Mahjong* piece, float minSeconds);

// Registers the boost template and the blast, creation and lightning effect templates.
void RegisterBoostTemplates();

}  // namespace tf
