#include "engine/boot/boot.h"

#include "engine/seq/seq.h"
#include "engine/tween/tween.h"

namespace eng {

std::unique_ptr<Engine> CreateEngine(const EngineOptions& options) {
  auto engine = std::make_unique<Engine>(options);
  // Each area adds its services here, in frame order.
  // Sequences before Tweens: a tween awaited by a sequence resumes it in the same frame's late update.
  engine->AddService<Sequences>();
  engine->AddService<Tweens>();
  return engine;
}

}  // namespace eng
