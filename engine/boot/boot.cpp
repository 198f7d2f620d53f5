#include "engine/boot/boot.h"

#include "engine/physics/physics.h"

namespace eng {

std::unique_ptr<Engine> CreateEngine(const EngineOptions& options) {
  auto engine = std::make_unique<Engine>(options);
  // Each area adds its services here, in frame order.
  engine->AddService<Physics2D>();
  return engine;
}

}  // namespace eng
