#pragma once
#include <vector>

#include "engine/render/graphics.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

class Graphic;

// The output's size and the part of it that is safe from notches and rounded corners.
// A desktop window is safe everywhere; tests (and a phone port) set the area.
struct Screen {
  static int width();
  static int height();
  // Pixels, origin at the lower-left corner (y up), like the interface.
  static Rect safeArea();
  static void SetSafeArea(Rect pixels);
  static void ClearSafeArea();
};

// The root of a screen-space interface. Its rectangle is the whole output, measured in
// canvas units that scale from a reference resolution: the scale blends the width ratio and
// the height ratio logarithmically by matchWidthOrHeight (0 = width, 1 = height). The default
// 0.5 treats both equally, so a 540 × 960 window shows the 1080 × 1920 layout at half size and
// a wider or taller window keeps the controls a sensible size.
// Canvases draw above the world, lower sortingOrder first; a canvas nested in another draws
// with its parent unless overrideSorting is set.
class Canvas : public Component {
 public:
  TILEFALL_UI_KIND(kKindCanvas)
  static void Describe(ClassBuilder<Canvas>& b);
  int sortingOrder = 0;
  bool overrideSorting = false;
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0.5f;

  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Canvas units to output pixels (from the last layout).
  float scaleFactor() const { return rootCanvas()->scale_; }
  // The canvas's size in canvas units.
  Vec2 canvasSize() const;
  // Draw layer of this canvas's content.
  int layer() const;

  // Recomputes every rectangle under this (root) canvas.
  void UpdateLayout();
  // Recomputes every canvas of the loaded scenes now.
  static void ForceUpdateCanvases();
  // Loaded, active root canvases, bottom first (sorting order, then scene order).
  static std::vector<Canvas*> RootCanvases();

  // Canvas units (origin lower-left) to output pixels (origin top-left, y down) and back.
  Vec2 CanvasToScreen(Vec2 c) const;
  Vec2 ScreenToCanvas(Vec2 s) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float scale_ = 1;
  // Enabled canvases, so the per-frame passes need not search every object.
  static std::vector<Canvas*>& Enabled();
};

// Fades and disables a whole branch of the interface.
class CanvasGroup : public Component {
 public:
  TILEFALL_UI_KIND(kKindCanvasGroup)
  static void Describe(ClassBuilder<CanvasGroup>& b);
  // Multiplies the alpha of everything under it (fade tweens work on it).
  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = a < 0 ? 0 : a > 1 ? 1 : a; }
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

 private:
  float alpha_ = 1;
};

// Clips everything under it to its rectangle (scroll view viewports use it).
class RectMask2D : public Component {
 public:
  TILEFALL_UI_KIND(kKindRectMask)
};

// Keeps its rectangle on the screen's safe area.
class SafeArea : public Component {
 protected:
  void LateUpdate() override { Apply(); }
  void Start() override { Apply(); }

 public:
  void Apply();
};

// One graphic as it is drawn this frame, in draw order (the last is on top).
struct UiDrawItem {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  int layer = 0;
  float alpha = 1;           // product of canvas groups
  bool blocksRaycasts = true;
  bool interactable = true;
  bool clipped = false;
  Rect clip;                 // output pixels, origin top-left
};

// Lays out every canvas and lists what they draw, bottom first.
std::vector<UiDrawItem> CollectInterface();

}  // namespace eng::ui
