/*
 * Turns an image component's sprite, colour and fill settings into textured quads and triangles.
 * Populate takes the layout rectangle and the sprite's uv rectangle, then emits either a nine-part
 * sliced grid, a partial fill through BuildFilled, or one plain quad. The helpers work in a unit
 * square with (0,0) at the lower-left, and At maps such a point to position and uv together, so a
 * partial fill crops the picture instead of squeezing it. Nothing is kept between calls; the
 * geometry is appended to the mesh passed in.
 */
#include "engine/ui/ui_image.h"
#include "engine/layout/properties.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

namespace {

// The sprite's region in uv space, min at the lower-left (texture rows run top to bottom).
Rect SpriteUv(const Sprite* s) {
  // Without a usable texture the whole 0..1 range is returned, which also keeps the divisions
  // below from dividing by zero.
  if (!s || !s->texture || s->texture->width() == 0 || s->texture->height() == 0) return {0, 0, 1, 1};
  float tw = (float)s->texture->width(), th = (float)s->texture->height();
  // The height is negative because v grows downwards. With a texture 100 high and a region at y
  // 20, h 30, y is 0.5 and height -0.3, so the top edge lands on v 0.2.
  return {s->region.x / tw, (s->region.y + s->region.h) / th, s->region.w / tw, -s->region.h / th};
}

Vertex At(const Rect& r, const Rect& uv, Vec2 n, Color c) {
  return {r.x + n.x * r.width, r.y + n.y * r.height, c, uv.x + n.x * uv.width, uv.y + n.y * uv.height};
}

void AddNormQuad(UiMesh& m, const Rect& r, const Rect& uv, Vec2 n0, Vec2 n1, Color c) {
  int base = (int)m.vertices.size();
  m.vertices.push_back(At(r, uv, {n0.x, n0.y}, c));
  m.vertices.push_back(At(r, uv, {n0.x, n1.y}, c));
  m.vertices.push_back(At(r, uv, {n1.x, n1.y}, c));
  m.vertices.push_back(At(r, uv, {n1.x, n0.y}, c));
  // Indices are offset by base because the mesh may already hold vertices.
  for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(base + i);
}

// Where a ray from c (inside or on the unit square) at angle a leaves the square.
Vec2 RayToSquare(Vec2 c, float a) {
  float dx = std::cos(a), dy = std::sin(a);
  // Float cos(pi/2) is a tiny non-zero number, not 0. Without eps, a ray going straight up from
  // corner (0,0) would seem to leave through the left side at t = 0 and collapse onto the centre.
  constexpr float eps = 1e-6f;
  float t = 1e9f;
  if (dx > eps) t = std::min(t, (1 - c.x) / dx);
  if (dx < -eps) t = std::min(t, -c.x / dx);
  if (dy > eps) t = std::min(t, (1 - c.y) / dy);
  if (dy < -eps) t = std::min(t, -c.y / dy);
  if (t > 1e8f) t = 0;
  return {std::clamp(c.x + dx * t, 0.f, 1.f), std::clamp(c.y + dy * t, 0.f, 1.f)};
}

// A fan from centre c sweeping `sweep` radians from angle a0 (negative sweeps clockwise),
// bounded by the unit square.
void RadialFan(UiMesh& m, const Rect& r, const Rect& uv, Color col, Vec2 c, float a0, float sweep) {
  if (std::fabs(sweep) < 1e-6f) return;
  const float twoPi = 6.28318530718f;
  float dir = sweep < 0 ? -1.f : 1.f, total = std::fabs(sweep);
  // Stops are angles measured from a0 in the sweep direction. Each square corner inside the sweep
  // becomes one, so that the outline follows the corner instead of cutting across it. A full
  // clockwise quarter from (0,0) with a0 = pi/2 meets (1,1) at pi/4, giving stops 0, pi/4, pi/2
  // and two triangles.
  std::vector<float> stops{0.f};
  for (Vec2 k : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
    Vec2 d = k - c;
    // A corner that is the centre itself has no direction.
    if (d.Length() < 1e-6f) continue;
    float phi = std::fmod((std::atan2(d.y, d.x) - a0) * dir, twoPi);
    if (phi < 0) phi += twoPi;
    // Corners at either end of the sweep are left out, as they would only add empty triangles.
    if (phi > 1e-5f && phi < total - 1e-5f) stops.push_back(phi);
  }
  stops.push_back(total);
  std::sort(stops.begin(), stops.end());
  Vertex center = At(r, uv, c, col);
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    Vec2 p0 = RayToSquare(c, a0 + dir * stops[i]), p1 = RayToSquare(c, a0 + dir * stops[i + 1]);
    m.AddTriangle(center, At(r, uv, p0, col), At(r, uv, p1, col));
  }
}

}  // namespace

