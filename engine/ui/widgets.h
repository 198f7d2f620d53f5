#pragma once
#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/ui_image.h"

namespace eng::ui {

// A control with looks for normal, pressed and disabled, shown on its target graphic by a
// colour tint or by swapping the sprite; optionally it shrinks a little while pressed.
class Selectable : public Component, public PointerHandler {
 public:
  static void Describe(ClassBuilder<Selectable>& b);
  enum class Transition { None, ColorTint, SpriteSwap };
  Transition transition = Transition::ColorTint;
  Handle<Graphic> targetGraphic;  // the image on the same object when empty
  Color normalColor = Color::White();
  Color pressedColor = Color::FromRGBA8(200, 200, 200);
  Color disabledColor = Color::FromRGBA8(200, 200, 200, 128);
  SpritePtr pressedSprite, disabledSprite;
  float pressedScale = 1.f;  // e.g. 0.95 for press feedback

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Own flag and every canvas group above it.
  bool IsInteractable() const override;
  bool isPressed() const { return pressed_; }

  int handles() const override { return kDown | kUp; }
  void OnPointerDown(PointerEventData&) override;
  void OnPointerUp(PointerEventData&) override;

 protected:
  void Start() override;
  void LateUpdate() override { ApplyLook(); }
  void OnDisable() override;
  void ApplyLook();
  Graphic* target() const;

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  SpritePtr normalSprite_;
  int look_ = -1;  // 0 normal, 1 pressed, 2 disabled
  Vec3 baseScale_{1, 1, 1};
  bool scaled_ = false;
};

class Button : public Selectable {
 public:
  static void Describe(ClassBuilder<Button>& b);
  Event<> onClick;
  int handles() const override { return kDown | kUp | kClick; }
  void OnPointerClick(PointerEventData&) override;
  // Clicks it as a player would (when interactable).
  void Press();
};

class ToggleGroup;

// An on/off control; its graphic (a check mark) shows while on.
class Toggle : public Selectable {
 public:
  static void Describe(ClassBuilder<Toggle>& b);
  Handle<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on, bool notify = true);
  void SetGroup(ToggleGroup* g);
  ToggleGroup* group() const { return group_.get(); }

  int handles() const override { return kDown | kUp | kClick; }
  void OnPointerClick(PointerEventData&) override;

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  bool isOn_ = false;
  Handle<ToggleGroup> group_;
};

// At most one toggle of the group is on (exactly one unless switching off is allowed).
class ToggleGroup : public Component {
 public:
  static void Describe(ClassBuilder<ToggleGroup>& b);
  bool allowSwitchOff = false;
  Toggle* ActiveToggle() const;
  const std::vector<Handle<Toggle>>& toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void TurnedOn(Toggle* t);
  std::vector<Handle<Toggle>> toggles_;
};

}  // namespace eng::ui
