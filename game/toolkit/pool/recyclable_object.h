#pragma once
#include <cstdint>

#include "engine/core/object.h"

namespace tf {

// Marks a pooled copy. Available copies are inactive; copies in use are active.
class RecyclableObject : public eng::Component {
 public:
  bool IsAvailabe() const { return available_; }
  void SetIsAvailabe(bool available) {
    available_ = available;
    if (!available) ++use_;
    gameObject()->SetActive(!available);
  }
  // Counts hand-outs, so a timed return can tell whether the copy has been reused since.
  uint64_t use() const { return use_; }

 private:
  bool available_ = true;
  uint64_t use_ = 0;
};

}  // namespace tf
