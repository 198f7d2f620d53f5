/*
 * Small value types for positions, colours and transforms. A position, an angle in degrees and a
 * scale become a matrix through Affine::TRS, operator* chains parent and child, and Inverse leads
 * back from world to local. RotationDeg and Scale split a matrix again and belong together as a
 * pair.
 */
#pragma once
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  static constexpr Vec3 One() { return {1, 1, 1}; }
};

// t is not clamped, so values outside 0..1 extrapolate: from 0 to 10 with t = 1.5 gives 15.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Colour with components in 0..1, as the art and tweens use them.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color FromRGBA8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }
};

inline Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

// A 2D affine map (rotation, scale, translation) with a separate depth, for transforms.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a*x + c*y + tx; y' = b*x + d*y + ty
  float tz = 0, sz = 1;

  // Scales first, then rotates, then moves. With pos (10, 0), 90 degrees and scale (2, 1), the
  // point (1, 0) goes to (2, 0), then (0, 2), then (10, 2).
  static Affine TRS(Vec3 pos, float rotDeg, Vec3 scale) {
    // Most objects are not rotated: cos(±0) is 1 and sin(±0) is the same zero, exactly.
    float r = rotDeg * kDegToRad, cs = rotDeg == 0 ? 1.f : std::cos(r), sn = rotDeg == 0 ? r : std::sin(r);
    Affine m;
    m.a = cs * scale.x; m.b = sn * scale.x;
    m.c = -sn * scale.y; m.d = cs * scale.y;
    m.tx = pos.x; m.ty = pos.y; m.tz = pos.z; m.sz = scale.z;
    return m;
  }
  Affine operator*(const Affine& o) const {  // this applied after o
    Affine m;
    m.a = a * o.a + c * o.b; m.b = b * o.a + d * o.b;
    m.c = a * o.c + c * o.d; m.d = b * o.c + d * o.d;
    m.tx = a * o.tx + c * o.ty + tx; m.ty = b * o.tx + d * o.ty + ty;
    // Depth composes apart from x and y: tz 5 and sz 2 over an inner depth of 3 give 11.
    m.tz = tz + sz * o.tz; m.sz = sz * o.sz;
    return m;
  }
  Vec3 Apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, tz + sz * p.z}; }
  // Leaves out the translation, since a direction has no position.
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine Inverse() const {
    float det = a * d - b * c;
    Affine m;
    // A zero x or y scale has no inverse; the identity is returned rather than dividing by zero.
    if (det == 0) return m;
    float id = 1.f / det;
    m.a = d * id; m.b = -b * id; m.c = -c * id; m.d = a * id;
    // The inverse must send (tx, ty) to the origin, so the offset goes through the inverted
    // matrix, negated.
    m.tx = -(m.a * tx + m.c * ty); m.ty = -(m.b * tx + m.d * ty);
    m.sz = sz != 0 ? 1.f / sz : 0; m.tz = -tz * m.sz;
    return m;
  }
  // The angle of the mapped x axis, within -180..180, so 270 degrees reads back as -90.
  float RotationDeg() const { return std::atan2(b, a) / kDegToRad; }
  Vec3 Scale() const {
    float sx = std::sqrt(a * a + b * b), sy = std::sqrt(c * c + d * d);
    // A mirror is reported on y whichever axis was flipped: scale (-1, 1) reads back as (1, -1)
    // plus a half turn from RotationDeg.
    if (a * d - b * c < 0) sy = -sy;
    return {sx, sy, sz};
  }
};

}  // namespace eng
