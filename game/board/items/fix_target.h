#pragma once
#include "engine/core/object.h"

namespace tf {

// A piece of the fixed layer under the grid; it never moves.
class FixTarget : public eng::Component {
 public:
  int row = -1, col = -1;
  int lockedLevel = 0;  // kept from the level file; no rule reads it
};

}  // namespace tf
