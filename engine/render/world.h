#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"

namespace eng {

// How one camera maps the world to the screen while it draws.
struct RenderView {
  const Camera* camera = nullptr;
  Renderer* renderer = nullptr;
  int layer = 0;           // draw layer of this camera
  float ppu = 1;           // screen pixels per world unit
  float cx = 0, cy = 0;    // screen point of the camera's position
  float camX = 0, camY = 0;
  ClipRect rect;           // the camera's pixels; drawing is clipped to it when it is not full screen
  bool clipped = false;

  Vec2 Project(float wx, float wy) const { return {cx + (wx - camX) * ppu, cy - (wy - camY) * ppu}; }
  Vec2 Project(Vec3 w) const { return Project(w.x, w.y); }
  // False when a screen-space box lies wholly outside the camera's rectangle.
  bool Visible(float minX, float minY, float maxX, float maxY) const {
    return maxX >= rect.x && maxY >= rect.y && minX <= rect.x + rect.w && minY <= rect.y + rect.h;
  }
  void Draw(const Texture* t, const Vertex* v, int nv, const int* idx, int ni) const {
    renderer->DrawTriangles(layer, t, v, nv, idx, ni, clipped ? &rect : nullptr);
  }
};

// Base of everything a camera draws in the world: sprites, lines, trails, particles.
// Drawn per camera by sortingLayer, then sortingOrder, then creation order.
class WorldRenderer : public Component {
 public:
  WorldRenderer();
  ~WorldRenderer() override;
  int sortingLayer = 0;
  int sortingOrder = 0;
  int renderLayer = 0;  // 0..31, matched against a camera's culling mask

  // Draws itself through the view; called once per camera that sees its layer.
  virtual void Render(const RenderView& view) = 0;
  uint64_t creationOrder() const { return order_; }

 private:
  uint64_t order_;
};

// Each frame's render phase: every enabled camera, by depth, draws the world renderers it
// sees, sorted, at draw layer kWorldBase + depth.
class WorldRenderService : public EngineService {
 public:
  void OnRender() override;
  // Renders now (OnRender does this); exposed for benchmarks and tests.
  void RenderAll();
  static void RenderCamera(const Camera& cam, Renderer& renderer);
  // Bookkeeping for the components.
  static void Register(WorldRenderer* r);
  static void Unregister(WorldRenderer* r);
  static void Register(Camera* c);
  static void Unregister(Camera* c);
  static const std::vector<Camera*>& cameras();
  static const std::vector<WorldRenderer*>& renderers();
};

}  // namespace eng
