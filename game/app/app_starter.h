#pragma once
#include "engine/core/object.h"

namespace tf {

// Sits in every start scene: builds App and, on the first start, brings up the basic scene.
class AppStarter : public eng::Component {
 protected:
  void Awake() override;
};

}  // namespace tf
