/*
 * Builds small interface scenes for tests: a canvas at the root, rectangles and buttons parented
 * under it, and harness options that fix the window size.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/widgets.h"
#include "support/harness.h"

namespace uitest {

using namespace eng;
using namespace eng::ui;

inline Canvas* MakeCanvas(int sortingOrder = 0, const char* name = "Canvas") {
  auto* o = Object::Create(name);
  auto* c = o->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  return c;
}

// A rectangle under `parent`, centred on its anchor unless changed.
inline RectTransform* MakeRect(Object* parent, const char* name, Vec2 size, Vec2 pos = {}, Vec2 anchor = {0.5f, 0.5f}) {
  auto* o = Object::Create(name, parent);
  auto* rt = RectOf(o);
  // With both anchors on one point, sizeDelta is the full size; a test that wants stretching moves
  // an anchor afterwards.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->sizeDelta = size;
  rt->anchoredPosition = pos;
  return rt;
}

inline Button* MakeButton(Object* parent, const char* name, Vec2 size, Vec2 pos = {}) {
  auto* rt = MakeRect(parent, name, size, pos);
  // The image is the raycast target that lets presses land on the button.
  rt->gameObject()->AddComponent<ui::Image>();
  return rt->gameObject()->AddComponent<Button>();
}

// Non-fatal checks, so one failure still reports the other sides.
inline void ExpectRect(const Rect& r, float x, float y, float w, float h, float tol = 0.01f) {
  EXPECT_NEAR(r.x, x, tol);
  EXPECT_NEAR(r.y, y, tol);
  EXPECT_NEAR(r.width, w, tol);
  EXPECT_NEAR(r.height, h, tol);
}

// Sizes are pixels: at 540 x 960 a 600-unit-wide field covers 300.
inline tf::test::HarnessOptions WindowOf(int w, int h) {
  tf::test::HarnessOptions o;
  o.windowWidth = w;
  o.windowHeight = h;
  return o;
}

}  // namespace uitest
