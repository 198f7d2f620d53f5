/*
 * Turns the canvases' object trees into one flat list of graphics to draw. CollectInterface takes
 * the sorted root canvases, lays each out from the top down, then walks the same tree, passing
 * opacity, input flags, clip and layer from parent to child. Layout also stores the root's scale,
 * which the coordinate conversions read, so their results are only as fresh as the last layout.
 * Screen supplies the output size that the scale and the safe area start from.
 */
#include "engine/ui/canvas.h"
#include "engine/layout/properties.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace eng::ui {

namespace {
// The override counts only while the engine that was current when it was set is still the current
// one.
struct SafeOverride {
  const Engine* engine = nullptr;
  Rect area;
};
SafeOverride g_safe;
}  // namespace

// Without an engine this is 0, which SafeArea::Apply and Canvas::UpdateLayout check for before
// dividing or taking logarithms.
int Screen::width() {
  Engine* e = Engine::TryGet();
  if (!e) return 0;
  if (auto* r = e->Service<Renderer>()) return r->width();
  return e->options().windowWidth;
}

int Screen::height() {
  Engine* e = Engine::TryGet();
  if (!e) return 0;
  if (auto* r = e->Service<Renderer>()) return r->height();
  return e->options().windowHeight;
}

Rect Screen::safeArea() {
  if (g_safe.engine && g_safe.engine == Engine::TryGet()) return g_safe.area;
  return {0, 0, (float)width(), (float)height()};
}

void Screen::SetSafeArea(Rect pixels) { g_safe = {Engine::TryGet(), pixels}; }
void Screen::ClearSafeArea() { g_safe = {}; }

void SafeArea::Apply() {
  float w = (float)Screen::width(), h = (float)Screen::height();
  if (w <= 0 || h <= 0) return;
  Rect a = Screen::safeArea();
  auto* rt = RectOf(gameObject());
  // Anchors are fractions of the parent but are computed from the whole output, so the parent has
  // to cover the output. With a width of 1000 and a safe area starting at x = 50, the left anchor
  // is 0.05.
  rt->anchorMin = {a.xMin() / w, a.yMin() / h};
  rt->anchorMax = {a.xMax() / w, a.yMax() / h};
  rt->sizeDelta = {0, 0};
  rt->anchoredPosition = {0, 0};
}

// ---- Canvas

bool Canvas::isRootCanvas() const {
  Object* p = gameObject()->parent();
  return !p || !p->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* c = this;
  // Climbs to the very top instead of stopping at the first hit, so the outermost canvas wins.
  for (Object* p = gameObject()->parent(); p; p = p->parent())
    if (auto* pc = p->GetComponent<Canvas>()) c = pc;
  return const_cast<Canvas*>(c);
}

Vec2 Canvas::canvasSize() const {
  Canvas* root = rootCanvas();
  if (root != this) return RectOf(gameObject())->size();
  return {Screen::width() / scale_, Screen::height() / scale_};
}

int Canvas::layer() const {
  // Climbs to the nearest canvas that sets its own order. The loop ends because a root always
  // returns, and anything else has a canvas above it.
  for (const Canvas* c = this;;) {
    if (c->isRootCanvas() || c->overrideSorting) return layers::kInterfaceBase + c->sortingOrder;
    c = c->gameObject()->parent()->GetComponentInParent<Canvas>();
  }
}

Vec2 Canvas::CanvasToScreen(Vec2 c) const {
  float s = scaleFactor();
  // At scale 0.5 on an output 960 high, (100, 200) becomes (50, 860).
  return {c.x * s, Screen::height() - c.y * s};
}

Vec2 Canvas::ScreenToCanvas(Vec2 p) const {
  float s = scaleFactor();
  if (s == 0) return {};
  return {p.x / s, (Screen::height() - p.y) / s};
}

namespace {

void LayoutNode(Object* o, const Rect& parentRect, const Affine& parentToCanvas) {
  if (!o->activeInHierarchy()) return;
  auto* rt = o->GetComponent<RectTransform>();
  if (!rt) return;  // a world object under the interface: not laid out
  // Fit comes before Place so that a size it sets is used at once. Arrange needs the placed
  // rectangle, and must run before the children are placed from it.
  if (auto* f = o->GetComponent<ContentSizeFitter>(); f && f->enabled()) f->Fit(rt);
  rt->Place(parentRect, parentToCanvas);
  if (auto* g = o->GetComponent<LayoutGroup>(); g && g->enabled()) g->Arrange(rt);
  for (auto& ch : o->children()) LayoutNode(ch.get(), rt->rect(), rt->canvasMatrix());
}

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Disjoint rectangles give zero size, never a negative one: x ranges 0 to 10 and 20 to 30 give
  // width 0.
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Passed by value, so a change reaches the branch below but not the siblings.
struct WalkState {
  Canvas* canvas;
  int layer;
  float alpha = 1;
  bool blocks = true, interactable = true, clipped = false;
  Rect clip;
};

void Collect(Object* o, WalkState st, std::vector<UiDrawItem>& out) {
  if (!o->activeInHierarchy()) return;
  auto* rt = o->GetComponent<RectTransform>();
  if (!rt) return;
  if (auto* cg = o->GetComponent<CanvasGroup>(); cg && cg->enabled()) {
    // A group at 0.5 under another at 0.5 gives 0.25, or 0.5 when it ignores its parents.
    if (cg->ignoreParentGroups) {
      st.alpha = cg->alpha();
      st.blocks = cg->blocksRaycasts;
      st.interactable = cg->interactable;
    } else {
      st.alpha *= cg->alpha();
      st.blocks = st.blocks && cg->blocksRaycasts;
      st.interactable = st.interactable && cg->interactable;
    }
  }
  if (auto* c = o->GetComponent<Canvas>(); c && c->enabled() && c != st.canvas) {
    st.canvas = c;
    st.layer = c->layer();
  }
  for (auto& comp : o->components()) {
    auto* g = eng::detail::ComponentCast<Graphic>(comp.get());
    if (!g || !g->enabled() || g->IsDestroying()) continue;
    out.push_back({g, st.canvas, st.layer, st.alpha, st.blocks, st.interactable, st.clipped, st.clip});
  }
  // Applied after the object's own graphics are listed, so a mask clips its children but not
  // itself.
  if (auto* m = o->GetComponent<RectMask2D>(); m && m->enabled()) {
    Rect r = rt->ScreenRect();
    st.clip = st.clipped ? Intersect(st.clip, r) : r;
    st.clipped = true;
  }
  for (auto& ch : o->children()) Collect(ch.get(), st, out);
}

}  // namespace

