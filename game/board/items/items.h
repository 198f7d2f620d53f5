#pragma once
// The items that sit in board cells: apple trees, balloons, chests and toys. They never
// match; they react when a match or a boost touches them (the board's TouchNearItems).
#include <functional>
#include <string>

#include "engine/seq/seq.h"
#include "engine/tween/tween.h"
#include "game/board/mahjong.h"
#include "game/core/shared_enums.h"

namespace tf {

// Lock level and overlays together; the level of a level file is held to 0 .. 2.
void SetItemLockLevel(Mahjong* item, int level);

// Shakes an object's scale around where it is and settles back on it: `strength` the largest
// offset, `vibrato` shakes a second, `randomness` the spread of each shake's direction in
// degrees; the shake fades out.
eng::TweenHandle ShakeScale(eng::Object* o, float duration, float strength, int vibrato, float randomness);

// Yields an apple on every touch while free; never removed by matches or boosts.
class AppleTree : public Mahjong {
 public:
  static constexpr const char* kTemplatePath = "Board/AppleTree";
  void SetLockLevel(int level) { SetItemLockLevel(this, level); }
  // The "Image" child shakes its scale for 0.5 s.
  void Shake();
  // Only at the win: swells, vanishes and goes.
  eng::Seq<> DestroyIt() override;

 protected:
  void Awake() override;
  void Start() override { disableDestroy = true; }
};

// Bursts on the first touch while free.
class Balloon : public Mahjong {
 public:
  static constexpr const char* kTemplatePath = "Board/Balloon";
  bool collected = false;
  void SetLockLevel(int level) { SetItemLockLevel(this, level); }
  eng::Seq<> DestroyIt() override;

 protected:
  void Awake() override;
};

// Opens into a boost on the first touch while free; `None` gives a random one.
class Chest : public Mahjong {
 public:
  static constexpr const char* kTemplatePath = "Board/Chest";
  bool collected = false;
  std::string chestBreakEffect = "Effects/ChestBreak";
  BoostType boostType = BoostType::None;
  void SetLockLevel(int level) { SetItemLockLevel(this, level); }
  // Planks fly off (mirrored for the second lock), the chest shakes and creaks.
  void Unlock() override;
  eng::Seq<> DestroyIt() override;
  // The boost it opens into: its own type, or one of Bomb, MissileH, MissileV at random.
  BoostType OpenType();

 protected:
  void Awake() override;
};

// Collected when it reaches the bottom row.
class Toy : public Mahjong {
 public:
  static constexpr const char* kTemplatePath = "Board/Toy";
  eng::Seq<> DestroyIt() override;

 protected:
  void Awake() override;
  void Start() override { disableDestroy = true; }
};

// Registers the item and bubble templates under their paths.
void RegisterItemTemplates();

}  // namespace tf
