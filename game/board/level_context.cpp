#include "game/board/level_context.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/app/scene_manager.h"

namespace tf {

void LevelContext::PostScore(const std::string& path, const std::string& json, ScoreDone done) const {
  if (postScore) {
    postScore(path, json, std::move(done));
    return;
  }
  if (done) done(true, "no game server client");
}

const LevelContext& ActiveLevelContext() {
  static const LevelContext kNone;  // never changes: silent, no poster, the full screen
  auto* scope = eng::Object::FindObjectOfType<LevelScope>();
  return scope ? scope->context : kNone;
}

bool StartLevel(LevelChoice choice) {
  if (choice.shipped() && choice.level < 1) {
    eng::Log::Error("StartLevel: there is no level " + std::to_string(choice.level));
    return false;
  }
  return SceneManager::LoadScene(kLevelSceneName, eng::LoadSceneMode::Single, std::move(choice));
}

}  // namespace tf
