#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "engine/render/sdl_renderer.h"
#include "engine/window/window.h"

#include <vector>

struct SDL_Window;
struct _SDL_GameController;
union SDL_Event;

namespace eng {

// A desktop window with SDL2: draws the frame letterboxed at the engine's output size,
// and turns SDL's events into the engine's input and application notices.
class SdlWindow : public Renderer, public Window {
 public:
  // Logical (output) size; the window opens at that size in screen points.
  SdlWindow(int width, int height, const std::string& title = "Tilefall");
  ~SdlWindow() override;
  bool ok() const { return renderer_ != nullptr; }

  // Renderer
  int width() const override { return width_; }
  int height() const override { return height_; }
  void DrawTriangles(int layer, const Texture* texture, const Vertex* vertices, int vertexCount,
                     const int* indices, int indexCount, const ClipRect* clip = nullptr) override;
  bool SaveScreenshot(const std::string& path) override;
  void OnEndOfFrame() override;

  // Window
  void StartTextInput(int x, int y, int w, int h) override;
  void StopTextInput() override;
  bool textInputActive() const override;
  void SetFullscreen(bool on) override;
  bool fullscreen() const override;
  int pixelWidth() const override;
  int pixelHeight() const override;

  // The end of a frame in two steps, so a check can read the window's real pixels between them.
  void DrawFrame();
  void Present();
  // The whole window's drawn pixels (bars included), before Present.
  Image ReadWindowPixels() const;
  // Reads every pending SDL event (done at the end of each frame, after presenting).
  void PumpEvents();
  // One event, as the pump handles it (tests push synthetic ones).
  void HandleEvent(const SDL_Event& e);
  SDL_Window* sdlWindow() const { return window_; }
  SDL_Renderer* sdlRenderer() const { return renderer_; }
  // Every SDL event as it arrives, before the window handles it (for a library's own
  // event handling, such as an immediate-mode overlay's SDL backend).
  Event<const SDL_Event&> sdlEvent;
  const DrawList& lastFrame() const { return last_; }
  // The key a gamepad button stands for (0 for none): the D-pad moves, A confirms, B and
  // Start go back, X, Y and the shoulders are 1 to 4.
  static int KeyForControllerButton(int button);
  // Frames actually drawn and shown; a frame that would look just like the last is skipped.
  int64_t presentedFrames() const { return presented_; }
  // The cost of the last frame drawn (its window-wide clear included).
  const DrawStats& lastStats() const { return stats_; }
  // Draws a given list as a frame (to be presented), leaving this frame's submissions be.
  void RenderList(const DrawList& list);
  SdlCanvas* canvas() const { return canvas_.get(); }

 private:
  void SetPaused(bool p);
  void WatchForLoss();
  // False on an X display that no window manager runs on.
  bool HasWindowManager() const;
  bool manualFullscreen_ = false;
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
  // Fits the letterbox to the drawable size when it changed (or always, when forced).
  void FollowOutputSize(bool force);
  int width_, height_;
  int outputW_ = 0, outputH_ = 0;
  std::vector<_SDL_GameController*> controllers_;
  bool ownsControllers_ = false, watchingX_ = false, lossHandled_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlCanvas> canvas_;
  DrawList current_, last_;
  bool paused_ = false, minimized_ = false, focusLost_ = false;
  bool fingerMode_ = false;
  int fingers_ = 0;
  int64_t presented_ = 0;
  uint64_t trimmedAt_ = 0;  // the canvas's upload changes when freed memory was last given back
  // Empty frames before the first picture, the first few of which the frame clock does not wait for.
  int emptyStartFrames_ = 0;
  static constexpr int kUnpacedEmptyFrames = 4;
  bool dirty_ = true;  // the window needs drawing whatever was submitted
  Color lastClear_;
  bool ownsVideo_ = false;
  DrawStats stats_;
  std::FILE* frameLog_ = nullptr;
};

}  // namespace eng
