#pragma once
#include <string>

namespace eng {
class Scene;
class Object;
}  // namespace eng

namespace tf {

struct RussionOptions {
  // The app starter brings up the basic scene first; tests build the level scene alone.
  bool withStarter = true;
  // Emit "start-game" once the level has loaded (until the ready dialog does it).
  bool autoStart = true;
  // The stand-in goal and step counter that lets a level end (until the goal panel and the
  // score exist).
  bool withStandInRules = true;
  bool autoFallMode = false;
};

// The level scene: camera, background, frame, queue pane, board and the score popups.
void BuildRussionScene(eng::Scene& scene, const RussionOptions& options);
void BuildRussionScene(eng::Scene& scene);

// The scene's level manager root ("LevelManager"), for tests and tools.
eng::Object* FindLevelRoot();

}  // namespace tf
