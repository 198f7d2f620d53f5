#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <array>
#include <utility>

#include "engine/render/sdl_renderer.h"

using namespace eng;

namespace {

// Two triangles covering an axis-aligned rectangle.
void Quad(Renderer& r, int layer, float x, float y, float w, float h, Color c, const Texture* t = nullptr,
          const ClipRect* clip = nullptr) {
  Vertex v[4] = {{x, y, c, 0, 0}, {x + w, y, c, 1, 0}, {x + w, y + h, c, 1, 1}, {x, y + h, c, 0, 1}};
  int idx[6] = {0, 1, 2, 2, 3, 0};
  r.DrawTriangles(layer, t, v, 4, idx, 6, clip);
}

std::array<int, 3> Px(const Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2]};
}

void ExpectNear(std::array<int, 3> got, std::array<int, 3> want, int tol = 3) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "channel " << i;
}

}  // namespace

TEST(SoftwareRenderer, LayersClipBlendAndTexture) {
  SoftwareRenderer r(64, 48);
  ASSERT_TRUE(r.ok());
  r.SetClearColor(Color::FromRGBA8(10, 20, 30));
  // A higher layer submitted first must still land on top.
  Quad(r, 5, 0, 0, 32, 48, {0, 0, 1, 1});
  Quad(r, 1, 0, 0, 64, 24, {1, 0, 0, 1});
  // Half-transparent white over the red band.
  Quad(r, 6, 40, 0, 24, 24, {1, 1, 1, 0.5f});
  // Clipped: only x 48..63 of the lower band shows green.
  ClipRect clip{48, 24, 16, 24};
  Quad(r, 2, 32, 24, 32, 24, {0, 1, 0, 1}, nullptr, &clip);
  // A 2x1 texture: left half yellow, right half magenta, stretched over 16 px.
  Image img;
  img.width = 2;
  img.height = 1;
  img.rgba = {255, 255, 0, 255, 255, 0, 255, 255};
  auto tex = Texture::FromImage(std::move(img));
  Quad(r, 7, 0, 40, 16, 8, Color::White(), tex.get());
  r.OnEndOfFrame();
  Image shot = r.Capture();
  ASSERT_EQ(shot.width, 64);
  ASSERT_EQ(shot.height, 48);
  ExpectNear(Px(shot, 10, 10), {0, 0, 255});     // blue over red
  ExpectNear(Px(shot, 35, 10), {255, 0, 0});     // red
  ExpectNear(Px(shot, 55, 10), {255, 128, 128}, 4);  // white at half over red
  ExpectNear(Px(shot, 40, 30), {10, 20, 30});    // clipped away: clear colour
  ExpectNear(Px(shot, 56, 30), {0, 255, 0});     // inside the clip
  ExpectNear(Px(shot, 1, 44), {255, 255, 0}, 8);
  ExpectNear(Px(shot, 14, 44), {255, 0, 255}, 8);
  EXPECT_EQ(r.cachedTextures(), 1);

  // The list is per frame: the next frame shows only the clear colour.
  r.OnEndOfFrame();
  ExpectNear(Px(r.Capture(), 10, 10), {10, 20, 30});
}

// Upright rectangles are the own rasteriser's, anything else SDL's: a picture holds one copy
// until SDL first needs it, and both draw its half-transparent texels alike.
TEST(SoftwareRenderer, APictureGetsSdlsCopyOnlyWhenSdlDrawsIt) {
  SoftwareRenderer r(32, 32);
  ASSERT_TRUE(r.ok());
  r.SetClearColor(Color::FromRGBA8(10, 20, 30));
  Image img{4, 4, {}};
  for (int i = 0; i < 16; ++i) img.rgba.insert(img.rgba.end(), {200, 100, 50, (uint8_t)(i < 8 ? 128 : 40)});
  auto tex = Texture::FromImage(std::move(img));
  Quad(r, 0, 0, 0, 32, 32, Color::White(), tex.get());
  r.OnEndOfFrame();
  const Image upright = r.Capture();
  EXPECT_EQ(r.canvas()->uploadedBytes(), 4u * 4 * 4) << "the own copy alone";

  // One triangle, the quad's upper right half: not a rectangle, so SDL draws it.
  Vertex v[3] = {{0, 0, Color::White(), 0, 0}, {32, 0, Color::White(), 1, 0}, {32, 32, Color::White(), 1, 1}};
  int idx[3] = {0, 1, 2};
  r.DrawTriangles(0, tex.get(), v, 3, idx, 3);
  r.OnEndOfFrame();
  const Image turned = r.Capture();
  EXPECT_EQ(r.canvas()->uploadedBytes(), 2u * 4 * 4 * 4) << "SDL's copy beside it";
  for (auto [x, y] : {std::pair{28, 4}, std::pair{28, 24}}) {
    SCOPED_TRACE(y);
    ExpectNear(Px(turned, x, y), Px(upright, x, y), 2);
  }
  ExpectNear(Px(upright, 28, 4), {10 + (200 - 10) * 128 / 255, 20 + (100 - 20) * 128 / 255, 30 + (50 - 30) * 128 / 255});
}

