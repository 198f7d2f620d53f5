// Shows sprites (sorted, tinted, faded, rotated, sliced), a jittering line, a trail, a looping
// particle effect and an animated sprite, so the renderers can be checked by eye.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/boot/boot.h"
#include "engine/render/animator.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"

using namespace eng;

namespace {

// A rounded tile picture with a darker rim, drawn in code.
SpritePtr TilePicture(int w, int h, Color face, float ppu) {
  Image img;
  img.width = w;
  img.height = h;
  // The cast comes first so that the whole product is computed in size_t rather than int.
  img.rgba.resize((size_t)w * h * 4);
  // The radius follows the width alone. It has to exceed the 4-pixel rim, or the rim test below
  // holds for every pixel and no face is left: a width of 22 gives 3.96, while 24, the smallest
  // used here, gives 4.32.
  float r = w * 0.18f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // dx and dy tell how far the pixel lies outside the inner rectangle that holds the corner
      // circles' centres, and are 0 within it. So d is a true distance in the corners and a plain
      // edge distance along the sides.
      float dx = std::max({r - x, 0.f, x - (w - 1 - r)}), dy = std::max({r - y, 0.f, y - (h - 1 - r)});
      float d = std::sqrt(dx * dx + dy * dy);
      // Coverage falls from 1 to 0 over one pixel around the radius, which smooths the corners.
      // For a width of 64, r is 11.52: the corner pixel has d = 16.3 and vanishes, while one
      // halfway along the left edge has d = 11.52 and gets 0.5.
      float cover = std::clamp(r - d + 0.5f, 0.f, 1.f);
      bool rim = d > r - 4 || x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
      float k = rim ? 0.6f : 1.f - 0.25f * y / h;
      uint8_t* p = img.at(x, y);
      // The colour is not multiplied by the coverage, and the face's own alpha is ignored.
      // Components must lie in 0 to 1 to fit a byte.
      p[0] = (uint8_t)(face.r * k * 255);
      p[1] = (uint8_t)(face.g * k * 255);
      p[2] = (uint8_t)(face.b * k * 255);
      p[3] = (uint8_t)(cover * 255);
    }
  return Sprite::FromTexture(Texture::FromImage(std::move(img)), 0.5f, 0.5f, ppu);
}

// Moves its object round a circle, for the trail.
struct Orbit : Component {
  float radius = 1.5f, speed = 2.f;
  Vec3 centre;
  void Update() override {
    // The angle comes from the engine's total time, not from a sum of frame steps, so the path
    // doesn't depend on the frame rate. The position is overwritten on each update; to move the
    // circle, change centre.
    float t = (float)Engine::Get().time().time * speed;
    object()->localPosition = {centre.x + radius * std::cos(t), centre.y + radius * std::sin(t), 0};
  }
};

// Jitters a ten-point line between two ends every frame, like a lightning bolt.
struct Bolt : Component {
  LineRenderer* line = nullptr;
  void LateUpdate() override {
    std::vector<Vec3> pts;
    for (int i = 0; i < 10; ++i) {
      float t = i / 10.f;
      // The first point gets no offset, so the bolt stays anchored at (-3, 5.5) while the rest
      // flickers.
      pts.push_back({Lerp(-3.f, 3.f, t), 5.5f + (i ? Rng().Range(-0.25f, 0.25f) : 0.f), 0});
    }
    line->SetPositions(std::move(pts));
  }
};

}  // namespace

