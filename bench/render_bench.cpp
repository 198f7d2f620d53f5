// One frame of 500 world sprites and 100 interface quads at 540 x 960, drawn by SDL's
// software renderer off-screen: sprite projection, sorting, batching and rasterising.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/world.h"

using namespace eng;

namespace {

TexturePtr MakeTexture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      bool edge = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
      p[0] = edge ? 40 : r;
      p[1] = edge ? 40 : g;
      p[2] = edge ? 40 : b;
      // Rounded-ish corners: transparent, so blending is exercised as tile art would.
      p[3] = ((x < 3 || x >= w - 3) && (y < 3 || y >= h - 3)) ? 0 : 255;
    }
  return Texture::FromImage(std::move(img));
}

void BM_Frame500Sprites100Quads(benchmark::State& state) {
  EngineOptions o;
  o.windowWidth = 540;
  o.windowHeight = 960;
  Engine engine(o);
  auto& r = engine.AddService<SoftwareRenderer>(540, 960);
  engine.AliasService<Renderer>(r);
  auto& world = engine.AddService<WorldRenderService>();

  auto* camObj = Object::Create("Main Camera");
  camObj->localPosition = {0, 0, -10};
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = 9.6f;  // 50 px a unit
  // A board of tiles from a few textures (themes share a handful), scaled from 64 x 80 art to
  // 50 x 62 px, some rotated (SDL's triangle path) and some faded.
  std::vector<SpritePtr> sprites;
  for (int i = 0; i < 8; ++i)
    sprites.push_back(Sprite::FromTexture(MakeTexture(64, 80, 60 + i * 20, 200 - i * 15, 120), 0.5f, 0.5f, 64));
  for (int i = 0; i < 500; ++i) {
    auto* o2 = Object::Create("tile");
    o2->localPosition = {-4.5f + (i % 10) * 1.0f, -8.f + (i / 10 % 17) * 1.0f, 0};
    if (i % 25 == 0) o2->localRotation = 15.f;
    auto* s = o2->AddComponent<SpriteRenderer>(sprites[i % sprites.size()]);
    s->sortingOrder = i / 170;
    if (i % 7 == 0) s->SetAlpha(0.7f);
  }
  // Interface quads: panels, buttons and icons on the interface layers.
  auto ui = MakeTexture(96, 48, 230, 200, 90);
  struct Quad {
    float x, y, w, h;
  };
  std::vector<Quad> quads;
  for (int i = 0; i < 100; ++i) quads.push_back({(float)(i % 10) * 54.f, (float)(i / 10) * 40.f, 50.f, 36.f});

  for (auto _ : state) {
    world.RenderAll();
    for (const Quad& q : quads) {
      Color c = Color::White();
      Vertex v[4] = {{q.x, q.y, c, 0, 0}, {q.x + q.w, q.y, c, 1, 0}, {q.x + q.w, q.y + q.h, c, 1, 1}, {q.x, q.y + q.h, c, 0, 1}};
      static const int idx[6] = {0, 1, 2, 2, 3, 0};
      r.DrawTriangles(layers::kInterfaceBase, ui.get(), v, 4, idx, 6);
    }
    r.Render();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Frame500Sprites100Quads)->Unit(benchmark::kMillisecond);

// The headless build's share of a frame: projecting and sorting 500 sprites into the null
// backend, which only keeps them in case a screenshot is asked for.
void BM_HeadlessSubmit500Sprites(benchmark::State& state) {
  EngineOptions o;
  Engine engine(o);
  auto& r = engine.AddService<NullRenderer>(540, 960);
  engine.AliasService<Renderer>(r);
  auto& world = engine.AddService<WorldRenderService>();
  auto* camObj = Object::Create("Main Camera");
  camObj->AddComponent<Camera>()->orthographicSize = 9.6f;
  auto sprite = Sprite::FromTexture(MakeTexture(64, 80, 200, 180, 120), 0.5f, 0.5f, 64);
  for (int i = 0; i < 500; ++i) {
    auto* o2 = Object::Create("tile");
    o2->localPosition = {-4.5f + (i % 10) * 1.0f, -8.f + (i / 10 % 17) * 1.0f, 0};
    o2->AddComponent<SpriteRenderer>(sprite)->sortingOrder = i % 5;
  }
  for (auto _ : state) {
    world.RenderAll();
    r.OnEndOfFrame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HeadlessSubmit500Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace
