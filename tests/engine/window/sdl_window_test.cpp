#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/window/sdl_window.h"

using namespace eng;

namespace {

struct PauseProbe : Component {
  std::vector<bool> pauses;
  int quits = 0;
  void OnApplicationPause(bool p) override { pauses.push_back(p); }
  void OnApplicationQuit() override { ++quits; }
};

// SDL's dummy video driver gives a real window and renderer with no display, so this runs in CI.
class SdlWindowTest : public ::testing::Test {
 protected:
  virtual const char* Driver() { return "dummy"; }
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", Driver(), 1);
    EngineOptions o;
    engine = std::make_unique<Engine>(o);
    win = &engine->AddService<SdlWindow>(540, 960);
    engine->AliasService<Renderer>(*win);
    if (!win->ok()) GTEST_SKIP() << "no SDL video driver";
  }
  void TearDown() override {
    engine.reset();
    unsetenv("SDL_VIDEODRIVER");
  }
  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(win->sdlWindow());
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = SDL_GetWindowID(win->sdlWindow());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    Push(e);
  }
  void WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(win->sdlWindow());
    Push(e);
  }
  std::unique_ptr<Engine> engine;
  SdlWindow* win = nullptr;
};

// Drawing checks may also run against a real X server (Xvfb will do) with
// TILEFALL_TEST_VIDEO=x11; event checks stay on the dummy driver, where no real events arrive.
class SdlWindowDrawTest : public SdlWindowTest {
 protected:
  const char* Driver() override {
    const char* d = std::getenv("TILEFALL_TEST_VIDEO");
    return d && *d ? d : "dummy";
  }
};

}  // namespace

TEST_F(SdlWindowTest, MouseBecomesThePointerInPicturePixels) {
  EXPECT_EQ(win->width(), 540);
  EXPECT_EQ(win->height(), 960);
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
  win->PumpEvents();
  engine->Step();
  EXPECT_TRUE(engine->input().pointerDown());
  EXPECT_EQ(engine->input().pointerPosition(), Vec2(100, 200));

  // A 2160 x 1920 window: the picture is scaled by 2 to 1080 x 1920 with 540 px bars left
  // and right, so window (740, 600) is picture (100, 300).
  SDL_SetWindowSize(win->sdlWindow(), 2160, 1920);
  win->PumpEvents();
  int w = 0, h = 0;
  SDL_GetWindowSize(win->sdlWindow(), &w, &h);
  if (w != 2160) GTEST_SKIP() << "this video driver cannot resize";
  Mouse(SDL_MOUSEMOTION, 740, 600);
  Mouse(SDL_MOUSEBUTTONUP, 740, 600);
  win->PumpEvents();
  engine->Step();
  EXPECT_TRUE(engine->input().pointerUp());
  EXPECT_NEAR(engine->input().pointerPosition().x, 100, 1.5);
  EXPECT_NEAR(engine->input().pointerPosition().y, 300, 1.5);
}

TEST_F(SdlWindowTest, FocusMinimiseAndCloseBecomeNotices) {
  auto* probe = Object::Create("probe")->AddComponent<PauseProbe>();
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // still paused: no second notice
  win->PumpEvents();
  EXPECT_EQ(probe->pauses, std::vector<bool>{true});
  WindowEvent(SDL_WINDOWEVENT_RESTORED);   // focus still away
  win->PumpEvents();
  EXPECT_EQ(probe->pauses, std::vector<bool>{true});
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  win->PumpEvents();
  EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));

  // Keys and text reach the input and the text hook.
  std::string typed;
  win->textInput.Add([&](const std::string& t) { typed += t; });
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_a;
  Push(k);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "\xe7\x8c\xab");  // a CJK character
  Push(t);
  win->PumpEvents();
  engine->Step();
  EXPECT_TRUE(engine->input().GetKeyDown(SDLK_a));
  EXPECT_EQ(typed, "\xe7\x8c\xab");

  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  win->PumpEvents();
  EXPECT_TRUE(engine->quitRequested());
  EXPECT_EQ(probe->quits, 1);
}

TEST_F(SdlWindowDrawTest, DrawsLetterboxedAndSavesAScreenshot) {
  win->SetClearColor(Color::FromRGBA8(0, 128, 255));
  Vertex v[3] = {{0, 0, {1, 0, 0, 1}}, {540, 0, {1, 0, 0, 1}}, {0, 480, {1, 0, 0, 1}}};
  win->DrawTriangles(0, nullptr, v, 3, nullptr, 0);
  engine->Step();
  std::string path = ::testing::TempDir() + "tf_window_shot.png";
  ASSERT_TRUE(win->SaveScreenshot(path));
  Image img = Image::LoadPng(path);
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  EXPECT_EQ(img.at(10, 10)[0], 255);   // inside the triangle
  EXPECT_EQ(img.at(500, 900)[2], 255); // clear colour
  std::remove(path.c_str());

  // The window's own pixels: letterboxed into a wide window, black bars either side.
  SDL_SetWindowSize(win->sdlWindow(), 1080, 960);
  win->PumpEvents();
  if (win->pixelWidth() != 1080) GTEST_SKIP() << "this video driver cannot resize";
  win->DrawTriangles(0, nullptr, v, 3, nullptr, 0);
  win->DrawFrame();
  Image real = win->ReadWindowPixels();
  win->Present();
  ASSERT_EQ(real.width, 1080);
  ASSERT_EQ(real.height, 960);
  EXPECT_EQ(real.at(100, 500)[2], 0);           // bar
  EXPECT_EQ(real.at(1000, 500)[2], 0);          // bar
  EXPECT_EQ(real.at(270 + 10, 10)[0], 255);     // picture starts at x 270: the triangle
  EXPECT_EQ(real.at(270 + 500, 900)[2], 255);   // clear colour inside the picture
}
