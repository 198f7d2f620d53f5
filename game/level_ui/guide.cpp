/*
 * Runs the tutorial as a list of pages. SetContent stores the pages, and ShowContent lays out one
 * page's text, frames and target from board cells converted to the page's own units. A tap or a
 * drag ends in GuideButtonClick, which has the board play the move; the board's callback only
 * leaves a flag, and Update reads it and turns the page. Pages without a target cell are passed
 * through GuideBGClick instead. Enabling the component pauses the game and disabling it resumes.
 */
#include "game/level_ui/guide.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/layout/properties.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/board/board.h"
#include "game/board/board_events.h"
#include "game/toolkit/localization/localization_manager.h"

namespace tf {

using eng::Object;

// The frames get a layer of their own inside the page. A child already in the layout is used
// first, and a stretched one is made only when there is none.
void Guide::Awake() {
  if (wrap) highLightWrap_ = wrap->Find("highLightWrap");
  if (!highLightWrap_ && wrap) {
    highLightWrap_ = Object::Create("highLightWrap", wrap);
    eng::ui::RectOf(highLightWrap_)->Stretch();
  }
  // The target and the hand beckon for as long as they are shown.
  if (pointerButton)
    eng::DoScale(pointerButton->gameObject(), {1.12f, 1.12f, 1}, 0.5f).SetLoops(-1, eng::LoopType::Yoyo);
  // The hand shrinks while the target grows, both over half a second, so together they look like a
  // press.
  if (pointer) eng::DoScale(pointer, {0.88f, 0.88f, 1}, 0.5f).SetLoops(-1, eng::LoopType::Yoyo);
}

void Guide::OnEnable() {
  bus_.Subscribe(this, {{events::kLevelClear, &Guide::OnAttemptOver}, {events::kLevelFailed, &Guide::OnAttemptOver}});
  EventManager::Emit(events::kPauseGame);
}

void Guide::OnDisable() {
  bus_.Unsubscribe();
  EventManager::Emit(events::kResumeGame);
}

void Guide::OnAttemptOver(EventParam) { Object::Destroy(gameObject()); }

// Rewinds to the first page and clears the click lock. An empty list has nothing to show, so the
// tutorial removes itself at once.
void Guide::SetContent(std::vector<GuideContent> pages) {
  contents = std::move(pages);
  index = 0;
  guideClick = false;
  if (contents.empty()) {
    Object::Destroy(gameObject());
    return;
  }
  ShowContent();
}

// Without a board the answer is (0, 0), and without a camera the world x and y stand in for the
// screen point.
eng::Vec2 Guide::ScreenOf(int row, int col) const {
  if (!board) return {};
  eng::Vec3 world = board->GetPositionOfBoard(row, col);
  eng::Camera* cam = MainCamera ? MainCamera : eng::Camera::main();
  if (!cam) return {world.x, world.y};
  eng::Vec3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y};
}

// The reverse of ScreenOf. Depth is flattened to 0, because only x and y matter for finding a
// column or steering the tile.
eng::Vec3 Guide::WorldOf(eng::Vec2 screen) const {
  eng::Camera* cam = MainCamera ? MainCamera : eng::Camera::main();
  if (!cam) return {screen.x, screen.y, 0};
  eng::Vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {w.x, w.y, 0};
}

// Goes from cell to world to screen to the page's local units. The last step needs the page's
// rectangle, so a page that has not been laid out yet is laid out first.
eng::Vec2 Guide::GetPos(int row, int col) const {
  auto* rt = wrap ? wrap->GetComponent<eng::ui::RectTransform>() : nullptr;
  if (!rt) return ScreenOf(row, col);
  if (!rt->laidOut()) eng::ui::Canvas::ForceUpdateCanvases();
  return rt->ScreenToLocal(ScreenOf(row, col));
}

// Takes hidden frames from the back of the pool, dropping handles whose object is gone, and
// instantiates a new one only when the pool runs dry. Returns null when the template cannot be
// made.
Object* Guide::TakeFrame() {
  while (!highlightPool.empty()) {
    eng::Handle<Object> h = highlightPool.back();
    highlightPool.pop_back();
    if (h) {
      h->SetActive(true);
      return h.get();
    }
  }
  eng::Resources* res = eng::TryRes();
  Object* o = res ? res->Instantiate(highlightTemplate, highLightWrap_) : nullptr;
  if (!o) {
    eng::Log::Error("Guide: no highlight template at \"" + highlightTemplate + "\"");
    return nullptr;
  }
  ++framesMade_;
  return o;
}

