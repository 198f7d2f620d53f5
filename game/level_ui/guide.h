#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/math.h"
#include "engine/seq/seq.h"
#include "engine/ui/event_system.h"
#include "game/board/level.h"
#include "game/core/event_manager.h"

namespace eng {
class Camera;
}
namespace eng::ui {
class Button;
class Canvas;
class Text;
}  // namespace eng::ui

namespace tf {

class Board;

// The in-level tutorial over a tutorial level: one page at a time, its text, frames over the
// cells it talks about and, on most pages, a hand over the cell the player must tap. The tap
// is played on the board as the real move (a drop into that column, or the boost there
// fired); a page without a cell is passed by a tap anywhere. The level waits while it is up.
// The page says "drag", so a drag from anywhere that lets go over the target's column is the
// same move as the tap; the hanging tile follows it, and goes back when let go elsewhere.
class Guide : public eng::Component, public eng::ui::PointerHandler {
 public:
  static void Describe(eng::ClassBuilder<Guide>& b);
  eng::ui::Button* pointerButton = nullptr;  // the tappable target over the cell
  eng::Object* pointer = nullptr;            // the hand beside it
  eng::Object* wrap = nullptr;               // the page: text, frames, target; child "highLightWrap"
  eng::ui::Text* description = nullptr;
  std::string highlightTemplate = "UI/GuideHighlight";
  Board* board = nullptr;
  eng::ui::Canvas* UICamera = nullptr;
  eng::Camera* MainCamera = nullptr;

  bool clickToSkip = false;
  std::vector<GuideContent> contents;
  int index = 0;
  eng::Vec2 guidePos{};  // screen point of the target cell (top-left origin)
  bool guideClick = false;
  std::vector<eng::Handle<eng::Object>> highlightPool, highlights;
  // Hand and target appear this long after the page.
  static constexpr int kPointerDelayMs = 1000;
  // A fired boost gets this long before the next page.
  static constexpr int kBoostWaitMs = 1000;

  // Starts at page 0.
  void SetContent(std::vector<GuideContent> pages);
  void GuideButtonClick();
  void GuideBGClick();
  // The page's target is up and waits for its tap.
  bool targetShown() const;
  // Frames made so far (they are reused page to page).
  int framesMade() const { return framesMade_; }
  // Where cell (row, col) is on the page, in the units of `wrap`.
  eng::Vec2 GetPos(int row, int col) const;

  int handles() const override { return kDrag; }
  void OnBeginDrag(eng::ui::PointerEventData& e) override;
  void OnDrag(eng::ui::PointerEventData& e) override;
  void OnEndDrag(eng::ui::PointerEventData& e) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ShowContent();
  void PlacePanel(const GuideContent& page);
  void NextGuide();
  // The attempt ended under the tutorial (a guided move won or lost it): nothing is left to show.
  void OnAttemptOver(EventParam);
  EventSubscriptions bus_;
  void PlayTarget(eng::Vec3 world);
  eng::Object* TakeFrame();
  eng::Vec2 ScreenOf(int row, int col) const;
  eng::Vec3 WorldOf(eng::Vec2 screen) const;
  bool dragging_ = false;
  int dragFromCol_ = 0;  // where the hanging tile was when the drag began
  eng::Object* highLightWrap_ = nullptr;
  std::optional<float> panelBottom_;  // the layout's place for the text, at the bottom
  // At the top the text sits under the top bar and the hanging tile.
  static constexpr float kPanelFromTop = 420;
  int framesMade_ = 0;
  float pointerDelay_ = 0;  // until the hand shows; 0 when none is due
  enum MoveState { kNone, kDropped, kBoostFired };
  MoveState moveOver_ = kNone;
  float boostWait_ = 0;
};

}  // namespace tf
