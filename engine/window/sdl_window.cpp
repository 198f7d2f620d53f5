#include "engine/window/sdl_window.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/keys.h"

#if defined(SDL_VIDEO_DRIVER_X11) && defined(TILEFALL_HAVE_X11)
#include <X11/Xlib.h>
#endif

namespace eng {

namespace {

// A window destroyed from outside (a window manager gone wrong, `xdotool windowkill`-style
// tools) leaves every later request on it failing. Xlib's default answer is to print the error
// and exit(1); the game closes normally instead.
std::atomic<bool> windowLost{false};
#if defined(SDL_VIDEO_DRIVER_X11) && defined(TILEFALL_HAVE_X11)
XErrorHandler previousXHandler = nullptr;
std::atomic<unsigned long> ourXWindow{0};
int OnXError(Display* display, XErrorEvent* e) {
  bool ours = e->resourceid == ourXWindow.load() || windowLost.load();
  if ((e->error_code == BadWindow || e->error_code == BadDrawable) && ours) {
    windowLost = true;
    return 0;
  }
  return previousXHandler ? previousXHandler(display, e) : 0;
}
#endif

// Gamepad buttons read as the keys a desktop player would press.
static_assert(keys::Left == SDLK_LEFT && keys::Right == SDLK_RIGHT && keys::Up == SDLK_UP && keys::Down == SDLK_DOWN &&
              keys::Return == SDLK_RETURN && keys::Escape == SDLK_ESCAPE && keys::KeypadEnter == SDLK_KP_ENTER &&
              keys::KeypadNum1 == SDLK_KP_1 && keys::Space == SDLK_SPACE);
int KeyForButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDLK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDLK_RIGHT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDLK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDLK_DOWN;
    case SDL_CONTROLLER_BUTTON_A: return SDLK_RETURN;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START: return SDLK_ESCAPE;
    case SDL_CONTROLLER_BUTTON_X: return SDLK_1;
    case SDL_CONTROLLER_BUTTON_Y: return SDLK_2;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return SDLK_3;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return SDLK_4;
    default: return 0;
  }
}

int64_t UnixMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int SdlWindow::KeyForControllerButton(int button) { return KeyForButton(button); }

SdlWindow::SdlWindow(int width, int height, const std::string& title)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  // TILEFALL_FRAME_LOG names a file that gets a line for every frame shown (scripts/perf_figures.sh
  // reads it); wall-clock microseconds, so a script can set them against the process start.
  if (const char* path = std::getenv("TILEFALL_FRAME_LOG"); path && *path) {
    frameLog_ = std::fopen(path, "w");
    if (!frameLog_) Log::Warning(std::string("frame log '") + path + "' could not be opened");
  }
  const int64_t t0 = UnixMicros();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("no video: ") + SDL_GetError());
    return;
  }
  ownsVideo_ = true;
  // A desktop window should not stop the screensaver or grab the compositor.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SDL's software renderer in a window shows its picture through the window's own frame
  // buffer; left to itself SDL would put that on a GL texture, loading the whole GL stack
  // (some 90 MB under a software GL) to copy a picture that X can take as it is.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  const int64_t tVideo = UnixMicros();
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    Log::Error(std::string("window could not be opened: ") + SDL_GetError());
    return;
  }
  const int64_t tWindow = UnixMicros();
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    Log::Error(std::string("no renderer for the window: ") + SDL_GetError());
    return;
  }
  // The picture keeps its aspect and is centred with bars; SDL maps pointer events into it.
  SDL_RenderSetLogicalSize(renderer_, width_, height_);
  canvas_ = std::make_unique<SdlCanvas>(renderer_);
  canvas_->SetReleaseSources(true);
  SDL_StopTextInput();  // on by default in SDL2; only the input field turns it on
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  const int64_t tRenderer = UnixMicros();
  char split[160];
  std::snprintf(split, sizeof split, "video %.1f ms, window %.1f ms, renderer %.1f ms", (tVideo - t0) / 1000.0,
                (tWindow - tVideo) / 1000.0, (tRenderer - tWindow) / 1000.0);
  Log::Info(std::string("window ") + std::to_string(width_) + "x" + std::to_string(height_) + " with " +
            (info.name ? info.name : "?") + " renderer (" + split + ")");
  if (frameLog_)
    std::fprintf(frameLog_, "open %lld %s %d %d video_us %lld window_us %lld renderer_us %lld\n", (long long)t0,
                 info.name ? info.name : "?", width_, height_, (long long)(tVideo - t0), (long long)(tWindow - tVideo),
                 (long long)(tRenderer - tWindow));
  SDL_GetRendererOutputSize(renderer_, &outputW_, &outputH_);
  WatchForLoss();
  // Gamepads are optional: without the subsystem the keyboard and mouse still play.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) ownsControllers_ = true;
  else Log::Warning(std::string("no gamepad support: ") + SDL_GetError());
}

