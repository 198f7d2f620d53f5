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

TEST_F(SdlWindowTest, AStillPictureIsNotDrawnAgain) {
  auto frame = [&](float x) {
    Vertex v[3] = {{x, 0, {1, 0, 0, 1}}, {x + 100, 0, {1, 0, 0, 1}}, {x, 100, {1, 0, 0, 1}}};
    win->DrawTriangles(0, nullptr, v, 3, nullptr, 0);
    engine->Step();
  };
  // Frames with nothing in them before anything was drawn show nothing (no black picture).
  engine->Step();
  EXPECT_EQ(win->presentedFrames(), 0);
  frame(0);
  EXPECT_EQ(win->presentedFrames(), 1);
  frame(0);  // the window's own start-up events ask for one more drawing
  int64_t shown = win->presentedFrames();
  frame(0);
  frame(0);
  EXPECT_EQ(win->presentedFrames(), shown);      // nothing changed
  frame(1);
  EXPECT_EQ(win->presentedFrames(), shown + 1);  // it moved
  win->SetClearColor({0, 0, 1, 1});
  frame(1);
  EXPECT_EQ(win->presentedFrames(), shown + 2);  // new background
  WindowEvent(SDL_WINDOWEVENT_EXPOSED);
  win->PumpEvents();
  frame(1);
  EXPECT_EQ(win->presentedFrames(), shown + 3);  // uncovered: drawn again
  // The last frame is still there for a screenshot.
  EXPECT_FALSE(win->lastFrame().empty());
  // A frame with nothing in it (between two scenes) leaves the last picture up.
  engine->Step();
  EXPECT_EQ(win->presentedFrames(), shown + 3);
  EXPECT_FALSE(win->lastFrame().empty());
  frame(2);
  EXPECT_EQ(win->presentedFrames(), shown + 4);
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
  SDL_Event wh{};
  wh.type = SDL_MOUSEWHEEL;
  wh.wheel.preciseY = 2;
  wh.wheel.y = 2;
  Push(wh);
  float wheel = 0;
  win->mouseWheel.Add([&](float, float y) { wheel += y; });
  int raw = 0;
  win->sdlEvent.Add([&](const SDL_Event&) { ++raw; });
  win->PumpEvents();
  engine->Step();
  EXPECT_TRUE(engine->input().GetKeyDown(SDLK_a));
  EXPECT_EQ(typed, "\xe7\x8c\xab");
  EXPECT_EQ(wheel, 2.f);
  EXPECT_GE(raw, 3);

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

// What stayed the same since the last frame comes from a picture the window keeps in a
// texture; the window must look as if everything were drawn.
TEST_F(SdlWindowDrawTest, KeptPictureLooksLikeTheWholeFrame) {
  SdlWindow whole(540, 960);
  ASSERT_TRUE(whole.ok());
  Image img;
  img.width = 30;
  img.height = 20;
  img.rgba.resize(30 * 20 * 4);
  for (int i = 0; i < 30 * 20; ++i) {
    img.rgba[i * 4] = (uint8_t)(i * 13);
    img.rgba[i * 4 + 1] = (uint8_t)(i / 30 * 11);
    img.rgba[i * 4 + 2] = 90;
    img.rgba[i * 4 + 3] = 255;
  }
  auto bg = Texture::FromImage(std::move(img));
  auto quad = [](DrawList& l, int layer, float x, float y, float w, float h, Color c, const Texture* t) {
    Vertex v[4] = {{x, y, c, 0, 0}, {x + w, y, c, 1, 0}, {x + w, y + h, c, 1, 1}, {x, y + h, c, 0, 1}};
    int idx[6] = {0, 1, 2, 2, 3, 0};
    l.Add(layer, t, v, 4, idx, 6, nullptr);
  };
  int kept = 0;
  for (int f = 0; f < 6; ++f) {
    DrawList l;
    quad(l, 0, -50, -50, 700, 1100, Color::White(), bg.get());     // reaches far outside the view
    quad(l, 1, f < 4 ? 100.f : 160.f, 200, 200, 300, {0, 1, 0, 0.5f}, nullptr);
    quad(l, 2, 20.f + 40 * f, 600, 100, 100, {1, 0, 0, 0.7f}, nullptr);
    win->RenderList(l);
    kept += win->lastStats().cached > 0;
    Image a = win->ReadWindowPixels();
    win->Present();
    whole.canvas()->InvalidateCache();
    whole.RenderList(l);
    Image b = whole.ReadWindowPixels();
    whole.Present();
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(a.rgba[i] - b.rgba[i]));
    EXPECT_LE(worst, 2) << "frame " << f;
  }
  EXPECT_GE(kept, 2);
}
