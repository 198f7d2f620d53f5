#pragma once
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class Camera;
namespace ui {
class Button;
class Canvas;
}  // namespace ui
}  // namespace eng

namespace tf {

// A dialog kept by the DialogManager. Each one opened draws above those opened before it.
class Dialog : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<Dialog>& b);
  // The drawing order the next opened dialog takes (110 once the manager wakes).
  static inline int DialogShowStack = 110;

  eng::Camera* Camera = nullptr;
  eng::Event<> OnOpen;
  // Cleared after it runs, so a close handler set by a caller runs once.
  eng::Event<> OnClose;
  // Settings, both optional.
  eng::ui::Button* _closeButton = nullptr;
  eng::Animator* _animator = nullptr;

  virtual void Deactivate();
  virtual void Activate();

  // The canvas it draws with: the first one among its children.
  eng::ui::Canvas* canvas() const;
  bool IsShown() const { return gameObject()->activeSelf(); }

 protected:
  void Awake() override;
  virtual void WakeHandle() {}
  virtual void PlayOpenAnimation();
  virtual void PlayHideAnimation();
};

}  // namespace tf