void SdlWindow::WatchForLoss() {
  windowLost = false;
#if defined(SDL_VIDEO_DRIVER_X11) && defined(TILEFALL_HAVE_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window_, &wm) || wm.subsystem != SDL_SYSWM_X11) return;
  ourXWindow = (unsigned long)wm.info.x11.window;
  XErrorHandler before = XSetErrorHandler(OnXError);
  if (before != OnXError) previousXHandler = before;
  watchingX_ = true;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

SdlWindow::~SdlWindow() {
  if (frameLog_) std::fclose(frameLog_);
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
  controllers_.clear();
  if (ownsControllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  canvas_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
#if defined(SDL_VIDEO_DRIVER_X11) && defined(TILEFALL_HAVE_X11)
  // A lost window's own destruction fails too; the handler stays until it is done.
  if (watchingX_) {
    XSetErrorHandler(previousXHandler);
    previousXHandler = nullptr;
    ourXWindow = 0;
  }
#endif
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::DrawTriangles(int layer, const Texture* texture, const Vertex* vertices, int vertexCount,
                              const int* indices, int indexCount, const ClipRect* clip) {
  current_.Add(layer, texture, vertices, vertexCount, indices, indexCount, clip);
}

void SdlWindow::DrawFrame() {
  // Nobody sees a minimised window; drawing it would only spend the battery.
  if (!canvas_ || minimized_) return;
  canvas_->Draw(current_, clearColor_, true);
  stats_ = canvas_->stats();
}

void SdlWindow::RenderList(const DrawList& list) {
  if (!canvas_) return;
  canvas_->Draw(list, clearColor_, true);
  stats_ = canvas_->stats();
}

Image SdlWindow::ReadWindowPixels() const {
  if (!renderer_) return Image{};
  // Reading follows the viewport; drop the letterbox for a moment to read the whole window.
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  Image img = ReadRendererPixels(renderer_);
  SDL_RenderSetLogicalSize(renderer_, width_, height_);
  return img;
}

void SdlWindow::Present() {
  if (canvas_ && !minimized_) {
    SDL_RenderPresent(renderer_);
    ++presented_;
    if (frameLog_)
      std::fprintf(frameLog_, "frame %lld %d %d %d %.0f %zu\n", (long long)UnixMicros(), stats_.commands + stats_.cached,
                   stats_.geometryCalls, stats_.softRects, stats_.pixels, canvas_->uploadedBytes());
    dirty_ = false;
    lastClear_ = clearColor_;
  }
  last_.Swap(current_);
  current_.Clear();
}

void SdlWindow::OnEndOfFrame() {
  // A frame with nothing at all in it, not even a camera's clear, comes between two scenes
  // (one gone, the next not built yet): the last picture stays up instead of a black one.
  // Nor is a window's first picture an empty one: a start scene that hands over to another
  // before it draws leaves the window as it opened until there is something to show.
  if (current_.empty() && presented_ == 0) {
    // The hand-over takes a frame or two, which are not waited for: the first picture comes
    // as soon as it can. A start that stays empty longer is paced as usual, not spun.
    if (emptyStartFrames_++ < kUnpacedEmptyFrames)
      if (Engine* e = Engine::TryGet()) e->frameClock().SkipNextWait();
    PumpEvents();
    return;
  }
  if (current_.empty() && !last_.empty()) {
    if (dirty_ && canvas_ && !minimized_) {
      RenderList(last_);
      SDL_RenderPresent(renderer_);
      dirty_ = false;
    }
    PumpEvents();
    return;
  }
  // While the player only looks at a still board, the picture stays as it is: the GPU and
  // the battery rest until something moves.
  bool same = !dirty_ && clearColor_ == lastClear_ && current_.SameAs(last_);
  if (same) {
    last_.Swap(current_);
    current_.Clear();
    // Pictures let go of while the board stands still give back their uploads too.
    if (canvas_) canvas_->SweepIfFreed();
    // Once the picture stands still after pictures came or went, the heap freed on the way
    // (decoded pixels, copies made for uploading, the last scene) goes back to the system.
    if (canvas_ && canvas_->uploadChanges() != trimmedAt_) {
      trimmedAt_ = canvas_->uploadChanges();
#ifdef __GLIBC__
      malloc_trim(0);
#endif
    }
  } else {
    DrawFrame();
    Present();
  }
  PumpEvents();
}

bool SdlWindow::SaveScreenshot(const std::string& path) {
  // The shown buffer cannot be read back after presenting; the last frame is drawn again
  // off-screen at the output size, exactly as the headless build would.
  SoftwareRenderer sw(width_, height_);
  if (!sw.ok()) return WriteScreenshot(Image{}, path);
  sw.RenderList(last_, clearColor_);
  return WriteScreenshot(sw.Capture(), path);
}

void SdlWindow::StartTextInput(int x, int y, int w, int h) {
  SDL_Rect r{x, y, w, h};
  SDL_SetTextInputRect(&r);
  SDL_StartTextInput();
}
void SdlWindow::StopTextInput() { SDL_StopTextInput(); }
bool SdlWindow::textInputActive() const { return SDL_IsTextInputActive() == SDL_TRUE; }

bool SdlWindow::HasWindowManager() const {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(TILEFALL_HAVE_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window_, &wm) || wm.subsystem != SDL_SYSWM_X11) return true;
  Display* d = wm.info.x11.display;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format, &n,
                                  &after, &data) == Success &&
               n > 0;
  if (data) XFree(data);
  return found;
#else
  return true;
#endif
}

void SdlWindow::SetFullscreen(bool on) {
  if (!window_) return;
  if (!HasWindowManager()) {
    // Nobody would honour the full-screen request: the window is moved over the display and
    // sized to it by hand, and given back its place when full screen ends.
    if (on == manualFullscreen_) return;
    if (on) {
      SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
      SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
      SDL_Rect b{0, 0, windowedW_, windowedH_};
      SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &b);
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, b.x, b.y);
      SDL_SetWindowSize(window_, b.w, b.h);
    } else {
      SDL_SetWindowSize(window_, windowedW_, windowedH_);
      SDL_SetWindowPosition(window_, windowedX_, windowedY_);
      SDL_SetWindowBordered(window_, SDL_TRUE);
    }
    manualFullscreen_ = on;
    FollowOutputSize(true);
    return;
  }
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning(std::string("full screen could not be changed: ") + SDL_GetError());
  // Without a window manager no resize notice follows; the letterbox is fitted here.
  FollowOutputSize(true);
}

