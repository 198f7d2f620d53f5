#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/object.h"
#include "engine/seq/seq.h"

namespace eng {
class LineRenderer;
}

namespace tf {

// The flickering line a firing boost draws to every piece it takes. It removes itself.
class LightingEffect : public eng::Component {
 public:
  static constexpr int kPoints = 10;
  static constexpr float kLifetime = 0.5f;

  std::vector<eng::Vec3> posList = std::vector<eng::Vec3>(kPoints);
  eng::LineRenderer* line = nullptr;
  eng::LineRenderer* glow = nullptr;  // a wide faint copy under the line; optional
  eng::Vec2 pos1{}, pos2{};
  bool perlin = true;

  // Starts a line between two world points; it is gone 0.5 s later.
  void SetLight(eng::Vec3 position1, eng::Vec3 position2);
  // This frame's points: i/10 of the way from pos1 to pos2, y jittered when `perlin` is on.
  void UpdatePoints();

  // Two-dimensional gradient noise with values in 0 .. 1.
  static float PerlinNoise(float x, float y);

 private:
  eng::Seq<> Flicker();
  std::mt19937 rng_{NextSeed()};
  static uint32_t NextSeed();
};

// A lightning object (line, glow and effect) under `parent`.
eng::Object* MakeLightingObject(eng::Object* parent);

}  // namespace tf