void Guide::ShowContent() {
  if (index < 0 || index >= (int)contents.size()) return;
  const GuideContent& page = contents[index];
  if (description) description->SetText(LocalizationManager::GetTextByTag(page.description));
  // A cell's size on the page, from its neighbours (the board is a regular grid).
  eng::Vec2 origin = GetPos(0, 0);
  // Absolute differences work whichever way rows and columns run. With columns 0 and 1 at x 100
  // and 180 the cell is 80 wide, so its frame becomes 86.4.
  eng::Vec2 cell{std::fabs(GetPos(0, 1).x - origin.x), std::fabs(GetPos(1, 0).y - origin.y)};
  for (const eng::Vec2& at : page.highlightPos) {
    Object* f = TakeFrame();
    // A missing template would fail for the other cells too, so one logged error is enough for the
    // page.
    if (!f) break;
    f->SetParent(highLightWrap_, false);
    f->localScale = {1, 1, 1};
    if (auto* rt = f->GetComponent<eng::ui::RectTransform>()) {
      // The vector holds a cell, x as the row and y as the column, stored as floats; rounding
      // gives whole indices back.
      rt->anchoredPosition = GetPos((int)std::lround(at.x), (int)std::lround(at.y));
      // Without a board all cells land on one point and the cell measures 0; the frame then keeps
      // its template size.
      if (cell.x > 1 && cell.y > 1) rt->sizeDelta = {cell.x * 1.08f, cell.y * 1.08f};
    }
    highlights.emplace_back(f);
  }
  if (Object* hint = wrap ? wrap->Find("Panel/Hint") : nullptr) hint->SetActive(page.rowPointer == -1 || page.colPointer == -1);
  PlacePanel(page);
  if (page.rowPointer == -1 || page.colPointer == -1) {
    if (pointerButton) pointerButton->gameObject()->SetActive(false);
    if (pointer) pointer->SetActive(false);
    // This flag decides which input counts: GuideBGClick works only while it is set,
    // GuideButtonClick only while it is clear.
    clickToSkip = true;
    return;
  }
  clickToSkip = false;
  pointerDelay_ = 0;
  if (pointerButton) pointerButton->gameObject()->SetActive(false);
  if (pointer) pointer->SetActive(false);
  guidePos = ScreenOf(page.rowPointer, page.colPointer);
  eng::Vec2 at = GetPos(page.rowPointer, page.colPointer);
  if (pointerButton)
    if (auto* rt = pointerButton->gameObject()->GetComponent<eng::ui::RectTransform>()) {
      rt->anchoredPosition = at;
      if (cell.x > 1 && cell.y > 1) rt->sizeDelta = {cell.x * 1.2f, cell.y * 1.2f};
    }
  // The hand's fingertip (its pivot) rests on the target's lower right.
  if (pointer)
    if (auto* rt = pointer->GetComponent<eng::ui::RectTransform>()) rt->anchoredPosition = {at.x + cell.x * 0.3f, at.y - cell.y * 0.3f};
  // Arms the countdown in Update, which shows the target and the hand one second from now.
  pointerDelay_ = kPointerDelayMs / 1000.f;
}

void Guide::PlacePanel(const GuideContent& page) {
  Object* panel = wrap ? wrap->Find("Panel") : nullptr;
  auto* rt = panel ? panel->GetComponent<eng::ui::RectTransform>() : nullptr;
  if (!rt) return;
  // The text goes to the half of the screen away from the cells it talks about.
  float lowest = 1e9f;
  if (page.rowPointer != -1 && page.colPointer != -1) lowest = GetPos(page.rowPointer, page.colPointer).y;
  for (const eng::Vec2& at : page.highlightPos) lowest = std::min(lowest, GetPos((int)std::lround(at.x), (int)std::lround(at.y)).y);
  // Remembered once, before the first write below, since a page placed at the top overwrites the
  // value that later bottom pages need.
  if (!panelBottom_) panelBottom_ = rt->anchoredPosition.y;
  // A page about nothing in particular keeps clear of the pile, which grows from the bottom.
  const bool top = lowest < 0 || lowest == 1e9f;
  // Anchors and pivot move to the same edge, so the offset below is measured from that edge to the
  // panel's own.
  rt->SetAnchors({0.5f, top ? 1.f : 0.f}, {0.5f, top ? 1.f : 0.f});
  rt->pivot = {0.5f, top ? 1.f : 0.f};
  rt->anchoredPosition.y = top ? -kPanelFromTop : *panelBottom_;
}

