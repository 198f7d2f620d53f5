#include "engine/render/soft_raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {

namespace {

inline uint32_t Div255(uint32_t v) { return (v + 1 + (v >> 8)) >> 8; }

// Premultiplied src over dst, two channels per multiply.
inline uint32_t Over(uint32_t dst, uint32_t src) {
  uint32_t ia = 255 - (src >> 24);
  if (ia == 0) return src;
  if (ia == 255) return dst;
  uint32_t rb = (dst & 0x00FF00FFu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return src + rb + ag;
}

// Premultiplied pixel scaled channel by channel (the tint, premultiplied too).
inline uint32_t Tint(uint32_t s, uint32_t mr, uint32_t mg, uint32_t mb, uint32_t ma) {
  return (Div255((s >> 24) * ma) << 24) | (Div255(((s >> 16) & 0xFF) * mr) << 16) |
         (Div255(((s >> 8) & 0xFF) * mg) << 8) | Div255((s & 0xFF) * mb);
}

// a + (b - a) * w / 256 on all four channels, two per multiply.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t iw = 256 - w;
  uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace

void PremultiplyArgb(uint32_t* px, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t p = px[i], a = p >> 24;
    if (a == 255) continue;
    px[i] = (a << 24) | (Div255(((p >> 16) & 0xFF) * a) << 16) | (Div255(((p >> 8) & 0xFF) * a) << 8) |
            Div255((p & 0xFF) * a);
  }
}

void SoftFillRect(const SoftSurface& dst, const ClipRect& clip, float x0, float y0, float x1, float y1,
                  const SoftPicture* pic, float u0, float v0, float u1, float v1, uint8_t cr, uint8_t cg, uint8_t cb,
                  uint8_t ca) {
  if (ca == 0 || !(x1 > x0) || !(y1 > y0)) return;
  // Far-off corners (a camera zoomed to nothing, say) must not overflow the integer maths.
  const float lim = 1e7f;
  if (x1 < -lim || y1 < -lim || x0 > lim || y0 > lim) return;
  x0 = std::max(x0, -lim);
  y0 = std::max(y0, -lim);
  x1 = std::min(x1, lim);
  y1 = std::min(y1, lim);
  // Pixels whose centres fall inside the rectangle.
  int cx0 = std::max({clip.x, 0, (int)std::ceil(x0 - 0.5f)});
  int cy0 = std::max({clip.y, 0, (int)std::ceil(y0 - 0.5f)});
  int cx1 = std::min({clip.x + clip.w, dst.w, (int)std::ceil(x1 - 0.5f)});
  int cy1 = std::min({clip.y + clip.h, dst.h, (int)std::ceil(y1 - 0.5f)});
  if (cx0 >= cx1 || cy0 >= cy1) return;

  // The tint, premultiplied: colour channels carry its alpha.
  const uint32_t ma = ca, mr = Div255(cr * ma), mg = Div255(cg * ma), mb = Div255(cb * ma);
  if (!pic || !pic->pixels) {
    uint32_t solid = (ma << 24) | (mr << 16) | (mg << 8) | mb;
    for (int y = cy0; y < cy1; ++y) {
      uint32_t* row = dst.pixels + (size_t)y * dst.pitch;
      if (ma == 255)
        std::fill(row + cx0, row + cx1, solid);
      else
        for (int x = cx0; x < cx1; ++x) row[x] = Over(row[x], solid);
    }
    return;
  }

  // Texel steps in 16.16 fixed point from pixel centres.
  const double sxPerPx = (double)(u1 - u0) * pic->w / (x1 - x0);
  const double syPerPx = (double)(v1 - v0) * pic->h / (y1 - y0);
  // Scaled by a whole ratio, pixel centres land on texel edges, where a float's last bit in
  // the uv decides which texel shows: the start is snapped to 1/256 texel, so a picture cut
  // from an atlas (uv x / atlas width) samples as it does alone (uv 0).
  auto snap = [](double t) { return std::nearbyint(t * 256.0) / 256.0; };
  const double sxStart = snap((double)u0 * pic->w + (cx0 + 0.5 - x0) * sxPerPx);
  const double syStart = snap((double)v0 * pic->h + (cy0 + 0.5 - y0) * syPerPx);
  const int64_t fx0 = (int64_t)std::floor(sxStart * 65536.0), fdx = (int64_t)std::llround(sxPerPx * 65536.0);
  const int maxX = pic->w - 1, maxY = pic->h - 1;
  const bool plain = cr == 255 && cg == 255 && cb == 255 && ca == 255;
  const int n = cx1 - cx0;
  if (std::abs(sxPerPx) < 0.9 || std::abs(syPerPx) < 0.9) {
    // Enlarged: blend the four nearest texels, or the picture turns blocky.
    static thread_local std::vector<int> c0, c1;
    static thread_local std::vector<uint32_t> cw;
    c0.resize(n);
    c1.resize(n);
    cw.resize(n);
    for (int i = 0; i < n; ++i) {
      double sx = sxStart + i * sxPerPx - 0.5;
      double fl = std::floor(sx);
      c0[i] = std::clamp((int)fl, 0, maxX);
      c1[i] = std::clamp((int)fl + 1, 0, maxX);
      cw[i] = (uint32_t)std::clamp((int)((sx - fl) * 256.0), 0, 256);
    }
    for (int y = cy0; y < cy1; ++y) {
      double sy = syStart + (y - cy0) * syPerPx - 0.5;
      double fl = std::floor(sy);
      const uint32_t* r0 = pic->pixels + (size_t)std::clamp((int)fl, 0, maxY) * pic->w;
      const uint32_t* r1 = pic->pixels + (size_t)std::clamp((int)fl + 1, 0, maxY) * pic->w;
      uint32_t wy = (uint32_t)std::clamp((int)((sy - fl) * 256.0), 0, 256);
      uint32_t* row = dst.pixels + (size_t)y * dst.pitch + cx0;
      for (int i = 0; i < n; ++i) {
        uint32_t top = Mix(r0[c0[i]], r0[c1[i]], cw[i]), bottom = Mix(r1[c0[i]], r1[c1[i]], cw[i]);
        uint32_t px = Mix(top, bottom, wy);
        row[i] = Over(row[i], plain ? px : Tint(px, mr, mg, mb, ma));
      }
    }
    return;
  }
  // Texel column for each output column, computed once per rectangle.
  static thread_local std::vector<int> cols;
  cols.resize(n);
  for (int i = 0; i < n; ++i) cols[i] = std::clamp((int)((fx0 + fdx * i) >> 16), 0, maxX);
  const int* col = cols.data();
  for (int y = cy0; y < cy1; ++y) {
    int ty = std::clamp((int)std::floor(syStart + (y - cy0) * syPerPx), 0, maxY);
    const uint32_t* src = pic->pixels + (size_t)ty * pic->w;
    uint32_t* row = dst.pixels + (size_t)y * dst.pitch + cx0;
    if (plain && pic->opaque) {
      for (int i = 0; i < n; ++i) row[i] = src[col[i]];
    } else if (plain) {
      for (int i = 0; i < n; ++i) row[i] = Over(row[i], src[col[i]]);
    } else {
      for (int i = 0; i < n; ++i) row[i] = Over(row[i], Tint(src[col[i]], mr, mg, mb, ma));
    }
  }
}

}  // namespace eng
