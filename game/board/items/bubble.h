#pragma once
#include <functional>

#include "engine/seq/seq.h"
#include "game/board/items/fix_target.h"

namespace tf {

// A bubble: grows when a piece sits on it, shrinks when its cell is empty, and is collected
// when the piece on it is removed.
class Bubble : public FixTarget {
 public:
  static constexpr const char* kTemplatePath = "Board/Bubble";
  bool isActived = false;

  // Only a change animates: "Image" scales to 1 (active) or 0.8 over 0.3 s, bouncing.
  void SetStatus(bool active);
  // The pop: the sound, "Image" shrinks to nothing, then the object goes.
  eng::Seq<> DestroyIt();
  eng::Object* image() const;
};

}  // namespace tf
