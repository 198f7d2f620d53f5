/*
 * Gives rendering tests an engine that draws without a window, and helpers to build cameras and
 * plain sprites and to read pixels back. A test calls Boot first, since it creates the engine the
 * helpers work with, then sets up its scene, takes a picture with Frame and compares pixels from
 * Px through ExpectRgb. TearDown drops the engine and its folder.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "engine/boot/boot.h"
#include "engine/render/camera.h"
#include "engine/render/sdl_renderer.h"

namespace rtest {

// A headless engine (null renderer) of a given output size, in a throwaway data directory.
class RenderFixture : public ::testing::Test {
 protected:
  // May be called again in one test: the folder of the last boot goes first.
  void Boot(int w = 540, int h = 960) {
    // The old engine goes before its folder is deleted and before another is created.
    engine.reset();
    RemoveDir();
    // The process id keeps test processes running side by side apart; the counter separates boots
    // within one process.
    dir = std::filesystem::temp_directory_path() / ("tf_render_" + std::to_string(::getpid()) + "_" +
                                                    std::to_string(counter++));
    std::filesystem::create_directories(dir);
    eng::EngineOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    o.assetDir = dir.string();
    o.windowWidth = w;
    o.windowHeight = h;
    engine = eng::CreateEngine(o);
  }
  void TearDown() override {
    engine.reset();
    RemoveDir();
  }
  void RemoveDir() {
    if (dir.empty()) return;
    // With an error code, remove_all reports failure without throwing, so a failed cleanup does
    // not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    dir.clear();
  }
  eng::Camera* MakeCamera(float orthoSize, eng::Vec3 pos = {0, 0, -10}, const char* name = "Main Camera") {
    auto* o = eng::Object::Create(name);
    o->localPosition = pos;
    auto* c = o->AddComponent<eng::Camera>();
    c->orthographicSize = orthoSize;
    return c;
  }
  eng::Image Frame() {
    // Drawing takes a full engine step, so each captured frame also moves game time on.
    engine->Step();
    // The cast is unchecked and relies on Boot having asked for a headless engine.
    return static_cast<eng::NullRenderer*>(engine->Service<eng::Renderer>())->Capture();
  }
  static std::array<int, 4> Px(const eng::Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2], p[3]};
  }
  static eng::SpritePtr Solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255, float ppu = 100) {
    eng::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize((size_t)w * h * 4);
    for (int i = 0; i < w * h; ++i) {
      img.rgba[i * 4] = r;
      img.rgba[i * 4 + 1] = g;
      img.rgba[i * 4 + 2] = b;
      img.rgba[i * 4 + 3] = a;
    }
    return eng::Sprite::FromTexture(eng::Texture::FromImage(std::move(img)), 0.5f, 0.5f, ppu);
  }
  std::unique_ptr<eng::Engine> engine;
  std::filesystem::path dir;
  static inline int counter = 0;
};

// Alpha is not compared. The caller's file and line go into the trace, so a failure points at the
// test.
inline void ExpectRgbAt(const char* file, int line, std::array<int, 4> got, int r, int g, int b, int tol = 3) {
  ::testing::ScopedTrace trace(file, line, "pixel check");
  EXPECT_NEAR(got[0], r, tol);
  EXPECT_NEAR(got[1], g, tol);
  EXPECT_NEAR(got[2], b, tol);
}
#define ExpectRgb(...) ::rtest::ExpectRgbAt(__FILE__, __LINE__, __VA_ARGS__)

}  // namespace rtest
