#include "engine/render/sprite_renderer.h"
#include "render_fixture.h"

using namespace eng;

using rtest::RenderFixture;

class SpriteTest : public RenderFixture {
 protected:
  SpriteRenderer* Add(const char* name, SpritePtr s, Vec3 pos, int order = 0, int layer = 0) {
    auto* o = Object::Create(name);
    o->localPosition = pos;
    auto* r = o->AddComponent<SpriteRenderer>(std::move(s));
    r->sortingOrder = order;
    r->sortingLayer = layer;
    return r;
  }
};

// 200 x 200 output, orthographic size 1: 100 pixels per unit, world (0,0) at pixel (100,100).
TEST_F(SpriteTest, PlacedByPivotSortedAndBlended) {
  Boot(200, 200);
  Camera* cam = MakeCamera(1);
  cam->backgroundColor = Color::FromRGBA8(0, 0, 0);
  // A 100 px sprite at 100 ppu is one unit: it spans pixels 50..150.
  Add("red", Solid(100, 100, 255, 0, 0), {0, 0, 0});
  // Bottom-left pivot at world (0,0): spans x 100..150, y 50..100 (screen).
  auto green = Solid(50, 50, 0, 255, 0);
  green->pivotX = green->pivotY = 0;
  // Created first but a higher order: drawn above red.
  auto* g = Add("green", green, {0, 0, 0}, 5);
  // Half-transparent blue above everything, via a higher sorting layer with a low order.
  auto* b = Add("blue", Solid(20, 20, 0, 0, 255), {-0.3f, 0.3f, 0}, -100, 1);
  b->SetAlpha(0.5f);
  // Same order as red, created later: on top of red by creation order.
  Add("white", Solid(10, 10, 255, 255, 255), {-0.3f, -0.3f, 0});

  Image img = Frame();
  ExpectRgb(Px(img, 5, 5), 0, 0, 0);          // background
  ExpectRgb(Px(img, 55, 140), 255, 0, 0);     // red only
  ExpectRgb(Px(img, 125, 75), 0, 255, 0);     // green above red
  ExpectRgb(Px(img, 125, 125), 255, 0, 0);    // below green's pivot: red
  ExpectRgb(Px(img, 70, 70), 128, 0, 127, 4); // blue at half over red
  ExpectRgb(Px(img, 70, 130), 255, 255, 255); // white above red

  // Re-sorting: green below red now; tint multiplies.
  g->sortingOrder = -1;
  b->SetColor({1, 1, 0, 1});  // yellow tint on a blue picture is black
  img = Frame();
  ExpectRgb(Px(img, 125, 75), 255, 0, 0);
  ExpectRgb(Px(img, 70, 70), 0, 0, 0);
}

TEST_F(SpriteTest, SizeFlipRotationAndSlicing) {
  Boot(200, 200);
  MakeCamera(1)->backgroundColor = Color::Black();
  // A 2x1 picture: left red, right blue.
  Image pic;
  pic.width = 2;
  pic.height = 1;
  pic.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
  auto two = Sprite::FromTexture(Texture::FromImage(std::move(pic)), 0.5f, 0.5f, 2);  // 1 x 0.5 units
  auto* r = Add("pair", two, {0, 0.5f, 0});
  r->size = Vec2{1.6f, 0.4f};  // pixels 20..180 across, 30..70 down
  Image img = Frame();
  ExpectRgb(Px(img, 30, 50), 255, 0, 0, 8);
  ExpectRgb(Px(img, 170, 50), 0, 0, 255, 8);
  ExpectRgb(Px(img, 10, 50), 0, 0, 0);
  r->flipX = true;
  img = Frame();
  ExpectRgb(Px(img, 30, 50), 0, 0, 255, 8);
  ExpectRgb(Px(img, 170, 50), 255, 0, 0, 8);
  // A quarter turn anticlockwise puts the picture's left (red) half below its centre. The
  // quad stays axis-aligned while its picture turns, which SDL's fast path cannot draw.
  Image wide;
  wide.width = 40;
  wide.height = 20;
  wide.rgba.resize(40 * 20 * 4);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = wide.at(x, y);
      p[0] = x < 20 ? 255 : 0;
      p[2] = x < 20 ? 0 : 255;
      p[3] = 255;
    }
  r->sprite = Sprite::FromTexture(Texture::FromImage(std::move(wide)), 0.5f, 0.5f, 40);  // 1 x 0.5 units
  r->size.reset();
  r->flipX = false;
  r->object()->localRotation = 90;
  img = Frame();
  ExpectRgb(Px(img, 100, 30), 0, 0, 255, 30);   // top: the right half
  ExpectRgb(Px(img, 100, 70), 255, 0, 0, 30);   // bottom: the left half
  ExpectRgb(Px(img, 70, 50), 0, 0, 0);          // only 0.5 units wide now (x 75..125)
  ExpectRgb(Px(img, 130, 50), 0, 0, 0);

  // Nine-slice: a 30 px picture with a 10 px white border around black, stretched to 1.6 units
  // at 100 px a unit: the border stays 10 px of texture = 0.1 units = 10 screen px wide.
  r->object()->SetActive(false);
  Image nine;
  nine.width = nine.height = 30;
  nine.rgba.assign(30 * 30 * 4, 255);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x) nine.at(x, y)[0] = nine.at(x, y)[1] = nine.at(x, y)[2] = 0;
  auto frame = Sprite::FromTexture(Texture::FromImage(std::move(nine)), 0.5f, 0.5f, 100);
  frame->borderL = frame->borderR = frame->borderT = frame->borderB = 10;
  auto* s = Add("frame", frame, {0, 0, 0});
  s->drawMode = SpriteDrawMode::Sliced;
  s->size = Vec2{1.6f, 1.6f};  // pixels 20..180
  img = Frame();
  ExpectRgb(Px(img, 24, 100), 255, 255, 255, 10);  // left border
  ExpectRgb(Px(img, 100, 24), 255, 255, 255, 10);  // top border
  ExpectRgb(Px(img, 100, 100), 0, 0, 0, 10);       // stretched centre
  ExpectRgb(Px(img, 60, 60), 0, 0, 0, 10);
}

