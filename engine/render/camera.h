#pragma once
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace eng {

enum class CameraClear { SolidColor, Nothing };

// An orthographic camera looking down the z axis at the world from its object's position.
//
// Points: "screen" points are output pixels with the origin at the top-left and y down, as the
// input reports the pointer; "viewport" points are 0..1 across the camera's own rectangle with
// the origin at its bottom-left and y up. In both, z is the distance in front of the camera.
class Camera : public Component {
 public:
  float orthographicSize = 5.f;  // half the view's height in world units
  int depth = 0;                 // lower depths draw first
  Color backgroundColor = Color::FromRGBA8(49, 77, 121);
  CameraClear clearFlags = CameraClear::SolidColor;
  // Which world renderers it draws: bit n draws renderers with renderLayer n.
  uint32_t cullingMask = 0xFFFFFFFFu;
  // The camera's rectangle on the screen, 0..1 from the bottom-left.
  float viewportX = 0, viewportY = 0, viewportW = 1, viewportH = 1;
  // Marks the main camera (besides an object named "Main Camera" or "MainCamera").
  bool isMain = false;

  // The main camera: the first enabled one marked or named main, else the first enabled one
  // (lowest depth). Null when there is none.
  static Camera* main();
  // Enabled cameras in drawing order (depth, then creation).
  static std::vector<Camera*> allCameras();

  // Output size the conversions use: the renderer's, else the engine's window size.
  static int ScreenWidth();
  static int ScreenHeight();
  // The camera's rectangle in screen pixels (x, y of its top-left corner).
  float pixelX() const;
  float pixelY() const;
  float pixelWidth() const;
  float pixelHeight() const;
  float aspect() const;
  // Screen pixels per world unit.
  float pixelsPerUnit() const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // The world rectangle the camera sees (centre and half extents).
  Vec2 halfExtents() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class WorldRenderService;
  uint64_t order_ = 0;
};

}  // namespace eng
