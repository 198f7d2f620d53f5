/*
 * Turns a sprite, or a plain tinted rectangle when there is none, into triangles in screen pixels.
 * Render takes the local box around the pivot, has BuildSpriteMesh transform and project it, and
 * submits the result through the view unless it misses the camera's rectangle. BuildSpriteMesh
 * keeps no state of its own and appends to the caller's lists, so one pair of lists can gather
 * several pictures.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>

namespace eng {

// An explicit size wins over the sprite's own. With neither, the size is zero and Render draws
// nothing.
Vec2 SpriteRenderer::drawnSize() const {
  if (size) return *size;
  if (!sprite) return {0, 0};
  return {sprite->widthUnits(), sprite->heightUnits()};
}

void SpriteRenderer::LocalBounds(Vec2& min, Vec2& sz) const {
  sz = drawnSize();
  // Without a sprite the box is centred on the object: a size of 2 by 1 gives a min corner of (-1,
  // -0.5).
  float px = sprite ? sprite->pivotX : 0.5f, py = sprite ? sprite->pivotY : 0.5f;
  min = {-px * sz.x, -py * sz.y};
}

void BuildSpriteMesh(const Sprite* sprite, const Affine& m, const RenderView& view, Vec2 min, Vec2 size, Color color,
                     bool flipX, bool flipY, bool sliced, std::vector<Vertex>& verts, std::vector<int>& idx) {
  const Texture* tex = sprite ? sprite->texture.get() : nullptr;
  float tw = tex && tex->width() > 0 ? (float)tex->width() : 1.f;
  float th = tex && tex->height() > 0 ? (float)tex->height() : 1.f;
  // Texture rows run top to bottom; the region is in pixels from the top-left.
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (sprite && tex) {
    u0 = sprite->region.x / tw;
    u1 = (sprite->region.x + sprite->region.w) / tw;
    v0 = sprite->region.y / th;
    v1 = (sprite->region.y + sprite->region.h) / th;
  }
  // Columns and rows of the grid: 2 stops for a plain quad, 4 for nine-slice.
  float xs[4], ys[4], us[4], vs[4];
  int n = 2;
  xs[0] = min.x;
  xs[1] = min.x + size.x;
  ys[0] = min.y;
  ys[1] = min.y + size.y;
  us[0] = u0;
  us[1] = u1;
  vs[0] = v1;  // bottom of the picture at the bottom of the quad
  vs[1] = v0;
  if (sliced && sprite && tex && (sprite->borderL | sprite->borderR | sprite->borderT | sprite->borderB)) {
    float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.f;
    float l = sprite->borderL / ppu, r = sprite->borderR / ppu, b = sprite->borderB / ppu, t = sprite->borderT / ppu;
    // Too small for its borders: shrink them in proportion, as a player would expect.
    float fx = (l + r) > std::abs(size.x) && (l + r) > 0 ? std::abs(size.x) / (l + r) : 1.f;
    // Borders of 30 + 30 pixels at 100 per unit need 0.6 units; a height of 0.3 gives a factor of
    // 0.5, so each border takes 0.15 and the middle row closes to nothing.
    float fy = (b + t) > std::abs(size.y) && (b + t) > 0 ? std::abs(size.y) / (b + t) : 1.f;
    l *= fx;
    r *= fx;
    b *= fy;
    t *= fy;
    n = 4;
    xs[0] = min.x;
    xs[1] = min.x + l;
    xs[2] = min.x + size.x - r;
    xs[3] = min.x + size.x;
    ys[0] = min.y;
    ys[1] = min.y + b;
    ys[2] = min.y + size.y - t;
    ys[3] = min.y + size.y;
    us[0] = u0;
    // The inner texture stops use the unshrunk borders, so a shrunk border still shows its whole
    // strip of the picture.
    us[1] = (sprite->region.x + sprite->borderL) / tw;
    us[2] = (sprite->region.x + sprite->region.w - sprite->borderR) / tw;
    us[3] = u1;
    vs[0] = v1;
    vs[1] = (sprite->region.y + sprite->region.h - sprite->borderB) / th;
    vs[2] = (sprite->region.y + sprite->borderT) / th;
    vs[3] = v0;
  }
  // Flipping mirrors the picture about the object's origin.
  float sx = flipX ? -1.f : 1.f, sy = flipY ? -1.f : 1.f;
  // Indices count from what the list already holds, so an appended mesh never points at earlier
  // vertices.
  int base = (int)verts.size();
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      float lx = xs[i] * sx, ly = ys[j] * sy;
      float wx = m.a * lx + m.c * ly + m.tx, wy = m.b * lx + m.d * ly + m.ty;
      Vec2 s = view.Project(wx, wy);
      verts.push_back({s.x, s.y, color, us[i], vs[j]});
    }
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      // Corners of one cell, with n vertices to a row. A plain quad in an empty list has a=0, b=1,
      // c=3, d=2 and gives triangles 0 1 3 and 3 2 0.
      int a = base + j * n + i, b = a + 1, c = a + n + 1, d = a + n;
      idx.insert(idx.end(), {a, b, c, c, d, a});
    }
}

void SpriteRenderer::Render(const RenderView& view) {
  if (tint.a <= 0.f) return;
  Vec2 min, sz;
  LocalBounds(min, sz);
  if (sz.x == 0 || sz.y == 0) return;
  Affine m = object()->WorldMatrix();
  // Cleared on each call but kept between calls, so their capacity is reused; each thread has its
  // own pair.
  static thread_local std::vector<Vertex> verts;
  static thread_local std::vector<int> idx;
  verts.clear();
  idx.clear();
  BuildSpriteMesh(sprite.get(), m, view, min, sz, tint, flipX, flipY, drawMode == SpriteDrawMode::Sliced, verts, idx);
  // Off the camera's rectangle: nothing to submit.
  float minX = verts[0].x, maxX = minX, minY = verts[0].y, maxY = minY;
  // After rotation or flipping any vertex can be the outermost one, so all of them are measured.
  for (const Vertex& v : verts) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
  }
  if (!view.Visible(minX, minY, maxX, maxY)) return;
  view.Draw(sprite ? sprite->texture.get() : nullptr, verts.data(), (int)verts.size(), idx.data(), (int)idx.size());
}

}  // namespace eng
