#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/render/graphics.h"

namespace eng {

// Pixels in 0xAARRGGBB words. Pictures are premultiplied by their alpha.
struct SoftSurface {
  uint32_t* pixels = nullptr;
  int pitch = 0;  // in pixels
  int w = 0, h = 0;
};
struct SoftPicture {
  const uint32_t* pixels = nullptr;
  int w = 0, h = 0;
  bool opaque = false;  // every pixel has full alpha
};

// Draws an upright rectangle (x0 < x1, y0 < y1 in pixels) filled with a picture's region
// (nearest texel; u1 < u0 or v1 < v0 mirror it) or solid colour, tinted and alpha-blended,
// clipped to `clip`. SDL's own software path is several times slower for tinted or scaled
// pictures, which is most of what the game draws.
void SoftFillRect(const SoftSurface& dst, const ClipRect& clip, float x0, float y0, float x1, float y1,
                  const SoftPicture* pic, float u0, float v0, float u1, float v1, uint8_t r, uint8_t g, uint8_t b,
                  uint8_t a);

// Turns straight-alpha ARGB pixels into premultiplied ones, in place.
void PremultiplyArgb(uint32_t* px, size_t n);

}  // namespace eng
