/*
 * Turns a list of points with widths and colours into a ribbon of textured triangles, for fixed
 * lines and for trails left by a moving object. Both Render methods project points to pixels into
 * one per-thread scratch strip, whose Draw has BuildStrip make the triangles and submits them if
 * there are any. A line shades by point index, a trail by point age.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Too short a vector gives zero instead of a division by almost nothing; BuildStrip tests for that
// zero when two normals cancel out.
Vec2 Normalised(Vec2 v) {
  float l = v.Length();
  return l > 1e-6f ? v / l : Vec2{0, 0};
}
}  // namespace

// Appends to verts and idx without clearing them. The three inputs run in parallel, one entry per
// point; fewer than two distinct points add nothing.
void BuildStrip(const std::vector<Vec2>& in, const std::vector<float>& inHalf, const std::vector<Color>& inCol,
                bool loop, std::vector<Vertex>& verts, std::vector<int>& idx) {
  // Repeated points give no direction; drop them.
  static thread_local std::vector<Vec2> pts;
  static thread_local std::vector<float> half;
  static thread_local std::vector<Color> col;
  // These buffers must stay separate from StripScratch's, which arrive here as the inputs and
  // would be wiped.
  pts.clear();
  half.clear();
  col.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (!pts.empty() && (in[i] - pts.back()).Length() < 1e-3f) continue;
    pts.push_back(in[i]);
    half.push_back(inHalf[i]);
    col.push_back(inCol[i]);
  }
  if (loop && pts.size() > 2 && (pts.front() - pts.back()).Length() >= 1e-3f) {
    pts.push_back(pts.front());
    half.push_back(half.front());
    col.push_back(col.front());
  }
  size_t n = pts.size();
  if (n < 2) return;
  // Three distinct points plus the repeated first make four, the smallest closed outline. Its two
  // ends borrow each other's segment direction, so they get the same mitre and meet.
  bool closed = loop && n > 3;
  int base = (int)verts.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 dPrev, dNext;
    if (i > 0) dPrev = Normalised(pts[i] - pts[i - 1]);
    else if (closed) dPrev = Normalised(pts[n - 1] - pts[n - 2]);
    if (i + 1 < n) dNext = Normalised(pts[i + 1] - pts[i]);
    else if (closed) dNext = Normalised(pts[1] - pts[0]);
    if (i == 0 && !closed) dPrev = dNext;
    if (i + 1 == n && !closed) dNext = dPrev;
    Vec2 nPrev{-dPrev.y, dPrev.x}, nNext{-dNext.y, dNext.x};
    Vec2 m = Normalised(nPrev + nNext);
    if (m.x == 0 && m.y == 0) m = nNext;  // a full turn back
    // Cosine of half the turn. Dividing by it keeps the ribbon's width through a corner: a right
    // angle gives 0.707, so the offset is 1.41 times the half width.
    float cosHalf = m.x * nNext.x + m.y * nNext.y;
    // Sharp corners would spike far out; the mitre is capped at twice the width.
    float len = half[i] / std::max(cosHalf, 0.5f);
    Vec2 off = m * len;
    // u advances by point index, not distance; v is 0 on one edge and 1 on the other.
    verts.push_back({pts[i].x + off.x, pts[i].y + off.y, col[i], (float)i / (n - 1), 0});
    verts.push_back({pts[i].x - off.x, pts[i].y - off.y, col[i], (float)i / (n - 1), 1});
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    int a = base + (int)i * 2;
    idx.insert(idx.end(), {a, a + 2, a + 3, a + 3, a + 1, a});
  }
}

namespace {

// Buffers for one strip, kept per thread and reused every frame so drawing allocates nothing.
struct StripScratch {
  std::vector<Vec2> pts;
  std::vector<float> half;
  std::vector<Color> col;
  std::vector<Vertex> verts;
  std::vector<int> idx;

  // Each call on a thread hands back the same strip, emptied, so draw one before beginning the
  // next.
  static StripScratch& Begin() {
    static thread_local StripScratch s;
    s.pts.clear();
    s.half.clear();
    s.col.clear();
    s.verts.clear();
    s.idx.clear();
    return s;
  }
  void Add(Vec2 p, float halfWidth, Color c) {
    pts.push_back(p);
    half.push_back(halfWidth);
    col.push_back(c);
  }
  void Draw(const RenderView& view, const Texture* texture, bool loop) {
    BuildStrip(pts, half, col, loop, verts, idx);
    if (!idx.empty()) view.Draw(texture, verts.data(), (int)verts.size(), idx.data(), (int)idx.size());
  }
};

}  // namespace

void LineRenderer::Render(const RenderView& view) {
  if (points_.size() < 2 || tint.a <= 0) return;
  StripScratch& strip = StripScratch::Begin();
  Affine m = useWorldSpace ? Affine{} : object()->WorldMatrix();
  // Widths follow the object's scale only in local space, as the points do.
  float widthScale = useWorldSpace ? 1.f : std::abs(m.Scale().x);
  size_t n = points_.size();
  for (size_t i = 0; i < n; ++i) {
    float t = n > 1 ? (float)i / (n - 1) : 0.f;
    strip.Add(view.Project(m.Apply(points_[i])), 0.5f * Lerp(startWidth, endWidth, t) * widthScale * view.ppu,
              Mul(Lerp(startColor, endColor, t), tint));
  }
  strip.Draw(view, texture.get(), loop);
}

void TrailRenderer::LateUpdate() {
  // Points lie oldest first, so expiry only needs the front. It runs before the emitting test so
  // that a stopped trail still shrinks away.
  double now = Engine::Get().time().time;
  while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
  if (!emitting) return;
  Vec3 p = object()->position();
  if (points_.empty() || (p - points_.back().pos).Length() >= minVertexDistance) points_.push_back({p, now});
}

void TrailRenderer::Render(const RenderView& view) {
  if (tint.a <= 0 || time <= 0) return;
  StripScratch& strip = StripScratch::Begin();
  double now = Engine::Get().time().time;
  auto add = [&](Vec3 p, double age) {
    // With a time of 2, a point aged 0.5 gets t = 0.25.
    float t = std::clamp((float)(age / time), 0.f, 1.f);
    strip.Add(view.Project(p), 0.5f * Lerp(startWidth, endWidth, t) * view.ppu, Mul(Lerp(startColor, endColor, t), tint));
  };
  // Newest first: the head follows the object between samples.
  if (emitting) add(object()->position(), 0);
  // A newest sample still under the head is dropped by BuildStrip as a repeat.
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) add(it->pos, now - it->time);
  strip.Draw(view, texture.get(), false);
}

}  // namespace eng