void Canvas::UpdateLayout() {
  // A nested canvas depends on the rectangles and scale above it, so the whole tree is laid out
  // from the root.
  if (!isRootCanvas()) {
    rootCanvas()->UpdateLayout();
    return;
  }
  float w = (float)Screen::width(), h = (float)Screen::height();
  float rw = referenceResolution.x > 0 ? referenceResolution.x : 1080;
  float rh = referenceResolution.y > 0 ? referenceResolution.y : 1920;
  // With no output size the previous scale stays, since the logarithm of 0 would spoil it.
  if (w > 0 && h > 0) {
    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    // Blending logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at m = 0.5 give
    // scale 1, where a plain average gives 1.25.
    scale_ = std::pow(2.f, Lerp(std::log2(w / rw), std::log2(h / rh), m));
  }
  auto* rt = RectOf(gameObject());
  // The canvas is the whole output; its origin is the lower-left corner.
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->pivot = {0, 0};
  rt->sizeDelta = {0, 0};
  rt->anchoredPosition = {0, 0};
  Object* o = gameObject();
  o->localPosition = {0, 0, 0};
  o->localRotation = 0;
  o->localScale = {1, 1, 1};
  Rect full{0, 0, w / scale_, h / scale_};
  rt->Place(full, Affine{});
  if (auto* g = o->GetComponent<LayoutGroup>(); g && g->enabled()) g->Arrange(rt);
  for (auto& ch : o->children()) LayoutNode(ch.get(), rt->rect(), rt->canvasMatrix());
}

std::vector<Canvas*>& Canvas::Enabled() {
  static std::vector<Canvas*> list;
  return list;
}

void Canvas::OnEnable() { Enabled().push_back(this); }
// The list holds raw pointers, so a canvas must leave it before it is freed.
void Canvas::OnDisable() { std::erase(Enabled(), this); }

namespace {
// Where an object stands in the loaded scenes: scene, then sibling indices from the root.
std::vector<int> HierarchyKey(const Object* o) {
  std::vector<int> key;
  for (const Object* p = o; p; p = p->parent()) key.push_back(p->GetSiblingIndex());
  auto scenes = Engine::Get().scenes().loaded();
  // A scene that is not in the loaded list gets the list's size as its index and sorts last.
  key.push_back((int)(std::find(scenes.begin(), scenes.end(), o->scene()) - scenes.begin()));
  std::reverse(key.begin(), key.end());
  return key;
}
}  // namespace

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<std::pair<Canvas*, std::vector<int>>> found;
  for (Canvas* c : Enabled())
    if (c->isRootCanvas() && !c->IsDestroying()) found.emplace_back(c, HierarchyKey(c->gameObject()));
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.first->sortingOrder != b.first->sortingOrder) return a.first->sortingOrder < b.first->sortingOrder;
    // Keys compare element by element, so scene decides first, then the topmost sibling index,
    // then deeper ones.
    return a.second < b.second;
  });
  std::vector<Canvas*> out;
  for (auto& [c, key] : found) out.push_back(c);
  return out;
}

void Canvas::ForceUpdateCanvases() {
  for (Canvas* c : RootCanvases()) c->UpdateLayout();
}

std::vector<UiDrawItem> CollectInterface() {
  std::vector<UiDrawItem> out;
  for (Canvas* c : Canvas::RootCanvases()) {
    // Collect reads mask rectangles, so layout has to come first.
    c->UpdateLayout();
    WalkState st{};
    st.canvas = c;
    st.layer = c->layer();
    Collect(c->gameObject(), st, out);
  }
  // Nested canvases with their own order interleave with the others.
  std::stable_sort(out.begin(), out.end(), [](const UiDrawItem& a, const UiDrawItem& b) { return a.layer < b.layer; });
  return out;
}


void Canvas::Describe(ClassBuilder<Canvas>& b) {
  b.Field("sortingOrder", &Canvas::sortingOrder)
      .Field("overrideSorting", &Canvas::overrideSorting)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

void CanvasGroup::Describe(ClassBuilder<CanvasGroup>& b) {
  // Goes through SetAlpha so that described values are clamped to 0..1 too.
  b.Accessor<float>("alpha", PropKind::Float, [](CanvasGroup& g, float a) { g.SetAlpha(a); },
                    [](const CanvasGroup& g) { return g.alpha(); })
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace eng::ui
