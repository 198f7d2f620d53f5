#pragma once
#include "engine/core/object.h"

namespace tf {

// Sits in every start scene: builds App and, on the first start, brings up the basic scene.
class AppStarter : public eng::Component {
 public:
  // Puts a starter into a start scene being built. True when it has sent the game through the
  // basic scene first: that load replaces this scene at the frame's end and then builds it
  // again on top, so the rest of it need not be built now (it would be drawn once, its
  // pictures decoded and uploaded, and all of it thrown away).
  static bool StartIn(eng::Scene& scene);

 protected:
  void Awake() override;
};

}  // namespace tf
