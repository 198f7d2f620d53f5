#include "engine/render/sdl_renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/render/soft_raster.h"

namespace eng {

// ---------------------------------------------------------------- DrawList

void DrawList::Add(int layer, const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                   int indexCount, const ClipRect* clip) {
  if (!vertices || vertexCount <= 0) return;
  // Without indices the vertices are a plain triangle list.
  if (!indices || indexCount <= 0) {
    if (indices && indexCount <= 0) return;
    indexCount = vertexCount - vertexCount % 3;
    if (indexCount == 0) return;
  }
  if (clip && (clip->w <= 0 || clip->h <= 0)) return;  // nothing can show through an empty clip
  Cmd c;
  c.layer = layer;
  if (texture && !texture->image.empty()) {
    c.texture = texture;
    c.textureId = texture->id;
    c.textureAlive = texture->alive;
  }
  c.firstVertex = (int)vertices_.size();
  c.vertexCount = vertexCount;
  c.firstIndex = (int)indices_.size();
  c.indexCount = indexCount;
  if (clip) {
    c.clipped = true;
    c.clip = *clip;
  }
  vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
  if (indices) {
    for (int i = 0; i < indexCount; ++i) {
      int ix = indices[i];
      // An index outside the submitted vertices would read someone else's; drop the call.
      if (ix < 0 || ix >= vertexCount) {
        vertices_.resize(c.firstVertex);
        indices_.resize(c.firstIndex);
        Log::Warning("DrawTriangles: index out of range; call dropped");
        return;
      }
      indices_.push_back(ix);
    }
  } else {
    for (int i = 0; i < indexCount; ++i) indices_.push_back(i);
  }
  if (!cmds_.empty() && cmds_.back().layer > layer) sorted_ = false;
  cmds_.push_back(std::move(c));
}

void DrawList::Clear() {
  cmds_.clear();
  vertices_.clear();
  indices_.clear();
  sorted_ = true;
}

std::vector<int> DrawList::SortedOrder() const {
  std::vector<int> order(cmds_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = (int)i;
  if (!sorted_)
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cmds_[a].layer < cmds_[b].layer; });
  return order;
}

bool DrawList::SameAs(const DrawList& o) const {
  if (cmds_.size() != o.cmds_.size() || vertices_.size() != o.vertices_.size() || indices_.size() != o.indices_.size())
    return false;
  for (size_t i = 0; i < cmds_.size(); ++i) {
    const Cmd &a = cmds_[i], &b = o.cmds_[i];
    if (a.layer != b.layer || a.textureId != b.textureId || a.firstVertex != b.firstVertex ||
        a.vertexCount != b.vertexCount || a.firstIndex != b.firstIndex || a.indexCount != b.indexCount ||
        a.clipped != b.clipped ||
        (a.clipped && (a.clip.x != b.clip.x || a.clip.y != b.clip.y || a.clip.w != b.clip.w || a.clip.h != b.clip.h)))
      return false;
  }
  static_assert(std::is_trivially_copyable_v<Vertex>);
  return std::memcmp(vertices_.data(), o.vertices_.data(), vertices_.size() * sizeof(Vertex)) == 0 &&
         std::memcmp(indices_.data(), o.indices_.data(), indices_.size() * sizeof(int)) == 0;
}

void DrawList::Swap(DrawList& o) noexcept {
  cmds_.swap(o.cmds_);
  vertices_.swap(o.vertices_);
  indices_.swap(o.indices_);
  std::swap(sorted_, o.sorted_);
}

// ---------------------------------------------------------------- SdlCanvas