void Guide::Update() {
  // Plain countdowns rather than sequences: a page turns from inside the board's callback and
  // from here, never from a sequence that is ending.
  const float dt = eng::GameTime().deltaTime;
  // Fires once, on the frame the countdown crosses zero. A drag can play the move before that, and
  // guideClick then keeps the hand hidden.
  if (pointerDelay_ > 0 && (pointerDelay_ -= dt) <= 0 && !guideClick) {
    if (pointerButton) pointerButton->gameObject()->SetActive(true);
    if (pointer) pointer->SetActive(true);
  }
  // The flag is cleared before the page turns, so one move advances one page. A drop turns it on
  // the next update, a fired boost after its wait.
  if (moveOver_ == kDropped) {
    moveOver_ = kNone;
    NextGuide();
  } else if (moveOver_ == kBoostFired && (boostWait_ -= dt) <= 0) {
    moveOver_ = kNone;
    NextGuide();
  }
}

// Reached from the target button and from a drag that ends over the right column. The lock is set
// first, so a second press cannot play the move twice; it holds until the next page.
void Guide::GuideButtonClick() {
  if (guideClick || clickToSkip) return;
  guideClick = true;
  if (wrap) wrap->SetActive(false);
  const GuideContent& page = contents[index];
  eng::Vec3 world = board ? board->GetPositionOfBoard(page.rowPointer, page.colPointer) : eng::Vec3{};
  PlayTarget(world);
}

void Guide::PlayTarget(eng::Vec3 world) {
  if (!board) {
    NextGuide();
    return;
  }
  // The board plays the move as its own work, so it ends cleanly even if the tutorial goes.
  eng::Handle<Guide> self(this);
  // The callback may come after the tutorial is destroyed, so it holds a handle and checks it.
  board->GuideTap(world, [self](bool boost) {
    if (!self) return;
    self->boostWait_ = kBoostWaitMs / 1000.f;
    self->moveOver_ = boost ? kBoostFired : kDropped;
  });
}

void Guide::OnBeginDrag(eng::ui::PointerEventData& e) {
  if (guideClick || !board || index < 0 || index >= (int)contents.size()) return;
  // Set on tap-anywhere pages too, so that OnEndDrag can count the swipe as a tap.
  dragging_ = true;
  if (clickToSkip) return;
  dragFromCol_ = board->activeMahjong ? board->activeMahjong->col : 0;
  board->GuideSteer(WorldOf(e.position));
}

void Guide::OnDrag(eng::ui::PointerEventData& e) {
  if (dragging_ && !guideClick && !clickToSkip && board) board->GuideSteer(WorldOf(e.position));
}

void Guide::OnEndDrag(eng::ui::PointerEventData& e) {
  if (!dragging_) return;
  dragging_ = false;
  // A page that asks for a tap anywhere takes a swipe as well.
  if (clickToSkip) return GuideBGClick();
  if (guideClick || !board) return;
  // Only the column is compared. With column 3 asked for, letting go over column 3 at any height
  // plays the move.
  if (board->ColumnUnder(WorldOf(e.position)) == contents[index].colPointer) {
    GuideButtonClick();
    return;
  }
  // Not the column the page asks for: the tile goes back, and the hand keeps pointing.
  board->GuideSteer(board->GetPositionOfBoard(board->rows() - 1, dragFromCol_));
}

bool Guide::targetShown() const {
  return !clickToSkip && !guideClick && pointerButton && pointerButton->gameObject()->activeInHierarchy();
}

void Guide::GuideBGClick() {
  if (!clickToSkip) return;
  if (wrap) wrap->SetActive(false);
  NextGuide();
}

// Frames go back to the pool before the next page asks for them: after a page with 3 frames, one
// with 5 reuses those and makes 2 more. After the last page the tutorial destroys itself.
void Guide::NextGuide() {
  for (auto& h : highlights)
    if (h) {
      h->SetActive(false);
      highlightPool.push_back(h);
    }
  highlights.clear();
  if (index + 1 >= (int)contents.size()) {
    Object::Destroy(gameObject());
    return;
  }
  EventManager::Emit(events::kPauseGame);
  ++index;
  if (wrap) wrap->SetActive(true);
  guideClick = false;
  ShowContent();
}

// The board and the cameras are not registered here, so they have to be set from code.
void Guide::Describe(eng::ClassBuilder<Guide>& b) {
  b.Field("pointerButton", &Guide::pointerButton)
      .Field("pointer", &Guide::pointer)
      .Field("wrap", &Guide::wrap)
      .Field("description", &Guide::description)
      .Field("highlightTemplate", &Guide::highlightTemplate)
      .Handler("GuideButtonClick", &Guide::GuideButtonClick)
      .Handler("GuideBGClick", &Guide::GuideBGClick);
}

}  // namespace tf
