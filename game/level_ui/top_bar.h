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

inline constexpr const char* kLevelTopBarPath = "UI/LevelTopBar";

// Makes the top bar (the "UI/LevelTopBar" layout) under an interface canvas or any rectangle of
// it: title, goal panel, steps or avatar, score, progress bar and star marks, the goal panel and
// the score wired to each other. Every part is null when the layout cannot be made (logged).
LevelTopBar BuildLevelTopBar(eng::Object* canvasParent);

}  // namespace tf
