/*
 * Builds the version text from the device service, falling back to "Tilefall" and an empty version
 * without one: build code 7 then ends the text in ".7".
 */
#include "game/app/game_config.h"

#include "engine/device/device.h"

namespace tf {

std::string GameConfig::GetVersionInfo() {
  eng::Engine* e = eng::Engine::TryGet();
  eng::Device* d = e ? e->Service<eng::Device>() : nullptr;
  std::string product = d ? d->productName() : "Tilefall";
  std::string version = d ? d->version() : "";
  std::string out = product + "\t\n";
#ifdef __ANDROID__
  out += "Android";
#endif
  return out + version + "." + Instance().BundleVersionCode;
}

}  // namespace tf