double CoveredPixels(const Vertex* v, const int* idx, int indexCount, const ClipRect& r) {
  // Each triangle cut to the rectangle edge by edge; what is left is a convex polygon.
  struct P { float x, y; };
  double total = 0;
  const float x0 = (float)r.x, y0 = (float)r.y, x1 = (float)(r.x + r.w), y1 = (float)(r.y + r.h);
  for (int k = 0; k + 3 <= indexCount; k += 3) {
    P poly[9] = {{v[idx[k]].x, v[idx[k]].y}, {v[idx[k + 1]].x, v[idx[k + 1]].y}, {v[idx[k + 2]].x, v[idx[k + 2]].y}};
    int n = 3;
    for (int edge = 0; edge < 4 && n > 0; ++edge) {
      auto inside = [&](const P& p) {
        switch (edge) {
          case 0: return p.x >= x0;
          case 1: return p.x <= x1;
          case 2: return p.y >= y0;
          default: return p.y <= y1;
        }
      };
      auto cut = [&](const P& a, const P& b) {
        float t = edge == 0 ? (x0 - a.x) / (b.x - a.x)
                  : edge == 1 ? (x1 - a.x) / (b.x - a.x)
                  : edge == 2 ? (y0 - a.y) / (b.y - a.y)
                              : (y1 - a.y) / (b.y - a.y);
        return P{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      };
      P out[9];
      int m = 0;
      for (int i = 0; i < n; ++i) {
        const P& a = poly[i];
        const P& b = poly[(i + 1) % n];
        bool ia = inside(a), ib = inside(b);
        if (ia) out[m++] = a;
        if (ia != ib && m < 9) out[m++] = cut(a, b);
      }
      n = m;
      std::copy(out, out + m, poly);
    }
    double area = 0;
    for (int i = 0; i < n; ++i) {
      const P& a = poly[i];
      const P& b = poly[(i + 1) % n];
      area += (double)a.x * b.y - (double)b.x * a.y;
    }
    total += std::abs(area) * 0.5;
  }
  return total;
}

namespace {
uint8_t ToByte(float f) { return (uint8_t)std::lround(std::clamp(f, 0.f, 1.f) * 255.f); }
SDL_Vertex ToSdl(const Vertex& v) {
  SDL_Vertex sv;
  sv.position = {v.x, v.y};
  sv.color = {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)};
  sv.tex_coord = {v.u, v.v};
  return sv;
}
bool Near(float a, float b) { return std::abs(a - b) < 1e-3f; }
bool SameColor(const Color& a, const Color& b) {
  return ToByte(a.r) == ToByte(b.r) && ToByte(a.g) == ToByte(b.g) && ToByte(a.b) == ToByte(b.b) &&
         ToByte(a.a) == ToByte(b.a);
}
}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* r) : renderer_(r) {
  SDL_RendererInfo info{};
  if (r && SDL_GetRendererInfo(r, &info) == 0) {
    sdlSoftware_ = info.flags & SDL_RENDERER_SOFTWARE;
    if (!sdlSoftware_)
      for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        uploadsRgba_ |= info.texture_formats[i] == SDL_PIXELFORMAT_RGBA32;
  }
}

