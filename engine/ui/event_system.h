#pragma once
#include <vector>

#include "engine/ui/canvas.h"

namespace eng::ui {

class Graphic;

// What a control learns about the pointer.
struct PointerEventData {
  Vec2 position;       // output pixels, origin top-left
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // since the last event
  Object* pointerPress = nullptr;  // the object that took the press (its handler)
  Object* pointerDrag = nullptr;
  Object* hit = nullptr;           // the graphic's object under the pointer now
  bool dragging = false;
  bool eligibleForClick = false;
  Vec2 scrollDelta;   // wheel turns (positive y away from the player)
  bool used = false;  // a handler took the wheel; the ones above it do not see it
};

// Components that want pointer events derive from this and say which ones in handles().
// An event goes to the first component, from the graphic under the pointer up through its
// parents, that handles that kind.
class PointerHandler {
 public:
  enum : int { kDown = 1, kUp = 2, kClick = 4, kDrag = 8 /* begin, drag and end */, kSelect = 16, kScroll = 32 };
  virtual ~PointerHandler() = default;
  virtual int handles() const = 0;
  virtual void OnPointerDown(PointerEventData&) {}
  virtual void OnPointerUp(PointerEventData&) {}
  virtual void OnPointerClick(PointerEventData&) {}
  // A press that may become a drag (scroll views stop gliding here).
  virtual void OnInitializePotentialDrag(PointerEventData&) {}
  virtual void OnBeginDrag(PointerEventData&) {}
  virtual void OnDrag(PointerEventData&) {}
  virtual void OnEndDrag(PointerEventData&) {}
  // The mouse wheel over it; set `used` when it moved something, else its parents get it.
  virtual void OnScroll(PointerEventData&) {}
  // Keyboard focus (input fields): selected on a press, deselected by a press elsewhere.
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  // False while a canvas group (or the control itself) is not interactable.
  virtual bool IsInteractable() const { return true; }
};

// Events for any object (game code adds this to react to presses and drags).
class PointerEvents : public Component, public PointerHandler {
 public:
  Event<const PointerEventData&> onPointerDown, onPointerUp, onPointerClick, onBeginDrag, onDrag, onEndDrag;
  bool receiveDrag = true;
  int handles() const override { return kDown | kUp | kClick | (receiveDrag ? kDrag : 0); }
  void OnPointerDown(PointerEventData& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(PointerEventData& e) override { onPointerUp.Invoke(e); }
  void OnPointerClick(PointerEventData& e) override { onPointerClick.Invoke(e); }
  void OnBeginDrag(PointerEventData& e) override { onBeginDrag.Invoke(e); }
  void OnDrag(PointerEventData& e) override { onDrag.Invoke(e); }
  void OnEndDrag(PointerEventData& e) override { onEndDrag.Invoke(e); }
};

// Routes the frame's pointer events to the interface (runs at the start of every frame, after
// input is read): the topmost raycast target under the pointer takes a press, and a press the
// interface took is hidden from the world until the pointer is released.
class EventSystem : public EngineService {
 public:
  static EventSystem* Current();

  float dragThreshold = 10;  // pixels before a press becomes a drag

  void OnBeginFrame() override;

  // Topmost raycast target at a screen point, or null.
  Graphic* RaycastTop(Vec2 screen);
  // Every raycast target under the point, topmost first.
  std::vector<Graphic*> RaycastAll(Vec2 screen);
  bool IsPointerOverInterface(Vec2 screen) { return RaycastTop(screen) != nullptr; }

  Object* selected() const { return selected_.get(); }
  void SetSelected(Object* o);
  // Lets an overlay (the immediate-mode layer) take the pointer before the controls do.
  void SetOverlayCapturesPointer(bool c) { overlayCaptures_ = c; }

 private:
  void Route(const PointerEvent& e);
  void RouteWheel(Vec2 turns);
  std::vector<UiDrawItem> items_;
  Handle<Object> press_, drag_, selected_;
  PointerEventData data_;
  bool pressed_ = false, overlayCaptures_ = false;
  bool itemsFresh_ = false;
};

// Handler of a kind for an object: the first one on it or its parents, or null.
PointerHandler* FindHandler(Object* from, int kind, Object** owner = nullptr);

// Draws every canvas (in the render phase, so above the world that drew before it).
class CanvasRenderPass : public EngineService {
 public:
  void OnRender() override;
  // Triangles drawn last frame (tests look at them).
  int lastTriangleCount() const { return triangles_; }

 private:
  std::vector<Vertex> verts_;
  int triangles_ = 0;
};

}  // namespace eng::ui
