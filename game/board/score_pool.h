#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/board/level.h"

namespace eng::ui {
class Text;
}

namespace tf {

// Floating "+n" popups over the board. Lives under an interface canvas; its parent's rectangle
// is the area popups are placed in. Popups are recycled.
class ScorePool : public eng::Component {
 public:
  std::vector<eng::Handle<eng::Object>> pool;
  // Makes one popup under a parent (an object with a Text); the default draws a bold label.
  std::function<eng::Object*(eng::Object* parent)> popupTemplate;

  // The pool of the loaded scene, or null.
  static ScorePool* Find();

  // Shows "+score" at a world point; nobody waits for it. Returns the popup.
  eng::Object* AddScore(int score, eng::Vec3 worldPos);
  // Popups on screen now (tests and tools read their texts).
  std::vector<eng::ui::Text*> Showing() const;

  static eng::Object* DefaultPopup(eng::Object* parent);

  // World width of one board cell; a popup's label is kept within kCellFill of it.
  float cellWidth = Configs::MahjongRect.x;
  static constexpr float kCellFill = 0.9f;
  // The width of one cell in the area's units on the current screen (0 without a camera).
  float CellWidthInArea(float areaWidth, float screenWidth) const;

 private:
  int baseFontSize_ = 0;
  std::vector<eng::Handle<eng::Object>> showing_;
};

}  // namespace tf
