/*
 * Chooses the service implementations for a run and keeps them in the engine's service registry.
 * Create builds the set, Install stores it and fills empty slots, and Current finds it again.
 */
#include "platform/platform.h"

#include "engine/core/engine.h"

namespace tf {

Platform Platform::Create(Kind kind, const std::string& dataDir) {
  Platform p;
  const bool desktop = kind == Kind::Desktop;
  p.haptics = CreateHaptics(!desktop);
  p.adverts = std::make_shared<NoAdverts>();  // stand-in until the desktop placeholder advert
  // Without a data directory there is nowhere to write, so even a desktop run drops its reports.
  if (desktop && !dataDir.empty())
    p.analytics = std::make_shared<JsonLinesStatic>(dataDir + "/" + JsonLinesStatic::kFileName);
  else
    p.analytics = std::make_shared<NoStatic>();
  return p;
}

Platform& Platform::Install(eng::Engine& engine, Platform platform) {
  // The first installation wins; a later one's argument is discarded.
  if (Platform* p = engine.Service<Platform>()) return *p;
  Platform& p = engine.AddService<Platform>(std::move(platform));
  // A slot left empty by the caller still answers, as "not available".
  if (!p.haptics) p.haptics = std::make_shared<NoHaptics>();
  if (!p.adverts) p.adverts = std::make_shared<NoAdverts>();
  if (!p.analytics) p.analytics = std::make_shared<NoStatic>();
  return p;
}

Platform* Platform::Current() {
  // Null also when no engine exists.
  eng::Engine* e = eng::Engine::TryGet();
  return e ? e->Service<Platform>() : nullptr;
}

}  // namespace tf
