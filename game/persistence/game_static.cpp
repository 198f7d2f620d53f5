/*
 * Keeps four launch and login counters in step with the preference store: the constructor reads
 * them, and each change writes all four back through GameStaticSaver.
 */
#include "game/persistence/game_static.h"

#include "game/persistence/storage.h"

namespace tf {

GameStatic::GameStatic() { GameStaticSaver::Read(*this); }

void GameStatic::SetFirstLoginTime(int timestamp) {
  FirstLoginTime = timestamp;
  GameStaticSaver::Save(*this);
}
void GameStatic::GameLaunch() {
  ++GameLaunchCount;
  GameStaticSaver::Save(*this);
}
void GameStatic::AddPassLevelNum() {
  ++PassLevelNum;
  GameStaticSaver::Save(*this);
}
void GameStatic::AddBackHomeTime() {
  ++BackHomeTime;
  GameStaticSaver::Save(*this);
}

// The fallbacks equal the member initialisers. FirstLoginTime needs -1 in particular, because
// IsFirstLoginTimeUnset tests for it and 0 would pass for a login already made.
void GameStaticSaver::Read(GameStatic& g) {
  Storage& s = Storage::Instance();
  g.PassLevelNum = s.GetInt(kPassLevelKey, 0);
  g.FirstLoginTime = s.GetInt(kFirstLoginTimeKey, -1);
  g.BackHomeTime = s.GetInt(kBackHomeTimeKey, 0);
  g.GameLaunchCount = s.GetInt(kGameLaunchKey, 0);
}

void GameStaticSaver::Save(const GameStatic& g) {
  Storage& s = Storage::Instance();
  s.SetInt(kPassLevelKey, g.PassLevelNum);
  s.SetInt(kFirstLoginTimeKey, g.FirstLoginTime);
  s.SetInt(kBackHomeTimeKey, g.BackHomeTime);
  s.SetInt(kGameLaunchKey, g.GameLaunchCount);
}

}  // namespace tf
