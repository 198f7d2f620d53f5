#include "engine/boot/boot.h"

#include <cstdio>
#include <filesystem>

#include "engine/device/device.h"
#include "engine/physics/physics.h"
#include "engine/resources/resources.h"
#include "engine/seq/seq.h"
#include "engine/storage/prefs.h"
#include "engine/tween/tween.h"

namespace eng {
namespace {

// The log is appended to on every start; one old generation is kept so it cannot grow forever.
void OpenLogFile(const std::string& dataDir) {
  constexpr std::uintmax_t kMaxLogBytes = 2u << 20;
  std::string path = dataDir + "/tilefall.log";
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxLogBytes) std::rename(path.c_str(), (path + ".1").c_str());
  Log::SetFile(path);
}

}  // namespace

std::unique_ptr<Engine> CreateEngine(const EngineOptions& options) {
  // The data directory is settled before the engine exists so that options().dataDir is real.
  EngineOptions opt = options;
  if (opt.dataDir.empty()) opt.dataDir = DefaultDataDir();
  if (EnsureDirectory(opt.dataDir)) OpenLogFile(opt.dataDir);

  auto engine = std::make_unique<Engine>(opt);
  // Each area adds its services here, in frame order.

  // Storage, content and device first: everything after may read them while it starts.
  auto& prefs = engine->AddService<PrefStore>(opt.dataDir + "/prefs.db");
  engine->AddService<Resources>(opt.assetDir);
  engine->AddService<Device>(opt.dataDir, &prefs);

  engine->AddService<Physics2D>();
  // Sequences before Tweens: a tween awaited by a sequence resumes it in the same frame's late update.
  engine->AddService<Sequences>();
  engine->AddService<Tweens>();
  return engine;
}

}  // namespace eng