int main(int argc, char** argv) {
  EngineOptions o;
  o.headless = false;
  o.manualClock = false;
  // Negative means no frame count was given, which is settled after the scene is built.
  int frames = -1;
  std::string shot;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless") {
      o.headless = true;
      o.manualClock = true;
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--screenshot" && i + 1 < argc) {
      shot = argv[++i];
    } else if (a == "--window" && i + 1 < argc) {
      // sscanf must fill both numbers: "540x960" gives 2, while "540" gives 1 and is refused, as
      // is a zero or negative size.
      if (std::sscanf(argv[++i], "%dx%d", &o.windowWidth, &o.windowHeight) != 2 || o.windowWidth <= 0 ||
          o.windowHeight <= 0) {
        std::fprintf(stderr, "render_check: --window wants WxH, e.g. 540x960\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: render_check [--headless] [--frames N] [--screenshot FILE] [--window WxH]\n");
      return 2;
    }
  }
  o.dataDir = (std::filesystem::temp_directory_path() / "tilefall_render_check").string();
  auto engine = CreateEngine(o);

  auto* camObj = Object::Create("Main Camera");
  camObj->localPosition = {0, 0, -10};
  auto* cam = camObj->AddComponent<Camera>();
  // The scene reaches from y = -7.5, the lowest point of the comet's circle, to the objects
  // centred at 6.5, so a smaller view would cut it off.
  cam->orthographicSize = 8;
  cam->backgroundColor = Color::FromRGBA8(34, 52, 78);

  // A frame behind the board, nine-sliced from a small picture.
  auto frame = TilePicture(48, 48, {0.55f, 0.35f, 0.2f, 1}, 40);
  // The border of 14 must cover the picture's rounded corners, whose radius is 48 * 0.18 = 8.64,
  // or slicing would stretch them. A strip of 20 pixels is left in the middle to stretch.
  frame->borderL = frame->borderR = frame->borderT = frame->borderB = 14;
  auto* board = Object::Create("Board");
  auto* boardSr = board->AddComponent<SpriteRenderer>(frame);
  boardSr->drawMode = SpriteDrawMode::Sliced;
  boardSr->size = Vec2{7.4f, 9.4f};
  boardSr->sortingOrder = -10;

  Color faces[] = {{0.95f, 0.92f, 0.85f, 1}, {0.75f, 0.9f, 0.7f, 1}, {0.8f, 0.85f, 1, 1}, {1, 0.8f, 0.75f, 1}};
  SpritePtr tiles[4];
  for (int i = 0; i < 4; ++i) tiles[i] = TilePicture(64, 80, faces[i], 64);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 6; ++col) {
      auto* t = Object::Create("tile", board);
      t->localPosition = {-2.9f + col * 1.16f, -3.9f + row * 1.12f, 0};
      // One step along a row adds 3 and one step up a column adds 7, neither a multiple of 4, so
      // direct neighbours never share a picture.
      auto* sr = t->AddComponent<SpriteRenderer>(tiles[(row * 7 + col * 3) % 4]);
      // Each row sorts above the one before it; the whole board uses 0 to 7, between the frame at
      // -10 and the effects from 40 up.
      sr->sortingOrder = row;
      // Picks the five tiles whose row and column add up to 4, a diagonal, since the next match,
      // 13, is beyond the largest sum of 12.
      if ((row + col) % 9 == 4) sr->SetAlpha(0.5f);
      // Matches products 5 and 16 on this grid, which are three tiles: (1, 5), (5, 1) and (4, 4).
      if ((row * col) % 11 == 5) t->localRotation = 12;
    }

  auto* boltObj = Object::Create("Bolt");
  auto* line = boltObj->AddComponent<LineRenderer>();
  line->startWidth = 0.18f;
  line->endWidth = 0.06f;
  line->startColor = {0.7f, 0.9f, 1, 1};
  line->endColor = {1, 1, 0.6f, 0.8f};
  line->sortingOrder = 50;
  // Bolt uses its line without a null check, so it must be set before the first frame runs.
  boltObj->AddComponent<Bolt>()->line = line;

  auto* comet = Object::Create("Comet");
  auto* orbit = comet->AddComponent<Orbit>();
  orbit->centre = {0, -6};
  comet->AddComponent<SpriteRenderer>(TilePicture(24, 24, {1, 0.9f, 0.3f, 1}, 48))->sortingOrder = 61;
  auto* trail = comet->AddComponent<TrailRenderer>();
  trail->time = 0.6f;
  trail->startWidth = 0.4f;
  trail->startColor = {1, 0.8f, 0.2f, 1};
  trail->endColor = {1, 0.2f, 0.1f, 0};
  trail->sortingOrder = 60;

  auto* fx = Object::Create("Fireworks");
  fx->localPosition = {2.5f, 6.5f, 0};
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->looping = true;
  ps->duration = 1.2f;
  // The longest particle life, 1.1, is shorter than the duration of 1.2, so one burst has died out
  // before the loop starts the next.
  ps->bursts = {{0, 60}};
  ps->startSpeedMin = 1.5f;
  ps->startSpeedMax = 3.5f;
  ps->startLifetimeMin = 0.6f;
  ps->startLifetimeMax = 1.1f;
  ps->startSizeMin = 0.12f;
  ps->startSizeMax = 0.25f;
  ps->gravity = {0, -3};
  ps->startColor = {1, 0.5f, 0.2f, 1};
  ps->startColorAlt = {1, 1, 0.4f, 1};
  ps->colorOverLifeEnd = {1, 1, 1, 0};
  ps->sizeOverLifeEnd = 0.3f;
  ps->sortingOrder = 70;
  // A fixed seed makes the effect's random choices repeat from run to run.
  ps->Seed(1);

  // A chest that bounces in a loop through its animator.
  auto clip = std::make_shared<AnimationClip>();
  clip->loop = true;
  // The first and last keys are equal in both tracks, so the loop restarts without a jump.
  clip->Track(AnimProperty::Scale, {}, AnimInterp::Smooth).keys = {{0, 1}, {0.4f, 1.25f}, {0.8f, 1}};
  clip->Track(AnimProperty::Rotation, {}, AnimInterp::Smooth).keys = {{0, -8}, {0.4f, 8}, {0.8f, -8}};
  auto ctl = std::make_shared<AnimatorController>();
  ctl->AddState("Bounce", clip);
  auto* chest = Object::Create("Chest");
  chest->localPosition = {-3, 6.5f, 0};
  chest->AddComponent<SpriteRenderer>(TilePicture(80, 64, {0.85f, 0.6f, 0.2f, 1}, 64))->sortingOrder = 40;
  chest->AddComponent<Animator>(ctl);

  // A headless run without a count stops after 60 frames instead of running on; an explicit 0 is
  // kept.
  if (frames < 0 && o.headless) frames = 60;
  if (frames >= 0)
    engine->RunFrames(frames);
  else
    engine->Run();
  int rc = 0;
  // The screenshot is taken after the last frame, and a failure to save it is reported through
  // exit status 1.
  if (!shot.empty() && !engine->Service<Renderer>()->SaveScreenshot(shot)) rc = 1;
  return rc;
}
