#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/render/image.h"

namespace eng {

// One corner of a triangle, in output pixels (origin top-left, y down), uv in 0..1.
struct Vertex {
  float x = 0, y = 0;
  Color color;
  float u = 0, v = 0;
};

struct ClipRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Draw layers: world cameras draw first, interface canvases above them, the debug overlay last.
namespace layers {
constexpr int kWorldBase = 0;        // + camera depth
constexpr int kInterfaceBase = 1000; // + canvas sorting order
constexpr int kOverlay = 1 << 20;
}  // namespace layers

// The backend a frame is drawn with. Everything drawn is textured triangles submitted during
// the render phase; at the end of the frame they are drawn by layer (stable within a layer)
// and shown. A null texture draws solid colour.
class Renderer : public EngineService {
 public:
  virtual int width() const = 0;   // output size in pixels
  virtual int height() const = 0;
  virtual void DrawTriangles(int layer, const Texture* texture, const Vertex* vertices, int vertexCount,
                             const int* indices, int indexCount, const ClipRect* clip = nullptr) = 0;
  // Draws the last frame's picture into a PNG; works headless too. False (logged) on failure.
  virtual bool SaveScreenshot(const std::string& path) = 0;
  // False when nothing drawn can ever be seen (a simulation run headless without screenshots):
  // renderers and canvases may then skip building their triangles.
  virtual bool wantsDrawing() const { return true; }
  virtual Color clearColor() const { return clearColor_; }
  virtual void SetClearColor(Color c) { clearColor_ = c; }

 protected:
  Color clearColor_ = Color::Black();
};

}  // namespace eng