TEST(SoftwareRenderer, FreedTextureIsSkippedAndBadCallsDropped) {
  SoftwareRenderer r(16, 16);
  Image img;
  img.width = img.height = 1;
  img.rgba = {0, 255, 0, 255};
  auto tex = Texture::FromImage(std::move(img));
  Quad(r, 0, 0, 0, 16, 16, Color::White(), tex.get());
  tex.reset();  // freed between submission and drawing
  // Out-of-range indices and empty clips draw nothing and do not crash.
  Vertex v[3] = {{0, 0, {1, 0, 0, 1}}, {16, 0, {1, 0, 0, 1}}, {0, 16, {1, 0, 0, 1}}};
  int bad[3] = {0, 1, 7};
  r.DrawTriangles(0, nullptr, v, 3, bad, 3);
  ClipRect empty{0, 0, 0, 5};
  r.DrawTriangles(0, nullptr, v, 3, nullptr, 0, &empty);
  r.OnEndOfFrame();
  ExpectNear(Px(r.Capture(), 2, 2), {0, 0, 0});
}

TEST(NullRenderer, ScreenshotRasterisesTheLastFrame) {
  NullRenderer r(20, 10);
  Quad(r, 0, 0, 0, 10, 10, {1, 0, 0, 1});
  r.OnEndOfFrame();
  Image shot = r.Capture();
  ASSERT_EQ(shot.width, 20);
  ExpectNear(Px(shot, 5, 5), {255, 0, 0});
  ExpectNear(Px(shot, 15, 5), {0, 0, 0});

  auto dir = std::filesystem::temp_directory_path() / ("tf_shot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "a.png").string();
  ASSERT_TRUE(r.SaveScreenshot(path));
  Image back = Image::LoadPng(path);
  ASSERT_EQ(back.width, 20);
  ExpectNear(Px(back, 5, 5), {255, 0, 0});
  // A path that cannot be written is a clear false, not a crash.
  EXPECT_FALSE(r.SaveScreenshot((dir / "missing" / "b.png").string()));
  // A simulation that keeps no frames says so instead of saving an empty picture.
  r.SetKeepFrames(false);
  EXPECT_FALSE(r.wantsDrawing());
  Quad(r, 0, 0, 0, 10, 10, {1, 0, 0, 1});
  r.OnEndOfFrame();
  EXPECT_TRUE(r.lastFrame().empty());
  EXPECT_FALSE(r.SaveScreenshot((dir / "c.png").string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "c.png"));
  std::filesystem::remove_all(dir);
}

TEST(SoftwareRenderer, ShrunkPicturesAreAveragedNotAliased) {
  // A one-pixel checkerboard drawn at a quarter of its size: nearest sampling alone would give
  // pure black or white; the halved copies give the grey a player sees.
  Image img;
  img.width = img.height = 64;
  img.rgba.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t v = ((x + y) & 1) ? 255 : 0;
      uint8_t* p = img.at(x, y);
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  auto tex = Texture::FromImage(std::move(img));
  SoftwareRenderer r(32, 32);
  Quad(r, 0, 8, 8, 16, 16, Color::White(), tex.get());
  r.OnEndOfFrame();
  Image shot = r.Capture();
  for (auto [x, y] : {std::pair{9, 9}, {16, 16}, {22, 12}}) ExpectNear(Px(shot, x, y), {128, 128, 128}, 3);
  ExpectNear(Px(shot, 4, 4), {0, 0, 0});
}

TEST(SoftwareRenderer, EnlargedPicturesAreSmooth) {
  // Black | white, two texels stretched over 40 pixels: a ramp in the middle, not a step.
  Image img;
  img.width = 2;
  img.height = 1;
  img.rgba = {0, 0, 0, 255, 255, 255, 255, 255};
  auto tex = Texture::FromImage(std::move(img));
  SoftwareRenderer r(40, 4);
  r.SetClearColor({1, 0, 0, 1});
  Quad(r, 0, 0, 0, 40, 4, Color::White(), tex.get());
  r.OnEndOfFrame();
  Image shot = r.Capture();
  ExpectNear(Px(shot, 2, 1), {0, 0, 0}, 2);       // the outer quarters are the texels themselves
  ExpectNear(Px(shot, 37, 1), {255, 255, 255}, 2);
  ExpectNear(Px(shot, 20, 1), {134, 134, 134}, 10);  // halfway
  EXPECT_LT(Px(shot, 15, 1)[0], Px(shot, 20, 1)[0]);
  EXPECT_LT(Px(shot, 20, 1)[0], Px(shot, 25, 1)[0]);
}

namespace {
void ListQuad(DrawList& l, int layer, float x, float y, float w, float h, Color c, const Texture* t = nullptr) {
  Vertex v[4] = {{x, y, c, 0, 0}, {x + w, y, c, 1, 0}, {x + w, y + h, c, 1, 1}, {x, y + h, c, 0, 1}};
  int idx[6] = {0, 1, 2, 2, 3, 0};
  l.Add(layer, t, v, 4, idx, 6, nullptr);
}
TexturePtr Checker(int w, int h, uint8_t alpha) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      bool on = (x / 3 + y / 3) % 2;
      p[0] = on ? 200 : 30;
      p[1] = (uint8_t)(x * 7);
      p[2] = (uint8_t)(y * 5);
      p[3] = alpha;
    }
  return Texture::FromImage(std::move(img));
}
}  // namespace

