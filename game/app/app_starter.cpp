#include "game/app/app_starter.h"

#include "game/app/app.h"

namespace tf {

void AppStarter::Awake() {
  App& app = App::Instance();
  if (!app.SceneManager.BasicSceneLoaded) app.SceneManager.LoadBasicScene();
}

}  // namespace tf
