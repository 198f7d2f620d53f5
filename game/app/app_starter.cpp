/*
 * Builds App on first use and requests the basic scene while none is loaded; StartIn reports
 * whether it is still not loaded.
 */
#include "game/app/app_starter.h"

#include "game/app/app.h"

namespace tf {

void AppStarter::Awake() {
  App& app = App::Instance();
  if (!app.SceneManager.BasicSceneLoaded) app.SceneManager.LoadBasicScene();
}

bool AppStarter::StartIn(eng::Scene& scene) {
  eng::Object::CreateIn(&scene, "AppStarter")->AddComponent<AppStarter>();
  return !App::Instance().SceneManager.BasicSceneLoaded;
}

}  // namespace tf