// Origin is read differently by each method, and clockwise matters only to the radial ones. An
// amount of 0 or less adds nothing. Angles are taken in the unit square, so on a stretched
// rectangle half of a Radial90 fill still ends on the diagonal.
void BuildFilled(UiMesh& m, const Rect& r, const Rect& uv, Color c, FillMethod method, int origin,
                 bool clockwise, float amount) {
  amount = std::clamp(amount, 0.f, 1.f);
  if (amount <= 0) return;
  const float pi = 3.14159265359f;
  float cw = clockwise ? -1.f : 1.f;
  switch (method) {
    case FillMethod::Horizontal:
      if (origin == (int)OriginHorizontal::Right) AddNormQuad(m, r, uv, {1 - amount, 0}, {1, 1}, c);
      else AddNormQuad(m, r, uv, {0, 0}, {amount, 1}, c);
      return;
    case FillMethod::Vertical:
      if (origin == (int)OriginVertical::Top) AddNormQuad(m, r, uv, {0, 1 - amount}, {1, 1}, c);
      else AddNormQuad(m, r, uv, {0, 0}, {1, amount}, c);
      return;
    case FillMethod::Radial90: {
      // From the corner; clockwise starts along the edge that a clock hand would leave first.
      static const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      static const float startCw[4] = {pi / 2, 0, -pi / 2, pi};
      // Clamped because origin is a plain int that indexes the tables.
      int o = std::clamp(origin, 0, 3);
      // The counter-clockwise sweep starts where the clockwise one would end, so both cover the
      // same quarter: for origin 0, pi/2 down to 0 or 0 up to pi/2.
      float a0 = clockwise ? startCw[o] : startCw[o] - pi / 2;
      RadialFan(m, r, uv, c, corners[o], a0, cw * amount * pi / 2);
      return;
    }
    case FillMethod::Radial180: {
      // From the middle of an edge, across the opposite half.
      static const Vec2 centers[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      static const float startCw[4] = {pi, pi / 2, 0, -pi / 2};
      int o = std::clamp(origin, 0, 3);
      float a0 = clockwise ? startCw[o] : startCw[o] - pi;
      RadialFan(m, r, uv, c, centers[o], a0, cw * amount * pi);
      return;
    }
    case FillMethod::Radial360: {
      // Bottom, right, top, left: the direction the sweep starts from.
      static const float start[4] = {-pi / 2, 0, pi / 2, pi};
      RadialFan(m, r, uv, c, {0.5f, 0.5f}, start[std::clamp(origin, 0, 3)], cw * amount * 2 * pi);
      return;
    }
  }
}

// Sizes the rectangle from the sprite's region at 100 canvas units per pixelsPerUnit: a 100x50
// region at 50 becomes 200x100. A pixelsPerUnit of 0 or less counts as 100. The maximum anchor is
// moved onto the minimum one, so a stretched setup is lost.
void Image::SetNativeSize() {
  if (!sprite) return;
  float k = 100.f / (sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.f);
  auto* rt = rectTransform();
  rt->SetAnchors(rt->anchorMin, rt->anchorMin);
  rt->sizeDelta = {sprite->region.w * k, sprite->region.h * k};
}

void Image::Populate(UiMesh& m) {
  Rect r = rectTransform()->rect();
  Rect uv = SpriteUv(sprite.get());
  Color c = color_;
  // An empty rectangle draws nothing, and the aspect test below can divide by the height.
  if (r.width <= 0 || r.height <= 0) return;

  // Sliced without a sprite or with all borders 0 falls through to the plain quad. With borders it
  // returns early, so preserveAspect has no effect on it.
  if (type == ImageType::Sliced && sprite &&
      (sprite->borderL | sprite->borderR | sprite->borderT | sprite->borderB) != 0) {
    float k = 100.f / (sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.f);
    float l = sprite->borderL * k, rr = sprite->borderR * k, b = sprite->borderB * k, t = sprite->borderT * k;
    // Borders larger than the rectangle shrink together.
    float sx = (l + rr) > r.width ? r.width / (l + rr) : 1.f, sy = (b + t) > r.height ? r.height / (b + t) : 1.f;
    // With left and right borders of 30 in a width of 40, both become 20. Only positions shrink;
    // the uv cuts below still use the full borders, so the corners are scaled down, not cropped.
    l *= sx; rr *= sx; b *= sy; t *= sy;
    float rw = (float)sprite->region.w, rh = (float)sprite->region.h;
    float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
    float us[4] = {0, sprite->borderL / rw, 1 - sprite->borderR / rw, 1};
    float vs[4] = {0, sprite->borderB / rh, 1 - sprite->borderT / rh, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (i == 1 && j == 1 && !fillCenter) continue;
        // Columns and rows without extent, such as those of a 0 border, are skipped.
        if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
        Vec2 uv0{uv.x + us[i] * uv.width, uv.y + vs[j] * uv.height};
        Vec2 uv1{uv.x + us[i + 1] * uv.width, uv.y + vs[j + 1] * uv.height};
        m.AddQuad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, c, uv0, uv1);
      }
    return;
  }

  // Shrinks the local copy of the rectangle to the sprite's proportions and shares the spare room
  // out by the pivot. A square sprite in 200x100 becomes 100 wide, shifted by 50 at pivot 0.5 and
  // by 0 at pivot 0. This comes before the fill, so the amount is a share of the fitted picture.
  if (preserveAspect && sprite && sprite->region.w > 0 && sprite->region.h > 0) {
    float aspect = (float)sprite->region.w / sprite->region.h;
    Vec2 p = rectTransform()->pivot;
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * p.x;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * p.y;
      r.height = h;
    }
  }
  if (type == ImageType::Filled) {
    BuildFilled(m, r, uv, c, fillMethod, fillOrigin, fillClockwise, fillAmount_);
    return;
  }
  AddNormQuad(m, r, uv, {0, 0}, {1, 1}, c);
}


// Unlike the other properties, which are bound straight to their members, fillAmount is written
// through SetFillAmount.
void Image::Describe(ClassBuilder<Image>& b) {
  b.Base<Graphic>()
      .Field("sprite", &Image::sprite)
      .Enum("type", &Image::type, {"Simple", "Sliced", "Filled"})
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("fillCenter", &Image::fillCenter)
      .Enum("fillMethod", &Image::fillMethod, {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"})
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Accessor<float>("fillAmount", PropKind::Float, [](Image& i, float f) { i.SetFillAmount(f); },
                       [](const Image& i) { return i.fillAmount(); });
}

}  // namespace eng::ui
