#pragma once
#include <string>

#include "game/board/level_context.h"

namespace eng {
class Scene;
class Object;
}  // namespace eng

namespace tf {

struct LevelSceneOptions {
  // The app starter brings up the basic scene first; tests build the level scene alone.
  bool withStarter = true;
  // Emit "start-game" once the level has loaded (until the ready dialog does it).
  bool autoStart = true;
  // The top bar: goal panel, score, steps and stars; they decide the win and the step-out.
  bool withTopBar = true;
  // Moves on by itself after a win or a loss (until the level dialogs exist). Without the top
  // bar it also stands in for the goals and the step count, so that a level can end.
  bool withStandInRules = true;
  bool autoFallMode = false;
  // The level's interface: ready, win, clear, failed and out-of-steps dialogs, the booster bar,
  // the in-level menu and themes, the tutorial. With it the dialogs start and end each attempt,
  // so neither the automatic start nor the stand-in rules are added.
  bool withLevelDialogs = false;

  // What a player gets.
  static LevelSceneOptions Player() {
    LevelSceneOptions o;
    o.withLevelDialogs = true;
    return o;
  }
};

// The level scene: camera, background, frame, queue pane, board and the score popups, for the
// level and services of `context`.
void BuildLevelScene(eng::Scene& scene, const LevelSceneOptions& options, LevelContext context);
// The registered "Russion" builder: the level comes with the load (StartLevel; level 1 when
// none does), the services are the running game's (GameLevelContext).
void BuildLevelScene(eng::Scene& scene, const LevelSceneOptions& options = {});

// The running game's services for a level: the audio player's sounds, the vibration
// controller, the engine's safe area, and no score poster yet (posts fail until the HTTP
// client exists).
LevelContext GameLevelContext(LevelChoice choice);

// The layout of the level's interface (booster bar, dialogs' container, win effects).
inline constexpr const char* kLevelInterfaceLayout = "UI/LevelInterface";

// The scene's level manager root ("LevelManager"), for tests and tools.
eng::Object* FindLevelRoot();

}  // namespace tf
