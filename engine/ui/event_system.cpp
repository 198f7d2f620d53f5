/*
 * Turns queued pointer events and wheel motion into calls on PointerHandler components, and draws
 * the interface's graphics as tinted, clipped triangles. At the start of a frame the draw list is
 * collected once, and the events and then the wheel are routed against it. A press stores its
 * press and drag owners in handles and its running state in data_, which later moves and the
 * release read back. Picking walks the draw list backwards while rendering walks it forwards, so
 * what is drawn last is hit first.
 */
#include "engine/ui/event_system.h"

#include <cmath>

#include "engine/ui/graphic.h"

namespace eng::ui {

// The kind argument may combine bits, and one shared bit is enough: a component handling 7 matches
// kUp | kDown (3). The first enabled match in component order wins. Null and dying objects give
// null, so callers can pass a handle's content unchecked.
static PointerHandler* HandlerOn(Object* o, int kind) {
  if (!o || o->IsDestroying()) return nullptr;
  for (auto& c : o->components()) {
    if (!c->enabled() || c->IsDestroying()) continue;
    if (auto* h = eng::detail::ComponentCast<PointerHandler>(c.get()); h && (h->handles() & kind)) return h;
  }
  return nullptr;
}

// Reports the owner because callers store and compare objects, not handlers. The owner is reset to
// null when nothing is found.
PointerHandler* FindHandler(Object* from, int kind, Object** owner) {
  for (Object* o = from; o; o = o->parent())
    if (PointerHandler* h = HandlerOn(o, kind)) {
      if (owner) *owner = o;
      return h;
    }
  if (owner) *owner = nullptr;
  return nullptr;
}

EventSystem* EventSystem::Current() {
  Engine* e = Engine::TryGet();
  return e ? e->Service<EventSystem>() : nullptr;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 p) {
  // Outside OnBeginFrame the cached list is empty or out of date, so a direct query collects its
  // own.
  if (!itemsFresh_) items_ = CollectInterface();
  std::vector<Graphic*> out;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    Graphic* g = it->graphic;
    // The active state is tested again here because a handler called earlier in the frame may have
    // switched off a graphic that is already in the list.
    if (!g->raycastTarget || !it->blocksRaycasts || !g->isActiveAndEnabled()) continue;
    if (it->clipped && !it->clip.Contains(p)) continue;
    RectTransform* rt = g->rectTransform();
    if (g->HitTest(rt->ScreenToLocal(p))) out.push_back(g);
  }
  return out;
}

Graphic* EventSystem::RaycastTop(Vec2 p) {
  auto all = RaycastAll(p);
  return all.empty() ? nullptr : all.front();
}

void EventSystem::SetSelected(Object* o) {
  Object* old = selected_.get();
  if (old == o) return;
  // Stored before the callbacks run. An input field losing focus checks whether it is still the
  // selected object; with the old value in place it would clear the new selection.
  selected_ = o;
  if (PointerHandler* h = HandlerOn(old, PointerHandler::kSelect)) h->OnDeselect();
  if (PointerHandler* h = HandlerOn(o, PointerHandler::kSelect)) h->OnSelect();
}

void EventSystem::OnBeginFrame() {
  const auto& events = Engine::Get().input().frameEvents();
  const Vec2 wheel = Engine::Get().input().wheelDelta();
  // An idle frame skips the cost of collecting the interface.
  if (events.empty() && wheel == Vec2{}) return;
  // Hit tests see this frame's rectangles.
  items_ = CollectInterface();
  itemsFresh_ = true;
  for (const auto& e : events) Route(e);
  if (wheel != Vec2{}) RouteWheel(wheel);
  itemsFresh_ = false;
  // The items hold raw graphic pointers, so they are dropped as soon as routing ends.
  items_.clear();
}

