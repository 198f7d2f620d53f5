/*
 * Keeps the lists of live renderers and enabled cameras and draws the world through each camera in
 * turn. RenderAll walks the active cameras by depth; RenderCamera builds a RenderView from the
 * camera, paints its background, then filters and sorts the renderers and lets each draw itself
 * through that view. The Camera methods below convert between world, viewport and screen points
 * from the same position, size and viewport values. The lists are plain unguarded vectors shared
 * by all of it.
 */
#include "engine/render/world.h"

#include <algorithm>

namespace eng {

namespace {
// Main thread only; every entry unregisters itself when it is freed.
std::vector<WorldRenderer*>& Renderers() {
  // Created on first use, so a component built during static initialisation still finds the list
  // ready.
  static std::vector<WorldRenderer*> v;
  return v;
}
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> v;
  return v;
}
// One rising counter serves renderers and cameras. No value repeats, which makes it a reliable
// last tie-break when sorting.
uint64_t NextOrder() {
  static uint64_t n = 0;
  return ++n;
}
}  // namespace

// Registration spans the object's whole life, so disabled renderers stay listed and are skipped
// while drawing.
WorldRenderer::WorldRenderer() : order_(NextOrder()) { WorldRenderService::Register(this); }
WorldRenderer::~WorldRenderer() { WorldRenderService::Unregister(this); }

void WorldRenderService::Register(WorldRenderer* r) { Renderers().push_back(r); }
void WorldRenderService::Unregister(WorldRenderer* r) { std::erase(Renderers(), r); }
void WorldRenderService::Register(Camera* c) {
  // A camera gets a fresh number each time it is enabled, so re-enabling one moves it behind
  // others of equal depth.
  c->order_ = NextOrder();
  if (std::find(Cameras().begin(), Cameras().end(), c) == Cameras().end()) Cameras().push_back(c);
}
void WorldRenderService::Unregister(Camera* c) { std::erase(Cameras(), c); }
const std::vector<Camera*>& WorldRenderService::cameras() { return Cameras(); }
const std::vector<WorldRenderer*>& WorldRenderService::renderers() { return Renderers(); }

void WorldRenderService::OnRender() { RenderAll(); }

void WorldRenderService::RenderAll() {
  Engine* e = Engine::TryGet();
  Renderer* r = e ? e->Service<Renderer>() : nullptr;
  if (!r || !e->options().draw || !r->wantsDrawing()) return;
  // allCameras returns a copy, so a camera enabled or disabled while drawing does not disturb this
  // loop.
  for (Camera* c : Camera::allCameras()) RenderCamera(*c, *r);
}

void WorldRenderService::RenderCamera(const Camera& cam, Renderer& renderer) {
  RenderView view;
  view.camera = &cam;
  view.renderer = &renderer;
  view.layer = layers::kWorldBase + cam.depth;
  view.ppu = cam.pixelsPerUnit();
  Vec3 pos = cam.object()->position();
  view.camX = pos.x;
  view.camY = pos.y;
  // Centre of the camera's pixels, where Project places the camera's own world position.
  view.cx = cam.pixelX() + cam.pixelWidth() * 0.5f;
  view.cy = cam.pixelY() + cam.pixelHeight() * 0.5f;
  view.rect = {(int)std::lround(cam.pixelX()), (int)std::lround(cam.pixelY()), (int)std::lround(cam.pixelWidth()),
               (int)std::lround(cam.pixelHeight())};
  view.clipped = view.rect.x > 0 || view.rect.y > 0 || view.rect.w < Camera::ScreenWidth() ||
                 view.rect.h < Camera::ScreenHeight();
  // A viewport that rounds to no pixels gets neither background nor renderers.
  if (view.rect.w <= 0 || view.rect.h <= 0) return;

  if (cam.clearFlags == CameraClear::SolidColor) {
    float x0 = (float)view.rect.x, y0 = (float)view.rect.y, x1 = x0 + view.rect.w, y1 = y0 + view.rect.h;
    Color bg = cam.backgroundColor;
    // The background is drawn opaque whatever alpha the colour carries.
    bg.a = 1;
    Vertex v[4] = {{x0, y0, bg}, {x1, y0, bg}, {x1, y1, bg}, {x0, y1, bg}};
    static const int idx[6] = {0, 1, 2, 2, 3, 0};
    view.Draw(nullptr, v, 4, idx, 6);
  }

  // Sorted once per camera on copied keys; the list is reused to spare allocations.
  struct Item {
    int sortingLayer, sortingOrder;
    uint64_t order;
    WorldRenderer* r;
  };
  static std::vector<Item> items;
  items.clear();
  for (WorldRenderer* w : Renderers()) {
    if (!w->isActiveAndEnabled()) continue;
    // Shifting by 32 or more would be undefined, so out-of-range layers are clamped: 40 is tested
    // as bit 31.
    int bit = std::clamp(w->renderLayer, 0, 31);
    if (!(cam.cullingMask & (1u << bit))) continue;
    items.push_back({w->sortingLayer, w->sortingOrder, w->creationOrder(), w});
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer < b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.order < b.order;
  });
  // Drawing walks this list and not the registry, so a renderer created inside Render cannot
  // invalidate the loop. Those listed must stay alive until it ends.
  static std::vector<WorldRenderer*> visible;
  visible.clear();
  for (auto& it : items) visible.push_back(it.r);
  for (WorldRenderer* w : visible) {
    // One renderer that throws is logged and the rest are still drawn.
    try {
      w->Render(view);
    } catch (const std::exception& ex) {
      Log::Error(std::string("drawing '") + w->name() + "' failed: " + ex.what());
    }
  }
}

