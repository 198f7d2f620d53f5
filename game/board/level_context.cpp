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
  // Asked on every fall and clear: the scope found last is kept while it stays live, instead
  // of searching every loaded scene each time (only one level scene is loaded at a time).
  static eng::Handle<LevelScope> last;
  if (LevelScope* s = last.get(); s && s->isActiveAndEnabled() && s->gameObject()->scene()) return s->context;
  auto* scope = eng::Object::FindObjectOfType<LevelScope>();
  last = scope;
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