SdlCanvas::~SdlCanvas() {
  if (cacheTexture_) SDL_DestroyTexture(cacheTexture_);
  for (auto& [id, e] : cache_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

void SdlCanvas::SetReleaseSources(bool on) { releaseSources_ = on; }

void SdlCanvas::SetSoftTarget(SDL_Surface* s) {
  soft_ = SoftSurface{};
  if (s && s->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(s))
    soft_ = SoftSurface{(uint32_t*)s->pixels, s->pitch / 4, s->w, s->h};
}

SdlCanvas::Entry* SdlCanvas::Upload(const Texture& t) {
  auto it = cache_.find(t.id);
  if (it != cache_.end()) {
    if (!it->second.alive.expired()) return it->second.failed ? nullptr : &it->second;
    // Never reuse an upload of a freed texture.
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    cache_.erase(it);
  }
  if (!t.EnsurePixels()) return nullptr;
  const Image& img = t.image;
  Entry e;
  e.alive = t.alive;
  e.opaque = true;
  e.w = img.width;
  e.h = img.height;
  for (size_t i = 3; i < img.rgba.size(); i += 4) e.opaque &= img.rgba[i] == 0xFF;
  if (soft_.pixels) {
    // The own rasteriser draws from a premultiplied ARGB copy; SDL gets a texture of its own
    // only if it ever has to draw what the rasteriser cannot (SdlTexture), so most pictures
    // are held once, not twice.
    e.pixels.resize((size_t)img.width * img.height);
    SDL_ConvertPixels(img.width, img.height, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4,
                      SDL_PIXELFORMAT_ARGB8888, e.pixels.data(), img.width * 4);
    PremultiplyArgb(e.pixels.data(), e.pixels.size());
  } else if (uploadsRgba_) {
    // A GL renderer takes the decoded bytes as they are, with no converted copy in between.
    e.texture = MakeSdlTexture(SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width, img.height);
  } else {
    // SDL's software blitters want ARGB (their fast path).
    std::vector<uint32_t> argb((size_t)img.width * img.height);
    SDL_ConvertPixels(img.width, img.height, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4,
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), img.width * 4);
    e.texture = MakeSdlTexture(SDL_PIXELFORMAT_ARGB8888, argb.data(), img.width, img.height);
  }
  if (!soft_.pixels && !e.texture) {
    Entry failed;  // kept so that it is not retried every frame
    failed.alive = t.alive;
    failed.failed = true;
    cache_[t.id] = std::move(failed);
    return nullptr;
  }
  // The window's renderer holds the picture now; a screenshot reads the file again.
  if (releaseSources_) t.ReleasePixels();
  ++uploadChanges_;
  auto& slot = cache_[t.id] = std::move(e);
  return &slot;
}

SDL_Texture* SdlCanvas::MakeSdlTexture(Uint32 format, const void* pixels, int w, int h) {
  SDL_Texture* tex = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!tex) {
    Log::Warning(std::string("texture upload failed: ") + SDL_GetError());
    return nullptr;
  }
  SDL_UpdateTexture(tex, nullptr, pixels, w * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  return tex;
}

SDL_Texture* SdlCanvas::SdlTexture(Entry& e) {
  if (e.texture || e.sdlFailed) return e.texture;
  // From the own rasteriser's copy, its colours divided by alpha again for SDL's blending (which
  // multiplies them back, so what shows differs by rounding alone).
  std::vector<uint32_t> straight(e.pixels.size());
  for (size_t i = 0; i < straight.size(); ++i) {
    const uint32_t p = e.pixels[i], a = p >> 24;
    if (a == 0xFF || a == 0) {
      straight[i] = a ? p : 0;
      continue;
    }
    auto un = [&](int shift) { return std::min(255u, (((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift; };
    straight[i] = (a << 24) | un(16) | un(8) | un(0);
  }
  e.texture = MakeSdlTexture(SDL_PIXELFORMAT_ARGB8888, straight.data(), e.w, e.h);
  e.sdlFailed = !e.texture;  // warned once; SDL's part of it is left out
  return e.texture;
}

SoftPicture SdlCanvas::Entry::Picture(float texelsPerPixel) {
  SoftPicture pic{pixels.data(), w, h, opaque};
  int level = 0;
  while (texelsPerPixel >= 2.f && level < 8) {
    const std::vector<uint32_t>& src = level == 0 ? pixels : smaller[level - 1].pixels;
    int sw = level == 0 ? w : smaller[level - 1].w, sh = level == 0 ? h : smaller[level - 1].h;
    if (sw < 2 && sh < 2) break;
    if ((int)smaller.size() == level) {
      // A 2 x 2 box average of premultiplied pixels.
      int dw = std::max(1, sw / 2), dh = std::max(1, sh / 2);
      Level next{std::vector<uint32_t>((size_t)dw * dh), dw, dh};
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
          int x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
          int y0 = std::min(2 * y, sh - 1), y1 = std::min(2 * y + 1, sh - 1);
          uint32_t p[4] = {src[(size_t)y0 * sw + x0], src[(size_t)y0 * sw + x1], src[(size_t)y1 * sw + x0],
                           src[(size_t)y1 * sw + x1]};
          uint32_t out = 0;
          for (int sh8 = 0; sh8 < 32; sh8 += 8) {
            uint32_t sum = 0;
            for (uint32_t q : p) sum += (q >> sh8) & 0xFF;
            out |= ((sum + 2) / 4) << sh8;
          }
          next.pixels[(size_t)y * dw + x] = out;
        }
      smaller.push_back(std::move(next));
    }
    ++level;
    texelsPerPixel *= 0.5f;
    pic = SoftPicture{smaller[level - 1].pixels.data(), smaller[level - 1].w, smaller[level - 1].h, opaque};
  }
  return pic;
}

void SdlCanvas::Sweep() {
  sweptAtFreed_ = Texture::FreedCount();
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.alive.expired()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
      ++uploadChanges_;
    } else {
      ++it;
    }
  }
}

void SdlCanvas::SetClip(const DrawList::Cmd& c) {
  clipped_ = c.clipped;
  clip_ = c.clip;
}

void SdlCanvas::Flush() {
  if (batchIdx_.empty()) return;
  if (batchClipped_) {
    SDL_Rect r{batchClip_.x, batchClip_.y, batchClip_.w, batchClip_.h};
    SDL_RenderSetClipRect(renderer_, &r);
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  SDL_RenderGeometry(renderer_, batchTex_, batchVerts_.data(), (int)batchVerts_.size(), batchIdx_.data(),
                     (int)batchIdx_.size());
  ++stats_.geometryCalls;
  batchVerts_.clear();
  batchIdx_.clear();
  sdlPending_ = true;
}

void SdlCanvas::BeginBatch(SDL_Texture* tex) {
  bool sameClip = batchClipped_ == clipped_ &&
                  (!clipped_ || (batchClip_.x == clip_.x && batchClip_.y == clip_.y && batchClip_.w == clip_.w &&
                                 batchClip_.h == clip_.h));
  if (!batchIdx_.empty() && (tex != batchTex_ || !sameClip)) Flush();
  batchTex_ = tex;
  batchClipped_ = clipped_;
  batchClip_ = clip_;
}

// SDL's software renderer turns two triangles that make an axis-aligned rectangle into a
// blit, but only reads them right when they run top-left, top-right, bottom-right,
// bottom-left, and it cannot turn the picture. So such quads are put in that order (or
// drawn by the own rasteriser when drawing to a surface), and a quad whose picture is turned
// a quarter is nudged off the blit path.
// The corners (top-left, top-right, bottom-right, bottom-left) of two triangles that make one
// axis-aligned rectangle; false when they make anything else.
bool RectCorners(const Vertex* v, const int* six, int corner[4]) {
  int uniq[4], nu = 0;
  for (int k = 0; k < 6; ++k) {
    bool seen = false;
    for (int j = 0; j < nu; ++j) seen |= uniq[j] == six[k];
    if (!seen) {
      if (nu == 4) return false;
      uniq[nu++] = six[k];
    }
  }
  if (nu != 4) return false;
  float minX = v[uniq[0]].x, maxX = minX, minY = v[uniq[0]].y, maxY = minY;
  for (int j = 1; j < 4; ++j) {
    minX = std::min(minX, v[uniq[j]].x);
    maxX = std::max(maxX, v[uniq[j]].x);
    minY = std::min(minY, v[uniq[j]].y);
    maxY = std::max(maxY, v[uniq[j]].y);
  }
  if (Near(minX, maxX) || Near(minY, maxY)) return false;
  for (int j = 0; j < 4; ++j) corner[j] = -1;
  for (int j = 0; j < 4; ++j) {
    const Vertex& p = v[uniq[j]];
    bool l = Near(p.x, minX), r = Near(p.x, maxX), t = Near(p.y, minY), b = Near(p.y, maxY);
    int slot = (t && l) ? 0 : (t && r) ? 1 : (b && r) ? 2 : (b && l) ? 3 : -1;
    if (slot < 0 || corner[slot] >= 0) return false;
    corner[slot] = uniq[j];
  }
  // The triangles must share a diagonal, or they do not cover the rectangle.
  auto inFirst = [&](int vi) { return six[0] == vi || six[1] == vi || six[2] == vi; };
  auto inSecond = [&](int vi) { return six[3] == vi || six[4] == vi || six[5] == vi; };
  bool diagA = inFirst(corner[0]) && inSecond(corner[0]) && inFirst(corner[2]) && inSecond(corner[2]);
  bool diagB = inFirst(corner[1]) && inSecond(corner[1]) && inFirst(corner[3]) && inSecond(corner[3]);
  return diagA || diagB;
}

void SdlCanvas::SnapToPixels(Vertex q[4], const Vertex& tl, const Vertex& tr, const Vertex& bl, float minX, float minY,
                             float maxX, float maxY) const {
  // SDL's software renderer turns a rectangle into whole pixels by cutting its scaled corner
  // and its scaled size apart, so two pieces that meet at a fractional edge (a nine-slice in a
  // resized window) can leave a line of what lies beneath. Each edge is rounded to the output
  // pixel whose centre it passes here, with a margin that survives SDL's cuts; the texture
  // follows the edges.
  const float x0 = q[0].x, y0 = q[0].y, x1 = q[2].x, y1 = q[2].y;
  const long px0 = std::lround(x0 * scaleX_), py0 = std::lround(y0 * scaleY_);
  long px1 = std::lround(x1 * scaleX_), py1 = std::lround(y1 * scaleY_);
  if (px1 <= px0) px1 = px0 + 1;  // thin lines stay a pixel wide, as SDL draws them
  if (py1 <= py0) py1 = py0 + 1;
  const float sx0 = (px0 + 0.25f) / scaleX_, sx1 = (px1 + 0.5f) / scaleX_;
  const float sy0 = (py0 + 0.25f) / scaleY_, sy1 = (py1 + 0.5f) / scaleY_;
  auto u = [&](float x) { return tl.u + (tr.u - tl.u) * (x - minX) / (maxX - minX); };
  auto v = [&](float y) { return tl.v + (bl.v - tl.v) * (y - minY) / (maxY - minY); };
  const float xs[4] = {sx0, sx1, sx1, sx0}, ys[4] = {sy0, sy0, sy1, sy1};
  for (int j = 0; j < 4; ++j) {
    q[j].u = u(std::clamp(xs[j], minX, maxX));
    q[j].v = v(std::clamp(ys[j], minY, maxY));
    q[j].x = xs[j];
    q[j].y = ys[j];
  }
}

bool SdlCanvas::AppendRect(const Vertex* v, const int* six, Entry* tex) {
  int corner[4];
  if (!RectCorners(v, six, corner)) return false;
  float minX = v[corner[0]].x, minY = v[corner[0]].y, maxX = v[corner[2]].x, maxY = v[corner[2]].y;
  const Vertex &tl = v[corner[0]], &tr = v[corner[1]], &br = v[corner[2]], &bl = v[corner[3]];
  bool upright = !tex || (Near(tl.u, bl.u) && Near(tr.u, br.u) && Near(tl.v, tr.v) && Near(bl.v, br.v));
  bool uniform = SameColor(tl.color, tr.color) && SameColor(tl.color, br.color) && SameColor(tl.color, bl.color);
  if (soft_.pixels && upright && uniform && (!tex || !tex->pixels.empty())) {
    // Keep the order: whatever SDL still holds is drawn first.
    Flush();
    if (sdlPending_) {
      SDL_RenderFlush(renderer_);
      sdlPending_ = false;
    }
    ClipRect clip = clipped_ ? clip_ : ClipRect{0, 0, soft_.w, soft_.h};
    SoftPicture pic;
    if (tex) {
      float tx = std::abs(br.u - tl.u) * tex->w / (maxX - minX), ty = std::abs(br.v - tl.v) * tex->h / (maxY - minY);
      pic = tex->Picture(std::min(tx, ty));
    }
    SoftFillRect(soft_, clip, minX, minY, maxX, maxY, tex ? &pic : nullptr, tl.u, tl.v, br.u, br.v,
                 ToByte(tl.color.r), ToByte(tl.color.g), ToByte(tl.color.b), ToByte(tl.color.a));
    ++stats_.softRects;
    return true;
  }
  Vertex q[4] = {tl, tr, br, bl};
  if (upright && uniform) {
    // Only the part inside the view goes to SDL: a background far larger than the screen
    // then costs what shows of it.
    const ClipRect& view = clipped_ ? clip_ : target_;
    float vx0 = (float)view.x, vy0 = (float)view.y, vx1 = (float)(view.x + view.w), vy1 = (float)(view.y + view.h);
    if (maxX <= vx0 || maxY <= vy0 || minX >= vx1 || minY >= vy1) return true;
    float x0 = std::max(minX, vx0), y0 = std::max(minY, vy0), x1 = std::min(maxX, vx1), y1 = std::min(maxY, vy1);
    if (x0 > minX || y0 > minY || x1 < maxX || y1 < maxY) {
      auto u = [&](float x) { return tl.u + (tr.u - tl.u) * (x - minX) / (maxX - minX); };
      auto w = [&](float y) { return tl.v + (bl.v - tl.v) * (y - minY) / (maxY - minY); };
      const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
      for (int j = 0; j < 4; ++j) {
        q[j].x = xs[j];
        q[j].y = ys[j];
        if (tex) {
          q[j].u = u(xs[j]);
          q[j].v = w(ys[j]);
        }
      }
    }
  }
  if (tex && !SdlTexture(*tex)) return true;
  if (upright && uniform && sdlSoftware_) SnapToPixels(q, tl, tr, bl, minX, minY, maxX, maxY);
  BeginBatch(tex ? tex->texture : nullptr);
  int base = (int)batchVerts_.size();
  for (const Vertex& c : q) batchVerts_.push_back(ToSdl(c));
  if (!upright) batchVerts_[base + 1].position.x += 0.02f;
  batchIdx_.insert(batchIdx_.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
  return true;
}

void SdlCanvas::AppendCommand(const Vertex* v, int nv, const int* idx, int ni, Entry* tex) {
  // Vertices are copied on first use so that quads re-emitted in order leave no strays.
  remap_.assign(nv, -1);
  // SDL's texture, made when SDL first has to draw a part of the command.
  SDL_Texture* sdlTex = nullptr;
  auto sdlReady = [&] { return !tex || (sdlTex = SdlTexture(*tex)) != nullptr; };
  auto plain = [&](int vi) {
    if (remap_[vi] < 0) {
      remap_[vi] = (int)batchVerts_.size();
      batchVerts_.push_back(ToSdl(v[vi]));
    }
    batchIdx_.push_back(remap_[vi]);
  };
  int k = 0;
  for (; k + 6 <= ni; k += 6)
    if (!AppendRect(v, idx + k, tex)) {
      if (!sdlReady()) continue;
      // A flush in between renumbers the batch; vertices are copied afresh after one.
      if (batchIdx_.empty() || batchTex_ != sdlTex) std::fill(remap_.begin(), remap_.end(), -1);
      BeginBatch(sdlTex);
      for (int j = 0; j < 6; ++j) plain(idx[k + j]);
    }
  if (k < ni) {
    if (!sdlReady()) return;
    if (batchIdx_.empty() || batchTex_ != sdlTex) std::fill(remap_.begin(), remap_.end(), -1);
    BeginBatch(sdlTex);
    for (; k < ni; ++k) plain(idx[k]);
  }
}

int SdlCanvas::FirstSeen(const DrawList& list, const std::vector<int>& order, const ClipRect& target) {
  const auto& cmds = list.cmds();
  const auto& verts = list.vertices();
  const auto& idx = list.indices();
  for (int k = (int)order.size() - 1; k >= 0; --k) {
    const auto& c = cmds[order[k]];
    if (c.indexCount != 6) continue;
    if (c.clipped && (c.clip.x > target.x || c.clip.y > target.y || c.clip.x + c.clip.w < target.x + target.w ||
                      c.clip.y + c.clip.h < target.y + target.h))
      continue;
    const Vertex* v = &verts[c.firstVertex];
    int corner[4];
    if (!RectCorners(v, &idx[c.firstIndex], corner)) continue;
    if (v[corner[0]].x > target.x + 0.01f || v[corner[0]].y > target.y + 0.01f ||
        v[corner[2]].x < target.x + target.w - 0.01f || v[corner[2]].y < target.y + target.h - 0.01f)
      continue;
    bool solid = true;
    for (int j : corner) solid &= ToByte(v[j].color.a) == 255;
    if (!solid) continue;
    if (c.texture) {
      if (c.textureAlive.expired()) continue;
      Entry* e = Upload(*c.texture);
      if (!e || !e->opaque) continue;
    }
    return k;
  }
  return -1;
}

size_t SdlCanvas::uploadedBytes() const {
  size_t n = cacheTexture_ ? (size_t)cacheW_ * cacheH_ * 4 : 0;
  n += cachePixels_.size() * 4;
  for (const auto& [id, e] : cache_) {
    if (e.texture) n += (size_t)e.w * e.h * 4;
    n += e.pixels.size() * 4;
    for (const auto& l : e.smaller) n += l.pixels.size() * 4;
  }
  return n;
}

void SdlCanvas::SweepIfFreed() {
  if (Texture::FreedCount() != sweptAtFreed_) Sweep();
}

void SdlCanvas::Draw(const DrawList& list, Color clear, bool window) {
  stats_ = DrawStats{};
  // The uploads of pictures gone since go before new ones are made (a scene change would
  // otherwise hold both scenes' pictures for a while).
  SweepIfFreed();
  SDL_RenderSetClipRect(renderer_, nullptr);
  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(renderer_, &w, &h);
  const bool logical = w > 0 && h > 0;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (!logical) {
    w = ow;
    h = oh;
  }
  if (target_.w != w || target_.h != h) InvalidateCache();
  target_ = ClipRect{0, 0, w, h};
  SDL_RenderGetScale(renderer_, &scaleX_, &scaleY_);
  const std::vector<int> order = list.SortedOrder();
  // An opaque picture over the whole screen hides everything drawn before it, the clear too.
  const int first = FirstSeen(list, order, target_);
  if (window) {
    // Bars outside the picture are black whatever the clear colour is; without bars the
    // picture covers the window.
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    if (std::abs(w * sx - ow) >= 1 || std::abs(h * sy - oh) >= 1) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);  // the whole window, ignoring the viewport
      stats_.pixels += (double)ow * oh;
    }
  }
  if (first < 0) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
    // Fill the picture only: a letterboxed window keeps its bars.
    if (!logical) {
      SDL_RenderClear(renderer_);
    } else {
      SDL_Rect all{0, 0, w, h};
      SDL_RenderFillRect(renderer_, &all);
    }
    stats_.pixels += (double)w * h;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  sdlPending_ = true;
  batchVerts_.clear();
  batchIdx_.clear();
  batchTex_ = nullptr;
  batchClipped_ = false;
  const size_t start = first < 0 ? 0 : first;
  size_t drawn = start;
  if (first >= 0 && !noCache_) {
    size_t still = StillPrefix(list, order, start);
    if (cacheValid_) {
      drawn = start + cacheKeys_.size();
    } else if (still > 0) {
      // Worth keeping: drawn once into the kept picture, which then goes on screen.
      if (soft_.pixels) {
        DrawRange(list, order, start, start + still);
        cacheValid_ = StoreCache(w, h);
      } else if (BeginCacheTexture(w, h)) {
        DrawRange(list, order, start, start + still);
        Flush();
        SDL_SetRenderTarget(renderer_, nullptr);
        cacheValid_ = true;
        ShowCache();
      } else {
        DrawRange(list, order, start, start + still);
      }
      drawn = start + still;
    }
  } else {
    cacheValid_ = false;
    lastKeys_.clear();
  }
  DrawRange(list, order, drawn, order.size());
  Flush();
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (soft_.pixels) SDL_RenderFlush(renderer_);
}

namespace {
// What a command draws, in 64 bits: layer, texture, clip, vertices and indices.
uint64_t CommandKey(const DrawList& list, const DrawList::Cmd& c) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t n) {
    const auto* b = (const unsigned char*)p;
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(&c.layer, sizeof c.layer);
  mix(&c.textureId, sizeof c.textureId);
  mix(&c.clipped, sizeof c.clipped);
  if (c.clipped) mix(&c.clip, sizeof c.clip);
  mix(&c.vertexCount, sizeof c.vertexCount);
  mix(&list.vertices()[c.firstVertex], sizeof(Vertex) * c.vertexCount);
  mix(&list.indices()[c.firstIndex], sizeof(int) * c.indexCount);
  return h;
}
}  // namespace

size_t SdlCanvas::StillPrefix(const DrawList& list, const std::vector<int>& order, size_t start) {
  keys_.clear();
  for (size_t k = start; k < order.size(); ++k) keys_.push_back(CommandKey(list, list.cmds()[order[k]]));
  // The picture below what moves is kept from an earlier frame: the background, and the
  // pieces at rest, are then drawn once instead of every frame.
  size_t n = 0;
  if (cacheValid_ && cacheKeys_.size() <= keys_.size() &&
      std::equal(cacheKeys_.begin(), cacheKeys_.end(), keys_.begin())) {
    n = cacheKeys_.size();
  } else {
    cacheValid_ = false;
    // What stayed the same since the last frame is likely to stay a while longer.
    while (n < keys_.size() && n < lastKeys_.size() && keys_[n] == lastKeys_[n]) ++n;
    cacheKeys_.assign(keys_.begin(), keys_.begin() + n);
  }
  lastKeys_.swap(keys_);
  if (cacheValid_) {
    stats_.cached = (int)cacheKeys_.size();
    ShowCache();
  }
  return n;
}

void SdlCanvas::ShowCache() {
  Flush();
  if (soft_.pixels) {
    if (sdlPending_) SDL_RenderFlush(renderer_);
    sdlPending_ = false;
    for (int y = 0; y < soft_.h; ++y)
      std::copy_n(cachePixels_.data() + (size_t)y * soft_.w, soft_.w, soft_.pixels + (size_t)y * soft_.pitch);
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_Rect all{0, 0, target_.w, target_.h};
    SDL_RenderCopy(renderer_, cacheTexture_, nullptr, &all);
    sdlPending_ = true;
  }
  stats_.pixels += (double)target_.w * target_.h;
}

bool SdlCanvas::StoreCache(int w, int h) {
  Flush();
  if (sdlPending_) SDL_RenderFlush(renderer_);
  sdlPending_ = false;
  cachePixels_.resize((size_t)soft_.w * soft_.h);
  for (int y = 0; y < soft_.h; ++y)
    std::copy_n(soft_.pixels + (size_t)y * soft_.pitch, soft_.w, cachePixels_.data() + (size_t)y * soft_.w);
  return true;
}

bool SdlCanvas::BeginCacheTexture(int w, int h) {
  Flush();
  if (!cacheTexture_ || cacheW_ != w || cacheH_ != h) {
    if (cacheTexture_) SDL_DestroyTexture(cacheTexture_);
    cacheTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    cacheW_ = w;
    cacheH_ = h;
    if (!cacheTexture_) {
      noCache_ = true;  // this renderer cannot draw into textures: everything is drawn every frame
      return false;
    }
    SDL_SetTextureBlendMode(cacheTexture_, SDL_BLENDMODE_NONE);
  }
  if (SDL_SetRenderTarget(renderer_, cacheTexture_) != 0) {
    noCache_ = true;
    return false;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  return true;
}

void SdlCanvas::InvalidateCache() {
  cacheValid_ = false;
  cacheKeys_.clear();
  lastKeys_.clear();
}

void SdlCanvas::DrawRange(const DrawList& list, const std::vector<int>& order, size_t from, size_t to) {
  const auto& cmds = list.cmds();
  const auto& verts = list.vertices();
  const auto& idx = list.indices();
  const ClipRect target = target_;
  for (size_t k = from; k < to; ++k) {
    const auto& c = cmds[order[k]];
    Entry* tex = nullptr;
    if (c.texture) {
      auto alive = c.textureAlive.lock();
      if (!alive) continue;  // freed since it was submitted
      tex = Upload(*c.texture);
      if (!tex) continue;
    }
    SetClip(c);
    ClipRect within = target;
    if (c.clipped) {
      int x0 = std::max(target.x, c.clip.x), y0 = std::max(target.y, c.clip.y);
      int x1 = std::min(target.x + target.w, c.clip.x + c.clip.w), y1 = std::min(target.y + target.h, c.clip.y + c.clip.h);
      within = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    ++stats_.commands;
    stats_.pixels += CoveredPixels(&verts[c.firstVertex], &idx[c.firstIndex], c.indexCount, within);
    AppendCommand(&verts[c.firstVertex], c.vertexCount, &idx[c.firstIndex], c.indexCount, tex);
  }
}

// ---------------------------------------------------------------- pixels and PNG

Image ReadRendererPixels(SDL_Renderer* r) {
  Image img;
  int w = 0, h = 0;
  if (!r || SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return img;
  img.width = w;
  img.height = h;
  img.rgba.resize((size_t)w * h * 4);
  if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) != 0) {
    Log::Warning(std::string("reading the frame failed: ") + SDL_GetError());
    return Image{};
  }
  // The picture is opaque; a clear colour with alpha would otherwise leave holes in the PNG.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool WriteScreenshot(const Image& img, const std::string& path) {
  if (img.empty()) {
    Log::Error("screenshot '" + path + "': there is no picture to save");
    return false;
  }
  if (!img.SavePng(path)) {
    Log::Error("screenshot '" + path + "' could not be written");
    return false;
  }
  Log::Info("screenshot saved to " + path);
  return true;
}

// ---------------------------------------------------------------- SoftwareRenderer

SoftwareRenderer::SoftwareRenderer(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    Log::Error(std::string("software renderer could not be made: ") + SDL_GetError());
    return;
  }
  canvas_ = std::make_unique<SdlCanvas>(renderer_);
  canvas_->SetSoftTarget(surface_);
}

SoftwareRenderer::~SoftwareRenderer() {
  canvas_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

void SoftwareRenderer::DrawTriangles(int layer, const Texture* texture, const Vertex* vertices, int vertexCount,
                                     const int* indices, int indexCount, const ClipRect* clip) {
  list_.Add(layer, texture, vertices, vertexCount, indices, indexCount, clip);
}

void SoftwareRenderer::Render() {
  if (canvas_) canvas_->Draw(list_, clearColor_);
  list_.Clear();
}

const DrawStats& SoftwareRenderer::lastStats() const {
  static const DrawStats none;
  return canvas_ ? canvas_->stats() : none;
}

void SoftwareRenderer::RenderList(const DrawList& list, Color clear) {
  if (canvas_) canvas_->Draw(list, clear);
}

void SoftwareRenderer::OnEndOfFrame() {
  Render();
}

Image SoftwareRenderer::Capture() const {
  Image img;
  if (!surface_) return img;
  img.width = width_;
  img.height = height_;
  img.rgba.resize((size_t)width_ * height_ * 4);
  SDL_ConvertPixels(width_, height_, surface_->format->format, surface_->pixels, surface_->pitch,
                    SDL_PIXELFORMAT_RGBA32, img.rgba.data(), width_ * 4);
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool SoftwareRenderer::SaveScreenshot(const std::string& path) {
  if (!ok()) {
    Log::Error("screenshot '" + path + "': the software renderer is not available");
    return false;
  }
  return WriteScreenshot(Capture(), path);
}

// ---------------------------------------------------------------- NullRenderer

void NullRenderer::SetKeepFrames(bool keep) {
  keepFrames_ = keep;
  if (!keep) {
    current_.Clear();
    last_.Clear();
  }
}

void NullRenderer::DrawTriangles(int layer, const Texture* texture, const Vertex* vertices, int vertexCount,
                                 const int* indices, int indexCount, const ClipRect* clip) {
  if (!keepFrames_) return;
  current_.Add(layer, texture, vertices, vertexCount, indices, indexCount, clip);
}

void NullRenderer::OnEndOfFrame() {
  last_.Swap(current_);
  current_.Clear();
}

Image NullRenderer::Capture() const {
  SoftwareRenderer sw(width_, height_);
  if (!sw.ok()) return Image{};
  sw.RenderList(last_, clearColor_);
  return sw.Capture();
}

bool NullRenderer::SaveScreenshot(const std::string& path) {
  if (!keepFrames_) {
    Log::Error("screenshot '" + path + "': this headless run keeps no frames");
    return false;
  }
  return WriteScreenshot(Capture(), path);
}

}  // namespace eng
