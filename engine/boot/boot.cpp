#include "engine/boot/boot.h"

namespace eng {

std::unique_ptr<Engine> CreateEngine(const EngineOptions& options) {
  auto engine = std::make_unique<Engine>(options);
  // Each area adds its services here, in frame order.
  return engine;
}

}  // namespace eng
