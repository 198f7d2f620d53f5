/*
 * Makes one named holder object that outlives scene changes; InitSDK first looks for it among the
 * persistent scene's roots, so a repeated call adds no second one.
 */
#include "game/services/sdk_manager.h"

#include "engine/core/engine.h"
#include "game/core/ldebug.h"

namespace tf {
namespace {
constexpr const char* kHolderName = "SDKManagerObj";
}

bool SDKManager::HolderExists() {
  eng::Scene* p = eng::Engine::Get().scenes().persistent();
  return p && p->FindRoot(kHolderName) != nullptr;
}

void SDKManager::InitSDK() {
  if (!HolderExists()) {
    eng::Object* holder = eng::Object::Create(kHolderName);
    eng::Object::DontDestroyOnLoad(holder);
  }
  LDebug::Log("InitSDK...");
}

}  // namespace tf
