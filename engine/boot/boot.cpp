#include "engine/boot/boot.h"

#include "engine/render/sdl_renderer.h"
#include "engine/window/sdl_window.h"

namespace eng {

std::unique_ptr<Engine> CreateEngine(const EngineOptions& options) {
  auto engine = std::make_unique<Engine>(options);
  // Each area adds its services here, in frame order.

  // Renderer: the SDL window when there is a display, else the null backend (which still
  // rasterises screenshots off-screen). A window that cannot open falls back to headless.
  Renderer* renderer = nullptr;
  if (!options.headless) {
    auto& w = engine->AddService<SdlWindow>(options.windowWidth, options.windowHeight);
    if (w.ok()) {
      engine->AliasService<Window>(w);
      renderer = &w;
    } else {
      Log::Warning("running without a window");
    }
  }
  if (!renderer) renderer = &engine->AddService<NullRenderer>(options.windowWidth, options.windowHeight);
  engine->AliasService<Renderer>(*renderer);
  return engine;
}

}  // namespace eng