TEST_F(SpriteTest, CamerasDrawInDepthOrderAndCull) {
  Boot(200, 200);
  Camera* back = MakeCamera(1, {0, 0, -10}, "Back");
  back->backgroundColor = Color::FromRGBA8(0, 0, 80);
  back->cullingMask = 1u << 0;
  // The second camera covers the right half only, draws layer 1 and clears to grey.
  Camera* front = MakeCamera(1, {0, 0, -10}, "Front");
  front->depth = 1;
  front->viewportX = 0.5f;
  front->viewportW = 0.5f;
  front->backgroundColor = Color::FromRGBA8(100, 100, 100);
  front->cullingMask = 1u << 1;
  auto* a = Object::Create("a")->AddComponent<SpriteRenderer>(Solid(200, 200, 255, 0, 0));  // fills all
  a->renderLayer = 0;
  auto* b = Object::Create("b")->AddComponent<SpriteRenderer>(Solid(20, 20, 0, 255, 0));
  b->renderLayer = 1;
  Image img = Frame();
  ExpectRgb(Px(img, 50, 100), 255, 0, 0);     // back camera's sprite on the left
  ExpectRgb(Px(img, 180, 10), 100, 100, 100); // front camera cleared its half
  ExpectRgb(Px(img, 150, 100), 0, 255, 0);    // front camera's own centre, its half is 100 px wide
  ExpectRgb(Px(img, 100, 100), 100, 100, 100);  // green is 20 px, clipped into its half only
}

TEST_F(SpriteTest, DegenerateSettingsDoNotCrash) {
  Boot(64, 64);
  Camera* cam = MakeCamera(0);  // zoomed to nothing: everything is enormous
  cam->backgroundColor = Color::Black();
  auto* s = Add("big", Solid(32, 32, 255, 0, 0), {0.001f, 0, 0});
  s->object()->localRotation = 30;  // through SDL's triangle path too
  Add("big2", Solid(32, 32, 0, 255, 0), {0, 0, 0});
  auto* empty = Object::Create("nothing")->AddComponent<SpriteRenderer>();  // no sprite, no size
  (void)empty;
  auto* zero = Add("zero", Solid(4, 4, 0, 0, 255), {0, 0, 0}, 9);
  zero->size = Vec2{0, 0};
  Image img = Frame();
  ASSERT_EQ(img.width, 64);
  ExpectRgb(Px(img, 32, 32), 0, 255, 0);  // the later sprite covers the whole view
  cam->orthographicSize = -3;  // nonsense, treated as tiny
  cam->viewportW = 0;          // and no area at all: the camera draws nothing
  cam->backgroundColor = Color::White();
  img = Frame();
  ASSERT_EQ(img.width, 64);
  ExpectRgb(Px(img, 32, 32), 0, 0, 0);  // the renderer's own clear colour
}
