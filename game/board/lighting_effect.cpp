/*
 * Draws a jagged line between two points, reshapes it frame by frame and then removes its own
 * object. MakeLightingObject builds an object with two line renderers and the effect that feeds
 * them both. SetLight must follow: it stores the ends, sets the first points and starts Flicker,
 * the sequence that redraws the line and finally destroys the object. Without that call nothing
 * here would remove it.
 */
#include "game/board/lighting_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/render/line_renderer.h"
#include "engine/seq/seq.h"

namespace tf {

using eng::Vec3;

namespace {

// Ken Perlin's reference permutation, doubled so lookups never wrap.
const int* Perm() {
  // Built on the first call and then reused. Entry i repeats entry i & 255, so p[300] equals
  // p[44].
  static int p[512];
  static bool made = false;
  if (!made) {
    static const int base[256] = {
        151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
        8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
        117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
        71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
        55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
        18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
        124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
        28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
        129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
        242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
        181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
        67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
    for (int i = 0; i < 512; ++i) p[i] = base[i & 255];
    made = true;
  }
  return p;
}

// Has zero slope at t = 0 and t = 1, so neighbouring noise cells join without a crease; Fade(0.5)
// is 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Grad(int h, float x, float y) {
  // The low three bits of the hash pick one of eight directions: h = 10 gives 10 & 7 = 2, so x -
  // y.
  switch (h & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

}  // namespace

// Lines flicker on their own numbers, never on the game's (a replayed level stays the same).
uint32_t LightingEffect::NextSeed() {
  static uint32_t next = 0x9e3779b9u;
  // The initializer of rng_ takes one step per effect, so lines made in the same frame still get
  // different seeds.
  next = next * 1664525u + 1013904223u;
  return next;
}

float LightingEffect::PerlinNoise(float x, float y) {
  const int* p = Perm();
  // The mask also brings negative cells into range: floor(-0.5) is -1, and -1 & 255 is 255. With
  // xi and yi at most 255, the largest index below is 255 + 255 + 1 = 511, the last entry.
  int xi = (int)std::floor(x) & 255, yi = (int)std::floor(y) & 255;
  float xf = x - std::floor(x), yf = y - std::floor(y);
  float u = Fade(xf), v = Fade(yf);
  int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1], ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
  float x1 = eng::Lerp(Grad(aa, xf, yf), Grad(ba, xf - 1, yf), u);
  float x2 = eng::Lerp(Grad(ab, xf, yf - 1), Grad(bb, xf - 1, yf - 1), u);
  // The raw value lies within about +-1; map it onto 0 .. 1.
  return std::clamp((eng::Lerp(x1, x2, v) + 1.f) * 0.5f, 0.f, 1.f);
}

void LightingEffect::SetLight(Vec3 p1, Vec3 p2) {
  pos1 = p1.xy();
  pos2 = p2.xy();
  UpdatePoints();
  eng::StartSeq(this, Flicker());
}

void LightingEffect::UpdatePoints() {
  std::uniform_real_distribution<float> unit(0.f, 1.f), sym(-1.f, 1.f);
  posList.resize(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    float t = (float)i / kPoints;
    Vec3 p{eng::Lerp(pos1.x, pos2.x, t), eng::Lerp(pos1.y, pos2.y, t), 0};
    // Noise of 0 .. 1 times a factor of -1 .. 1 keeps the offset within one unit up or down.
    if (perlin) p.y += PerlinNoise(unit(rng_), unit(rng_)) * sym(rng_);
    posList[i] = p;
  }
  if (line) line->SetPositions(posList);
  if (glow) glow->SetPositions(posList);
}

eng::Seq<> LightingEffect::Flicker() {
  // One sequence both flickers and ends the line: a magic ball draws a hundred of them.
  const double end = eng::GameTime().time + kLifetime;
  for (;;) {
    co_await eng::EndOfFrame();
    // The tolerance ends the line on a frame that rounding puts just short of the end time, not
    // one frame later.
    if (eng::GameTime().time >= end - 1e-6) break;
    UpdatePoints();
  }
  eng::Object::Destroy(object());
}

eng::Object* MakeLightingObject(eng::Object* parent) {
  eng::Object* o = eng::Object::Create("Lighting", parent);
  // The glow is drawn first: a wide faint line under the bright one, on the same object.
  auto* glow = o->AddComponent<eng::LineRenderer>();
  glow->startWidth = 0.34f;
  glow->endWidth = 0.16f;
  glow->startColor = {0.45f, 0.75f, 1.f, 0.35f};
  glow->endColor = {0.7f, 0.5f, 1.f, 0.25f};
  glow->sortingOrder = 44;
  auto* line = o->AddComponent<eng::LineRenderer>();
  line->startWidth = 0.12f;
  line->endWidth = 0.05f;
  line->startColor = {1.f, 1.f, 1.f, 1.f};
  line->endColor = {0.75f, 0.9f, 1.f, 0.9f};
  line->sortingOrder = 45;
  auto* fx = o->AddComponent<LightingEffect>();
  fx->line = line;
  fx->glow = glow;
  return o;
}

}  // namespace tf
