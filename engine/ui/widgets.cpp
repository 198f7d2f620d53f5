/*
 * Turns pointer events and state changes into the looks, clicks and on/off values of controls.
 * Pointer handlers record the press and call ApplyLook, which works out the look again from the
 * current flags; LateUpdate calls it too, so a change in a canvas group above shows without any
 * notice. Toggles and their group call each other: SetIsOn reports a switch-on to the group, which
 * calls SetIsOn(false) on the others. The Describe functions bind these members to named
 * properties.
 */
#include "engine/ui/widgets.h"
#include "engine/layout/properties.h"

#include <algorithm>

namespace eng::ui {

Graphic* Selectable::target() const { return targetGraphic ? targetGraphic.get() : GetComponent<Graphic>(); }

void Selectable::SetInteractable(bool on) {
  interactable_ = on;
  if (!on) pressed_ = false;
  ApplyLook();
}

// Walks from the control's own object to the root. Disabled groups are skipped, and a group with
// ignoreParentGroups still has its own flag checked before the walk ends.
bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  for (Object* o = gameObject(); o; o = o->parent()) {
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled()) {
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

void Selectable::Start() {
  baseScale_ = gameObject()->localScale;
  ApplyLook();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyLook();
}

void Selectable::OnPointerUp(PointerEventData&) {
  // Cleared without asking IsInteractable, so a control disabled during a press does not stay
  // pressed.
  pressed_ = false;
  ApplyLook();
}

void Selectable::OnDisable() {
  pressed_ = false;
  ApplyLook();
}

// Disabled wins over pressed. A sprite is swapped only when the look changes, and the normal one
// is saved only when leaving look 0 or -1: going 0, 1, 2, 0 saves it once and restores it at the
// end.
void Selectable::ApplyLook() {
  int look = !IsInteractable() ? 2 : pressed_ ? 1 : 0;
  Graphic* g = target();
  if (g && transition == Transition::ColorTint) {
    g->SetTint(look == 2 ? disabledColor : look == 1 ? pressedColor : normalColor);
  } else if (auto* img = dynamic_cast<Image*>(g); img && transition == Transition::SpriteSwap && look != look_) {
    // The normal sprite is whatever the image showed before a special look.
    if (look_ <= 0) normalSprite_ = img->sprite;
    SpritePtr s = look == 2 && disabledSprite ? disabledSprite : look == 1 && pressedSprite ? pressedSprite : normalSprite_;
    img->sprite = s;
  }
  look_ = look;
  if (pressedScale != 1.f) {
    Object* o = gameObject();
    // scaled_ keeps repeated calls from compounding the shrink: at 0.95, a second pass would give
    // 0.9025.
    if (pressed_ && !scaled_) {
      baseScale_ = o->localScale;
      o->localScale = baseScale_ * pressedScale;
      scaled_ = true;
    } else if (!pressed_ && scaled_) {
      o->localScale = baseScale_;
      scaled_ = false;
    }
  }
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

// ---- toggles

void Toggle::SetIsOn(bool on, bool notify) {
  if (on == isOn_) return;
  // A group that forbids switching off refuses this for its active toggle, so clicking that one
  // changes nothing.
  if (!on && group_ && !group_->allowSwitchOff && group_->ActiveToggle() == this) return;
  // Set before the group is told, so listeners of the toggles being switched off already see this
  // one on.
  isOn_ = on;
  if (on && group_) group_->TurnedOn(this);
  if (graphic) graphic->gameObject()->SetActive(on);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (group_) group_->Unregister(this);
  group_ = g;
  if (g) {
    g->Register(this);
    // A toggle that joins while on displaces the one that was on.
    if (isOn_) g->TurnedOn(this);
  }
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  SetIsOn(!isOn_);
}

void Toggle::LateUpdate() {
  Selectable::LateUpdate();
  if (graphic && graphic->gameObject()->activeSelf() != isOn_) graphic->gameObject()->SetActive(isOn_);
}

void Toggle::OnDestroy() {
  if (group_) group_->Unregister(this);
}

Toggle* ToggleGroup::ActiveToggle() const {
  for (auto& t : toggles_)
    if (t && t->isOn()) return t.get();
  return nullptr;
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), Handle<Toggle>(t)) == toggles_.end()) toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  // Handles whose toggle is gone are swept out as well.
  std::erase_if(toggles_, [t](const Handle<Toggle>& h) { return !h || h.get() == t; });
}

void ToggleGroup::TurnedOn(Toggle* on) {
  // Iterates over a copy because SetIsOn runs listeners, which may change the membership through
  // SetGroup.
  for (auto& t : std::vector<Handle<Toggle>>(toggles_))
    if (t && t.get() != on && t->isOn()) {
      // Switching the others off is allowed even when the group forbids switching off.
      bool keep = allowSwitchOff;
      allowSwitchOff = true;
      t->SetIsOn(false);
      allowSwitchOff = keep;
    }
}


void Selectable::Describe(ClassBuilder<Selectable>& b) {
  b.Enum("transition", &Selectable::transition, {"None", "ColorTint", "SpriteSwap"})
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Field("normalColor", &Selectable::normalColor)
      .Field("pressedColor", &Selectable::pressedColor)
      .Field("disabledColor", &Selectable::disabledColor)
      .Field("pressedSprite", &Selectable::pressedSprite)
      .Field("disabledSprite", &Selectable::disabledSprite)
      .Field("pressedScale", &Selectable::pressedScale)
      .Accessor<bool>("interactable", PropKind::Bool, [](Selectable& s, bool on) { s.SetInteractable(on); },
                      [](const Selectable& s) { return s.interactable(); });
}

void Button::Describe(ClassBuilder<Button>& b) { b.Base<Selectable>().EventField("onClick", &Button::onClick); }

void Toggle::Describe(ClassBuilder<Toggle>& b) {
  // Applying isOn passes notify as false, so loading a value does not raise onValueChanged.
  b.Base<Selectable>()
      .Field("graphic", &Toggle::graphic)
      .Accessor<bool>("isOn", PropKind::Bool, [](Toggle& t, bool on) { t.SetIsOn(on, false); },
                      [](const Toggle& t) { return t.isOn(); })
      .EventField("onValueChanged", &Toggle::onValueChanged);
  Property group;
  group.name = "group";
  group.kind = PropKind::Ref;
  group.refType = "ToggleGroup";
  group.compile = props::CompileRef;
  // Goes through SetGroup so that the toggle is also registered; a reference that does not resolve
  // leaves the group unchanged.
  group.apply = [](Component& c, const PropValue& v, Binder& bd) {
    if (auto* g = props::Resolve<ToggleGroup>(std::get<std::vector<RefPath>>(v).at(0), bd, "group"))
      static_cast<Toggle&>(c).SetGroup(g);
  };
  group.get = [](const Component& c) {
    auto* g = static_cast<const Toggle&>(c).group();
    return props::ObjectPath(g ? g->gameObject() : nullptr);
  };
  b.Custom(std::move(group));
}

void ToggleGroup::Describe(ClassBuilder<ToggleGroup>& b) { b.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

}  // namespace eng::ui
