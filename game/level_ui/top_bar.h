#pragma once

namespace eng {
class Object;
}
namespace eng::ui {
class Text;
}

namespace tf {

class Goal;
class Score;

// The level scene's top bar, as built: the parts the scene and later dialogs reach for.
struct LevelTopBar {
  eng::Object* root = nullptr;         // full-screen holder on the safe area (the combo banner's parent)
  eng::Object* bar = nullptr;          // the strip along the top
  eng::ui::Text* title = nullptr;      // the level title; the level dialogs fill it in
  Goal* goal = nullptr;
  Score* score = nullptr;
};

// Builds the top bar under an interface canvas (or any rectangle of it) for a 1080 x 1920
// reference screen: title, goal panel, steps or avatar, score, progress bar and star marks.
// The goal panel and the score are wired to each other.
LevelTopBar BuildLevelTopBar(eng::Object* canvasParent);

// Registers the goal item and combo banner templates under their resource paths.
void RegisterLevelTopBarTemplates();

}  // namespace tf