// Everything under an opaque picture that covers the screen is skipped, and what stayed the
// same since the frame before is shown from a kept picture: neither may change a pixel, also
// when the kept part changes again or the picture stops covering the screen.
TEST(SoftwareRenderer, HiddenAndKeptPartsLookAsIfDrawnWhole) {
  auto bg = Checker(40, 30, 255), half = Checker(8, 8, 128);
  struct Frame {
    bool cover;
    float still, moving;
  };
  const Frame frames[] = {{true, 4, 0}, {true, 4, 6}, {true, 4, 12}, {true, 4, 18}, {true, 9, 24},
                          {true, 9, 30}, {false, 9, 36}, {true, 9, 40}, {true, 9, 44}};
  SoftwareRenderer kept(64, 48);
  ASSERT_TRUE(kept.ok());
  int keptFrames = 0;
  for (const Frame& f : frames) {
    DrawList l;
    ListQuad(l, 0, 0, 0, 64, 48, {1, 0, 0, 1});  // a camera's clear, hidden by the background
    if (f.cover) ListQuad(l, 0, -10, -10, 90, 70, Color::White(), bg.get());
    ListQuad(l, 1, f.still, 5, 20, 20, {1, 1, 1, 0.8f}, half.get());
    ListQuad(l, 2, f.moving, 20, 10, 10, {0, 0, 1, 0.6f});
    kept.RenderList(l, Color::FromRGBA8(9, 9, 9));
    keptFrames += kept.lastStats().cached > 0;
    SoftwareRenderer whole(64, 48);
    whole.RenderList(l, Color::FromRGBA8(9, 9, 9));
    Image a = kept.Capture(), b = whole.Capture();
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    EXPECT_TRUE(a.rgba == b.rgba) << "frame with the moving quad at " << f.moving;
    if (f.cover) EXPECT_LT(kept.lastStats().pixels, 2.5 * 64 * 48);
  }
  // Frames 3, 4 and 6 find their still part as the frame before kept it (frame 2 keeps it, 5
  // keeps the background alone after the still quad moved, 7 has nothing covering the screen).
  EXPECT_EQ(keptFrames, 3);
}

// SDL's software renderer scales each rectangle's corner and size to whole pixels apart, so
// pieces that meet at a fractional logical edge (a nine-slice at 1.5x) left a line between them.
TEST(SdlCanvas, ScaledSoftwareRectanglesMeetWithoutGaps) {
  constexpr int kW = 48, kH = 8;
  for (float scale : {1.5f, 1.25f, 1.75f, 2.25f}) {
    const int ow = (int)std::lround(kW * scale), oh = (int)std::lround(kH * scale);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    ASSERT_NE(r, nullptr) << SDL_GetError();
    SDL_RenderSetLogicalSize(r, kW, kH);
    Image white;
    white.width = white.height = 4;
    white.rgba.assign(4 * 4 * 4, 255);
    auto tex = Texture::FromImage(std::move(white));
    {
      SdlCanvas canvas(r);
      for (int textured = 0; textured < 2; ++textured)
        for (float split = 1.f; split < kW - 1; split += 0.37f) {
          DrawList list;
          const Texture* t = textured ? tex.get() : nullptr;
          for (auto [x0, x1] : {std::pair{0.f, split}, std::pair{split, (float)kW}}) {
            Vertex v[4] = {{x0, 0, Color::White(), 0, 0}, {x1, 0, Color::White(), 1, 0},
                           {x1, (float)kH, Color::White(), 1, 1}, {x0, (float)kH, Color::White(), 0, 1}};
            int idx[6] = {0, 1, 2, 2, 3, 0};
            list.Add(0, t, v, 4, idx, 6, nullptr);
          }
          canvas.Draw(list, Color::Black());
          SDL_RenderFlush(r);
          const uint32_t* row = (const uint32_t*)((const uint8_t*)s->pixels + (oh / 2) * s->pitch);
          int gaps = 0;
          for (int x = 0; x < ow; ++x) gaps += (row[x] & 0xFFFFFF) != 0xFFFFFF;
          ASSERT_EQ(gaps, 0) << "scale " << scale << " split " << split << (textured ? " textured" : " solid");
        }
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
  }
}
