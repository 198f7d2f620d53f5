#pragma once
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/image.h"

struct ImGuiContext;
struct ImDrawData;

namespace eng {

// Dear ImGui on top of everything, for developer tools such as the debug console. Code adds
// its windows each frame from onGui. Input comes from the engine's input (pointer, keys) and
// the window's text hook; the picture goes through the engine's renderer in the overlay layer,
// so it is letterboxed with the game and appears in window screenshots. Headless, the frame
// still runs (tools' logic works in tests) and nothing is drawn. Hidden, or with no onGui
// handler, no frame is built at all, and until the first one is, no font is made.
class ImGuiLayer : public EngineService {
 public:
  ImGuiLayer();
  ~ImGuiLayer() override;

  Event<> onGui;
  bool visible = true;
  // Draw even without a window (tests that look at the picture).
  bool drawHeadless = false;

  // Whether the overlay wants the pointer or keyboard (as of the last frame).
  bool wantsPointer() const;
  bool wantsKeyboard() const;
  ImGuiContext* context() const { return ctx_; }
  // Triangles submitted last frame.
  int lastTriangleCount() const { return triangles_; }
  // The font's texture, made with the first frame built (null before).
  const Texture* fontTexture() const { return font_.get(); }

  void OnBeginFrame() override;
  void OnRender() override;

 private:
  void BuildFont();
  void Submit(ImDrawData* d);
  Lifetime life_;  // ties the window's text hook to this layer
  ImGuiContext* ctx_ = nullptr;
  TexturePtr font_;
  bool frameOpen_ = false, releasePending_ = false, startedTextInput_ = false;
  bool idle_ = true;  // no frame built this frame (hidden or nothing to show)
  int textId_ = 0;
  int triangles_ = 0;
};

}  // namespace eng