void EventSystem::Route(const PointerEvent& e) {
  Input& in = Engine::Get().input();
  switch (e.phase) {
    case PointerPhase::Down: {
      // The overlay's press leaves pressed_ unset, so the moves and release that follow are
      // ignored below.
      if (overlayCaptures_) {
        in.SetCapturedByInterface(true);
        return;
      }
      data_ = PointerEventData{};
      data_.position = data_.pressPosition = e.screen;
      Graphic* g = RaycastTop(e.screen);
      pressed_ = true;
      press_.reset();
      drag_.reset();
      if (!g) {
        // A press on empty space takes focus away and is not marked as captured by the interface.
        SetSelected(nullptr);
        return;
      }
      in.SetCapturedByInterface(true);
      Object* hit = g->gameObject();
      data_.hit = hit;
      Object* selectOwner = nullptr;
      FindHandler(hit, PointerHandler::kSelect, &selectOwner);
      // Selection changes before the press is delivered, so a field being edited ends its edit
      // before OnPointerDown runs. A hit without a select handler clears the selection.
      SetSelected(selectOwner);
      Object* owner = nullptr;
      if (PointerHandler* h = FindHandler(hit, PointerHandler::kDown, &owner)) {
        press_ = owner;
        data_.pointerPress = owner;
        // Without a down handler, the nearest click handler becomes the press owner instead, so
        // that the release can still find it.
        h->OnPointerDown(data_);
      } else if (FindHandler(hit, PointerHandler::kClick, &owner)) {
        press_ = owner;
        data_.pointerPress = owner;
      }
      data_.eligibleForClick = true;
      // The drag owner is searched separately and may be a parent of the press owner, such as a
      // scroll view around a button.
      if (PointerHandler* h = FindHandler(hit, PointerHandler::kDrag, &owner)) {
        drag_ = owner;
        data_.pointerDrag = owner;
        h->OnInitializePotentialDrag(data_);
      }
      return;
    }
    case PointerPhase::Move: {
      if (!pressed_) return;
      // Must be taken before the position is overwritten on the next line.
      data_.delta = e.screen - data_.position;
      data_.position = e.screen;
      Object* dragObj = drag_.get();
      // Measured from the press point, not the last event, so slow movement adds up. With a
      // threshold of 10, a press at (100, 100) moved to (106, 108) has length 10 and starts the
      // drag.
      if (dragObj && !data_.dragging && (e.screen - data_.pressPosition).Length() >= dragThreshold) {
        data_.dragging = true;
        if (PointerHandler* h = HandlerOn(dragObj, PointerHandler::kDrag)) h->OnBeginDrag(data_);
        // A drag is not a click: the pressed control lets go.
        if (Object* p = press_.get(); p && p != dragObj) {
          if (PointerHandler* h = HandlerOn(p, PointerHandler::kUp | PointerHandler::kDown)) h->OnPointerUp(data_);
          press_.reset();
          data_.pointerPress = nullptr;
        }
        // Also covers an object that owns both press and drag: it keeps its press and gets
        // OnPointerUp on release, but no click.
        data_.eligibleForClick = false;
      }
      if (data_.dragging && dragObj)
        if (PointerHandler* h = HandlerOn(dragObj, PointerHandler::kDrag)) h->OnDrag(data_);
      return;
    }
    case PointerPhase::Up: {
      if (!pressed_) return;
      pressed_ = false;
      data_.delta = e.screen - data_.position;
      data_.position = e.screen;
      Object* p = press_.get();
      if (p)
        if (PointerHandler* h = HandlerOn(p, PointerHandler::kUp | PointerHandler::kDown)) h->OnPointerUp(data_);
      if (p && data_.eligibleForClick) {
        // The release point is tested again: a click needs its nearest click handler to be on the
        // pressed object. Pressing a button's label and releasing on its background still counts,
        // since both lead to the same owner.
        Graphic* g = RaycastTop(e.screen);
        Object* clickOwner = nullptr;
        if (g) FindHandler(g->gameObject(), PointerHandler::kClick, &clickOwner);
        if (clickOwner == p)
          if (PointerHandler* h = HandlerOn(p, PointerHandler::kClick)) h->OnPointerClick(data_);
      }
      // OnEndDrag comes after OnPointerUp, and the handles are cleared last because this step
      // still reads drag_.
      if (data_.dragging)
        if (Object* d = drag_.get())
          if (PointerHandler* h = HandlerOn(d, PointerHandler::kDrag)) h->OnEndDrag(data_);
      data_.dragging = false;
      press_.reset();
      drag_.reset();
      return;
    }
  }
}

void EventSystem::RouteWheel(Vec2 turns) {
  if (overlayCaptures_) return;
  Vec2 at = Engine::Get().input().pointerPosition();
  Graphic* g = RaycastTop(at);
  if (!g) return;
  // A separate record, so turning the wheel during a press leaves data_ untouched.
  PointerEventData d;
  d.position = d.pressPosition = at;
  d.hit = g->gameObject();
  d.scrollDelta = turns;
  // The nearest scroll view under the pointer that can move that way takes it.
  for (Object* o = g->gameObject(); o && !d.used; o = o->parent()) {
    Object* owner = nullptr;
    PointerHandler* h = FindHandler(o, PointerHandler::kScroll, &owner);
    if (!h || !owner) return;
    // A handler that is not interactable is passed over, and the search goes on above it.
    if (h->IsInteractable()) h->OnScroll(d);
    // Jumps to the owner so that the loop step continues at its parent; otherwise the same handler
    // could be found again from a deeper object.
    o = owner;
  }
}

void CanvasRenderPass::OnRender() {
  // Reset before the early return, so a frame without drawing reports zero.
  triangles_ = 0;
  Renderer* r = Engine::Get().Service<Renderer>();
  if (!r || !Engine::Get().options().draw) return;
  UiMesh mesh;
  for (const UiDrawItem& it : CollectInterface()) {
    if (it.alpha <= 0) continue;
    if (it.clipped && (it.clip.width < 0.5f || it.clip.height < 0.5f)) continue;
    mesh.Clear();
    it.graphic->Populate(mesh);
    if (mesh.indices.empty()) continue;
    RectTransform* rt = it.graphic->rectTransform();
    Canvas* root = it.canvas->rootCanvas();
    const Affine& m = rt->canvasMatrix();
    Color tint = it.graphic->tint();
    for (Vertex& v : mesh.vertices) {
      // Vertices go from the graphic's local units to the canvas and then to screen pixels.
      Vec2 s = root->CanvasToScreen(m.Apply({v.x, v.y}).xy());
      v.x = s.x;
      v.y = s.y;
      // Alpha is the product of three factors: 0.8 in the vertex, 0.5 in the tint and 0.5 from the
      // item give 0.2.
      v.color = {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a * it.alpha};
    }
    ClipRect clip;
    if (it.clipped) {
      // Rounded outwards so partly covered edge pixels stay visible: a clip from 10.4 to 20.2
      // becomes x = 10 and w = 21 - 10 = 11.
      clip.x = (int)std::floor(it.clip.x);
      clip.y = (int)std::floor(it.clip.y);
      clip.w = (int)std::ceil(it.clip.xMax()) - clip.x;
      clip.h = (int)std::ceil(it.clip.yMax()) - clip.y;
    }
    r->DrawTriangles(it.layer, it.graphic->texture(), mesh.vertices.data(), (int)mesh.vertices.size(),
                     mesh.indices.data(), (int)mesh.indices.size(), it.clipped ? &clip : nullptr);
    triangles_ += (int)mesh.indices.size() / 3;
  }
}

}  // namespace eng::ui