// ---------------------------------------------------------------- Camera

void Camera::OnEnable() { WorldRenderService::Register(this); }
void Camera::OnDisable() { WorldRenderService::Unregister(this); }

static bool NamedMain(const Camera* c) {
  const std::string& n = c->object()->name();
  return c->isMain || n == "Main Camera" || n == "MainCamera";
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Cameras())
    if (c->isActiveAndEnabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->order_ < b->order_;
  });
  return out;
}

// Picks the frontmost-sorted match in one pass: the lowest depth, then the earliest enabled. A
// camera flagged or named as main beats any other; without one, the first active camera is used,
// or null if there is none.
Camera* Camera::main() {
  // Called all the time by input code: no list is built.
  Camera *named = nullptr, *first = nullptr;
  // A null b means nothing is chosen yet, so the first candidate always wins.
  auto before = [](const Camera* a, const Camera* b) {
    return !b || a->depth < b->depth || (a->depth == b->depth && a->order_ < b->order_);
  };
  for (Camera* c : Cameras()) {
    if (!c->isActiveAndEnabled()) continue;
    if (before(c, first)) first = c;
    if (NamedMain(c) && before(c, named)) named = c;
  }
  return named ? named : first;
}

// Falls back from the renderer's size to the window option, and to 1 without an engine. The result
// is at least 1, so a screen never has zero width.
int Camera::ScreenWidth() {
  Engine* e = Engine::TryGet();
  if (!e) return 1;
  if (Renderer* r = e->Service<Renderer>()) return std::max(1, r->width());
  return std::max(1, e->options().windowWidth);
}

int Camera::ScreenHeight() {
  Engine* e = Engine::TryGet();
  if (!e) return 1;
  if (Renderer* r = e->Service<Renderer>()) return std::max(1, r->height());
  return std::max(1, e->options().windowHeight);
}

// Viewport values are fractions of the screen. The upper half (viewportY 0.5, viewportH 0.5) of a
// 600-pixel-high screen gives pixelY 0 and pixelHeight 300.
float Camera::pixelX() const { return viewportX * ScreenWidth(); }
// The viewport is measured from the bottom; screen pixels from the top.
float Camera::pixelY() const { return (1.f - viewportY - viewportH) * ScreenHeight(); }
float Camera::pixelWidth() const { return viewportW * ScreenWidth(); }
float Camera::pixelHeight() const { return viewportH * ScreenHeight(); }
float Camera::aspect() const {
  float h = pixelHeight();
  return h > 0 ? pixelWidth() / h : 1.f;
}
// orthographicSize is half the visible height in world units: size 5 over 600 pixels gives 60
// pixels per unit. The floor keeps a zero or negative size from dividing by zero.
float Camera::pixelsPerUnit() const {
  float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
  return pixelHeight() / (2.f * size);
}
Vec2 Camera::halfExtents() const {
  float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
  return {size * aspect(), size};
}

// The camera's position maps to (0.5, 0.5), and z becomes the offset from the camera, which
// ViewportToWorldPoint adds back.
Vec3 Camera::WorldToViewportPoint(Vec3 w) const {
  Vec3 p = object()->position();
  Vec2 h = halfExtents();
  return {(w.x - p.x) / (2 * h.x) + 0.5f, (w.y - p.y) / (2 * h.y) + 0.5f, w.z - p.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  Vec3 p = object()->position();
  Vec2 h = halfExtents();
  return {p.x + (v.x - 0.5f) * 2 * h.x, p.y + (v.y - 0.5f) * 2 * h.y, p.z + v.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
  return {pixelX() + v.x * pixelWidth(), pixelY() + (1.f - v.y) * pixelHeight(), v.z};
}

// An empty viewport has no inverse, so that axis yields 0 instead of a division by zero.
Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
  float w = pixelWidth(), h = pixelHeight();
  return {w > 0 ? (s.x - pixelX()) / w : 0, h > 0 ? 1.f - (s.y - pixelY()) / h : 0, s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const { return ViewportToScreenPoint(WorldToViewportPoint(w)); }
Vec3 Camera::ScreenToWorldPoint(Vec3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

}  // namespace eng
