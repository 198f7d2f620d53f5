/*
 * Builds a JSON snapshot of the running game by looking up live objects afresh on each call and
 * reading them, keeping no state of its own between calls. GameStateJson fills in the general
 * fields first, then the dialog and home screen through helpers, and last the board, which needs
 * both a Board and a Score in the scene. Parts that are absent come out as null, so a reader can
 * tell "not there" from a value. Points go through the board's camera, while button centres come
 * from their interface rectangles.
 */
#include "game/scenes/game_state.h"

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "game/board/board.h"
#include "game/board/level_manager.h"
#include "game/board/mahjong.h"
#include "game/board/score.h"
#include "game/level_ui/guide.h"
#include "game/level_ui/level_dialog.h"
#include "game/level_ui/setting_menu.h"
#include "game/level_ui/ui_manager.h"
#include "game/home/home.h"
#include "game/map/map.h"
#include "game/persistence/storage.h"

namespace tf {

namespace {

// Prefers the board's own camera, then the main one; with neither, the world coordinates are
// returned unconverted.
nlohmann::json ScreenPoint(const Board& board, int row, int col) {
  eng::Vec3 w = board.GetPositionOfBoard(row, col);
  eng::Camera* cam = board.MainCamera ? board.MainCamera : eng::Camera::main();
  eng::Vec3 s = cam ? cam->WorldToScreenPoint(w) : w;
  return {{"x", s.x}, {"y", s.y}};
}

// Null for a missing or inactive button, so a driver gets a point only for a button that is
// showing. A rectangle at x 100 with width 80 gives x 140.
nlohmann::json Centre(const eng::ui::Button* button) {
  if (!button || !button->gameObject()->activeInHierarchy()) return nullptr;
  eng::ui::Rect r = eng::ui::RectOf(button->gameObject())->ScreenRect();
  return {{"x", r.x + r.width / 2}, {"y", r.y + r.height / 2}};
}

// The dialog a player must answer first, if any, and where its way on is: the ready dialog's
// play button, the tutorial's target, or the close button of the theme choice a new player meets first.
nlohmann::json TopDialog() {
  // The interface manager's top dialog wins; the theme dialog is looked for only when there is
  // none.
  if (auto* ui = eng::Object::FindObjectOfType<UIManager>())
    if (eng::Object* top = ui->TopDialog()) {
      nlohmann::json d = {{"name", top->name()}, {"button", nullptr}};
      if (auto* ready = top->GetComponent<level::ReadyDialog>()) d["button"] = Centre(ready->PlayButton);
      // The tutorial's way on: its target once the hand shows, or anywhere on a page without one.
      if (auto* guide = top->GetComponent<Guide>()) {
        if (guide->targetShown()) d["button"] = Centre(guide->pointerButton);
        else if (guide->clickToSkip)
          if (eng::Object* bg = top->Find("Background")) d["button"] = Centre(bg->GetComponent<eng::ui::Button>());
      }
      return d;
    }
  auto* theme = eng::Object::FindObjectOfType<ThemeDialog>();
  // An object already marked for destruction can still be found, so it is ruled out here.
  if (theme && theme->gameObject()->activeInHierarchy() && !theme->gameObject()->IsDestroying()) {
    eng::Object* close = theme->gameObject()->Find("Dialog/Close");
    return {{"name", "ThemeDialog"}, {"button", Centre(close ? close->GetComponent<eng::ui::Button>() : nullptr)}};
  }
  return nullptr;
}

// The home screen: the level its play button starts and where that button is.
nlohmann::json HomeScreen() {
  auto* home = eng::Object::FindObjectOfType<home::Home>();
  if (!home || !home->gameObject()->activeInHierarchy()) return nullptr;
  eng::Object* play = home->_homeContentObj ? home->_homeContentObj->Find("Play") : nullptr;
  return {{"nextLevel", NextLevelToPlay()}, {"play", Centre(play ? play->GetComponent<eng::ui::Button>() : nullptr)}};
}

}  // namespace

nlohmann::json GameStateJson() {
  nlohmann::json j;
  eng::Engine* engine = eng::Engine::TryGet();
  // Without an engine "running" is the only key, so readers must check it before the others.
  if (!engine) return {{"running", false}};
  j["running"] = true;
  // An explicit array keeps "scenes" as [] when nothing is loaded; a default json value would be
  // null.
  nlohmann::json scenes = nlohmann::json::array();
  for (eng::Scene* scene : engine->scenes().loaded()) scenes.push_back(scene->name());
  j["scenes"] = std::move(scenes);
  j["frame"] = engine->time().frameCount;
  j["screen"] = {{"width", engine->options().windowWidth}, {"height", engine->options().windowHeight}};
  j["totalScore"] = Storage::Instance().GetInt(kScoreKey, 0);
  // The level being played, or null outside a level.
  auto* lm = eng::Object::FindObjectOfType<LevelManager>();
  // Null also when the choice is not a shipped level, even though "board" may be filled in.
  j["level"] = lm && lm->choice.shipped() ? nlohmann::json(lm->choice.level) : nlohmann::json(nullptr);

  j["dialog"] = TopDialog();
  j["home"] = HomeScreen();

  Board* board = eng::Object::FindObjectOfType<Board>();
  Score* score = eng::Object::FindObjectOfType<Score>();
  if (!board || !score) {
    j["board"] = nullptr;
    return j;
  }
  nlohmann::json b;
  b["rows"] = board->rows();
  b["cols"] = board->cols();
  b["steps"] = score->step;
  b["stepLimit"] = score->stepLimit;
  b["stepsLeft"] = score->stepsLeft();
  b["score"] = score->scoreValue;
  b["inputAllowed"] = board->InputAllowed();
  b["gameOver"] = board->gameOver;
  int top = board->rows() - 1;
  // Any cell's point is cell00 + col * colStep + row * rowStep (row 0 is the bottom).
  nlohmann::json origin = ScreenPoint(*board, 0, 0);
  nlohmann::json right = ScreenPoint(*board, 0, 1), up = ScreenPoint(*board, 1, 0);
  b["cell00"] = origin;
  // With cell00 at x 100 and its right neighbour at x 160, colStep.x is 60, so column 3 of row 0
  // lies at x 280.
  b["colStep"] = {{"x", right["x"].get<float>() - origin["x"].get<float>()},
                  {"y", right["y"].get<float>() - origin["y"].get<float>()}};
  b["rowStep"] = {{"x", up["x"].get<float>() - origin["x"].get<float>()},
                  {"y", up["y"].get<float>() - origin["y"].get<float>()}};
  nlohmann::json columns = nlohmann::json::array();
  for (int c = 0; c < board->cols(); ++c) columns.push_back(ScreenPoint(*board, top, c));
  b["columns"] = std::move(columns);
  // The point is the top cell of the tile's column, not the tile's own position.
  if (const Mahjong* hanging = board->activeMahjong.get()) {
    nlohmann::json h = ScreenPoint(*board, top, hanging->col);
    h["col"] = hanging->col;
    b["hanging"] = std::move(h);
  } else {
    b["hanging"] = nullptr;
  }
  j["board"] = std::move(b);
  return j;
}

}  // namespace tf
