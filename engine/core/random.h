#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The game's one seeded generator.
class Random {
 public:
  void Seed(uint32_t s) { gen_.seed(s); seed_ = s; }
  uint32_t seed() const { return seed_; }
  // Integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(gen_);
  }
  // Float in [min, max].
  float Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(gen_);
  }
  float Value() { return Range(0.f, 1.f); }
  std::mt19937& generator() { return gen_; }

 private:
  std::mt19937 gen_{5489u};
  uint32_t seed_ = 5489u;
};

}  // namespace eng
