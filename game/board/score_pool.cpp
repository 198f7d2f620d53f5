/*
 * Floats a "+n" label up from a world point and recycles it afterwards. AddScore takes a hidden
 * popup from the pool or makes one, places it through the camera, fits its text to a cell and
 * starts its sequence. The callback at the end of that sequence moves the popup from `showing_`
 * back to `pool`, which is what makes it available again.
 */
#include "game/board/score_pool.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tf {

using eng::Object;
using eng::Vec3;

ScorePool* ScorePool::Find() { return Object::FindObjectOfType<ScorePool>(); }

Object* ScorePool::DefaultPopup(Object* parent) {
  Object* o = Object::Create("ScorePopup", parent);
  auto* rt = eng::ui::RectOf(o);
  rt->sizeDelta = {300, 100};
  auto* t = o->AddComponent<eng::ui::Text>();
  t->fontSize = 64;
  t->bold = true;
  t->alignment = eng::ui::TextAnchor::MiddleCenter;
  t->horizontalOverflow = eng::ui::HorizontalWrapMode::Overflow;
  t->SetColor(eng::Color::FromRGBA8(255, 236, 120));
  return o;
}

Object* ScorePool::AddScore(int score, Vec3 worldPos) {
  Object* area = object()->parent() ? object()->parent() : object();
  Object* popup = nullptr;
  // Popups can be destroyed from outside while they wait, so dead handles go before the front one
  // is used.
  std::erase_if(pool, [](const eng::Handle<Object>& h) { return !h; });
  if (!pool.empty()) {
    popup = pool.front().get();
    pool.erase(pool.begin());
    popup->SetActive(true);
  } else {
    popup = popupTemplate ? popupTemplate(area) : DefaultPopup(area);
    if (!popup) return nullptr;
  }
  popup->SetParent(area, false);
  popup->localScale = Vec3::One();

  // World point to the area's local space through the screen, as the area covers the screen.
  eng::Vec2 areaSize{1080, 1920};
  if (auto* rt = area->GetComponent<eng::ui::RectTransform>())
    if (rt->size().x > 0 && rt->size().y > 0) areaSize = rt->size();
  float sw = (float)std::max(eng::Camera::ScreenWidth(), 1), sh = (float)std::max(eng::Camera::ScreenHeight(), 1);
  Vec3 screen{sw / 2, sh / 2, 0};
  if (eng::Camera* cam = eng::Camera::main()) screen = cam->WorldToScreenPoint(worldPos);
  float up = sh - screen.y;  // screen y runs down, the area's up
  // On a 1080 by 1920 screen with an area of the same size, the screen point (270, 480) becomes
  // (-270, 480), measured from the area's middle.
  eng::Vec2 local{screen.x / sw * areaSize.x - areaSize.x / 2, up / sh * areaSize.y - areaSize.y / 2};
  auto* rt = eng::ui::RectOf(popup);
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  rt->anchoredPosition = local;
  popup->localPosition = {local.x, local.y, 0};

  auto* text = popup->GetComponent<eng::ui::Text>();
  eng::Color colour = text ? text->color() : eng::Color::White();
  if (text) {
    text->SetText("+" + std::to_string(score));
    // One popup per cleared cell: it must not be wider than its cell, or neighbours run into
    // each other ("+20+20+20"). The label shrinks to fit the cell's width on this screen.
    if (baseFontSize_ == 0) baseFontSize_ = text->fontSize;
    // A recycled label still has the size its last text was shrunk to, so measuring starts again
    // from the base size.
    text->fontSize = baseFontSize_;
    float cell = CellWidthInArea(areaSize.x, sw);
    float wide = text->preferredWidth();
    // With base size 64, a cell 100 wide and text 120 wide, the size becomes 64 * 90 / 120 = 48.
    // Below 12 it shrinks no further, even if the text then overruns its cell.
    if (cell > 0 && wide > cell * kCellFill)
      text->fontSize = std::max(12, (int)std::floor(baseFontSize_ * cell * kCellFill / wide));
  }
  popup->localScale = {0.1f, 0.1f, 0};

  // The sequence may outlive the pool or the popup, so the callback holds both by handle.
  eng::Handle<ScorePool> self(this);
  eng::Handle<Object> handle(popup);
  auto s = eng::NewTweenSequence(popup);
  s.Append(eng::DoScale(popup, 1.f, 0.5f).SetEase(eng::Ease::OutBack));
  s.Append(eng::DoLocalMoveY(popup, local.y + 150, 2.f).SetEase(eng::Ease::InOutExpo));
  if (text) s.Append(eng::DoFade(text, 0.f, 1.f));
  s.AppendCallback([self, handle, text, colour] {
    // The text pointer is a raw one, usable only while the popup exists.
    if (!handle) return;
    // The fade left the label transparent; without this a reused popup would be invisible.
    if (text) text->SetColor(colour);
    // With the pool gone nothing would reuse the popup.
    if (!self) {
      Object::Destroy(handle.get());
      return;
    }
    handle->SetParent(self->object(), false);
    handle->SetActive(false);
    std::erase(self->showing_, handle);
    self->pool.push_back(handle);
  });
  showing_.emplace_back(popup);
  return popup;
}

// Projects both edges of a cell at the world origin and scales the distance to the area: 100
// pixels on a 1080 wide screen make 200 units in an area 2160 wide. A result of 0 makes AddScore
// skip the shrinking.
float ScorePool::CellWidthInArea(float areaWidth, float screenWidth) const {
  eng::Camera* cam = eng::Camera::main();
  if (!cam || screenWidth <= 0) return 0;
  float a = cam->WorldToScreenPoint({0, 0, 0}).x;
  float b = cam->WorldToScreenPoint({cellWidth, 0, 0}).x;
  return std::fabs(b - a) / screenWidth * areaWidth;
}

std::vector<eng::ui::Text*> ScorePool::Showing() const {
  std::vector<eng::ui::Text*> out;
  for (auto& h : showing_)
    if (h && h->activeSelf())
      if (auto* t = h->GetComponent<eng::ui::Text>()) out.push_back(t);
  return out;
}

}  // namespace tf