void SdlWindow::FollowOutputSize(bool force) {
  if (!renderer_) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (!force && w == outputW_ && h == outputH_) return;
  outputW_ = w;
  outputH_ = h;
  SDL_RenderSetLogicalSize(renderer_, width_, height_);
  dirty_ = true;
}
bool SdlWindow::fullscreen() const {
  return window_ && (manualFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0);
}
int SdlWindow::pixelWidth() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}
int SdlWindow::pixelHeight() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlWindow::PumpEvents() {
  if (!window_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  FollowOutputSize(false);
  if (windowLost && !lossHandled_) {
    lossHandled_ = true;
    Log::Warning("the window was destroyed from outside; closing the game");
    if (Engine* eng = Engine::TryGet()) {
      eng->NotifyQuit();
      eng->RequestQuit();
    }
  }
}

void SdlWindow::SetPaused(bool p) {
  if (p == paused_) return;
  paused_ = p;
  if (Engine* eng = Engine::TryGet()) eng->NotifyPause(p);
}

void SdlWindow::HandleEvent(const SDL_Event& e) {
  Engine* eng = Engine::TryGet();
  if (!eng) return;
  Input& in = eng->input();
  sdlEvent.Invoke(e);
  switch (e.type) {
    case SDL_QUIT:
      eng->NotifyQuit();
      eng->RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      dirty_ = true;  // shown, uncovered, resized, ...: draw again
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          eng->NotifyQuit();
          eng->RequestQuit();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = true; SetPaused(true); break;
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; SetPaused(true); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focusLost_ = false;
          if (!minimized_) SetPaused(false);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimized_ = false;
          if (!focusLost_) SetPaused(false);
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      if (canvas_) canvas_->InvalidateCache();
      dirty_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      // Every upload is gone with the device; start the cache afresh.
      if (renderer_) {
        canvas_ = std::make_unique<SdlCanvas>(renderer_);
        canvas_->SetReleaseSources(true);
      }
      dirty_ = true;
      break;
    // Touches arrive as mouse events too (SDL synthesises them), so the pointer follows
    // the mouse events alone and fingers only count.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT)
        in.QueuePointer({PointerPhase::Down, {(float)e.button.x, (float)e.button.y}});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        in.QueuePointer({PointerPhase::Up, {(float)e.button.x, (float)e.button.y}});
      break;
    case SDL_MOUSEMOTION:
      in.QueuePointer({PointerPhase::Move, {(float)e.motion.x, (float)e.motion.y}});
      break;
    case SDL_FINGERDOWN:
      in.SetTouchCount(++fingers_);
      break;
    case SDL_FINGERUP:
      fingers_ = std::max(0, fingers_ - 1);
      in.SetTouchCount(fingers_);
      break;
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F11) SetFullscreen(!fullscreen());
      in.QueueKey(e.key.keysym.sym, true);
      break;
    case SDL_KEYUP:
      in.QueueKey(e.key.keysym.sym, false);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        controllers_.push_back(c);
        Log::Info(std::string("gamepad: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      std::erase_if(controllers_, [&](SDL_GameController* c) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
        SDL_GameControllerClose(c);
        return true;
      });
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (int key = KeyForButton(e.cbutton.button)) in.QueueKey(key, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
#if defined(SDL_VIDEO_DRIVER_X11) && defined(TILEFALL_HAVE_X11)
    case SDL_SYSWMEVENT:
      if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = e.syswm.msg->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == ourXWindow.load()) windowLost = true;
      }
      break;
#endif
    case SDL_MOUSEWHEEL: {
      float x = e.wheel.preciseX, y = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        x = -x;
        y = -y;
      }
      in.QueueWheel({x, y});
      mouseWheel.Invoke(x, y);
      break;
    }
    case SDL_TEXTINPUT:
      textInput.Invoke(std::string(e.text.text));
      break;
    case SDL_TEXTEDITING:
      textEditing.Invoke(std::string(e.edit.text), e.edit.start);
      break;
    default:
      break;
  }
}

}  // namespace eng
