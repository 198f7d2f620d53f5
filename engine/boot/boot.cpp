#include "engine/boot/boot.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/device/device.h"
#include "engine/imgui/imgui_layer.h"
#include "engine/physics/physics.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/world.h"
#include "engine/resources/resources.h"
#include "engine/seq/seq.h"
#include "engine/storage/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/window/sdl_window.h"

namespace eng {
namespace {

// The log is appended to on every start; one old generation is kept so it cannot grow forever.
void OpenLogFile(const std::string& dir) {
  constexpr std::uintmax_t kMaxLogBytes = 2u << 20;
  std::string path = dir + "/tilefall.log";
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxLogBytes) std::rename(path.c_str(), (path + ".1").c_str());
  if (!Log::SetFile(path)) Log::Error("log: cannot open '" + path + "': " + std::strerror(errno) + "; this session keeps no log file");
}

// A start's decodes ahead are let go of once its first picture is up (or after a while), so
// they cost no memory beside the textures and uploads made from them.
class PrefetchRelease : public EngineService {
 public:
  PrefetchRelease(Resources& resources, const SdlWindow* window) : resources_(resources), window_(window) {}
  void OnEndOfFrame() override {
    if (done_) return;
    if ((window_ && window_->presentedFrames() > 0) || ++frames_ >= kFrames) {
      resources_.DropPrefetches();
      done_ = true;
    }
  }

 private:
  static constexpr int kFrames = 30;
  Resources& resources_;
  const SdlWindow* window_;
  int frames_ = 0;
  bool done_ = false;
};

}  // namespace

std::unique_ptr<Engine> CreateEngine(const EngineOptions& options) {
  // The data directory is settled before the engine exists so that options().dataDir is real.
  EngineOptions opt = options;
  // A window start finds its fonts while the window and its renderer open.
  if (!opt.headless) ui::FontLibrary::Prepare();
  if (opt.dataDir.empty()) opt.dataDir = DefaultDataDir();
  const bool dataUsable = EnsureDirectory(opt.dataDir);
  if (!dataUsable)
    Log::Error("log: the data directory '" + opt.dataDir + "' is not usable; this session saves nothing" +
               (opt.logDir.empty() ? " and keeps no log file" : ""));
  if (opt.logDir.empty()) {
    if (dataUsable) OpenLogFile(opt.dataDir);
  } else if (EnsureDirectory(opt.logDir)) {
    OpenLogFile(opt.logDir);
  } else {
    Log::Error("log: the log directory '" + opt.logDir + "' is not usable; this session keeps no log file");
  }

  auto engine = std::make_unique<Engine>(opt);
  // Each area adds its services here, in frame order.

  // Storage, content and device first: everything after may read them while it starts.
  auto& prefs = engine->AddService<PrefStore>(opt.dataDir + "/prefs.db");
  auto& resources = engine->AddService<Resources>(opt.assetDir);
  // TILEFALL_ATLASES=0 draws every picture from its own texture, to measure what atlases save.
  if (const char* atlases = std::getenv("TILEFALL_ATLASES"); atlases && std::string(atlases) == "0")
    resources.SetAtlasesEnabled(false);
  engine->AddService<Device>(opt.dataDir, &prefs);
  engine->AddService<Physics2D>();
  // Sequences before Tweens: a tween awaited by a sequence resumes it in the same frame's late update.
  engine->AddService<Sequences>();
  engine->AddService<Tweens>();

  // Interface input: the overlay decides first whether a press is its own, then the
  // controls take presses before any component's Update reads the pointer.
  engine->AddService<ImGuiLayer>();
  engine->AddService<ui::EventSystem>();

  // World cameras submit their sprites, lines and particles in the render phase.
  engine->AddService<WorldRenderService>();
  if (opt.beforeWindow) opt.beforeWindow(*engine);
  // Renderer: the SDL window when there is a display, else the null backend (which still
  // rasterises screenshots off-screen). A window that cannot open falls back to headless.
  Renderer* renderer = nullptr;
  if (!opt.headless) {
    auto& w = engine->AddService<SdlWindow>(opt.windowWidth, opt.windowHeight);
    if (w.ok()) {
      engine->AliasService<Window>(w);
      renderer = &w;
    } else {
      Log::Warning("running without a window");
    }
  }
  if (!renderer) renderer = &engine->AddService<NullRenderer>(opt.windowWidth, opt.windowHeight);
  engine->AliasService<Renderer>(*renderer);

  // Canvases draw in the render phase, in their own layers above the world.
  engine->AddService<ui::CanvasRenderPass>();
  // Sound: silent when headless or when there is no device.
  AudioService::Options audio;
  audio.open = !opt.headless;
  // The sound system (tens of milliseconds with a sound server) opens once the first picture is up.
  if (auto* window = engine->Service<SdlWindow>(); window && window->ok())
    audio.openWhen = [window] { return window->presentedFrames() > 0; };
  engine->AddService<AudioService>(engine->Service<Resources>(), audio);
  const SdlWindow* shown = engine->Service<SdlWindow>();
  engine->AddService<PrefetchRelease>(resources, shown && shown->ok() ? shown : nullptr);
  return engine;
}

}  // namespace eng
