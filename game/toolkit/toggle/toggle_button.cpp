/*
 * Handles on/off buttons, groups that keep one of them selected, sliding switches and player
 * pictures. The clickable types listen to an engine button only while enabled, using themselves as
 * the owner so that disabling removes the listener. A ToggleButton shows its new state and then
 * raises OnChange; the group hears that and sets all its buttons through the silent setter, so its
 * own changes do not come back to it. A switch flips at once but reports only when its knob
 * arrives. The picture component chooses between a built-in number and an address.
 */
#include "game/toolkit/toggle/toggle_button.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/layout/properties.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/widgets.h"
#include "game/toolkit/resources/resources_manager.h"

namespace tf {

// ---------------------------------------------------------------- ToggleButton

void ToggleButton::Awake() {
  if (!_button) _button = GetComponent<eng::ui::Button>();
  Show();
}

void ToggleButton::OnEnable() {
  if (_button) _button->onClick.Add(this, [this] { Click(); });
}

void ToggleButton::OnDisable() {
  if (_button) _button->onClick.RemoveOwner(this);
}

void ToggleButton::Click() {
  // Click is public, so code can call it without the button; this keeps a disabled toggle from
  // changing.
  if (!isActiveAndEnabled()) return;
  IsOn = !IsOn;
  Show();
  OnChange.Invoke(IsOn, this);
}

void ToggleButton::SetToggleState(bool on) {
  IsOn = on;
  Show();
}

void ToggleButton::Show() {
  if (_onObject) _onObject->SetActive(IsOn);
  if (_offObject) _offObject->SetActive(!IsOn);
}

// ---------------------------------------------------------------- ToggleGroup

void ToggleGroup::OnEnable() {
  // Subscribes to the buttons listed at this moment; one added later is not heard until the group
  // is enabled again.
  for (ToggleButton* b : _buttons) {
    if (!b) continue;
    b->OnChange.Add(this, [this](bool on, ToggleButton* which) {
      if (!on) return;  // a click on the selected one turns it off; the index stays
      auto it = std::find(_buttons.begin(), _buttons.end(), which);
      if (it != _buttons.end()) Select((int)(it - _buttons.begin()));
    });
  }
}

void ToggleGroup::OnDisable() {
  for (ToggleButton* b : _buttons)
    if (b) b->OnChange.RemoveOwner(this);
}

void ToggleGroup::Select(int index) {
  // Empty entries are skipped but keep their number, so an index always means the position in
  // _buttons.
  for (int i = 0; i < (int)_buttons.size(); ++i)
    if (_buttons[i]) _buttons[i]->SetToggleState(i == index);
  // Stored before the event, so a listener that reads CurrentIndex sees the new choice. The event
  // is raised even for the same index, for instance when the selected button is clicked off and
  // then on again.
  _currentIndex = index;
  OnToggleChange.Invoke(index);
}

void ToggleGroup::Init(int index) {
  _initIndex = index;
  // A negative index means no first choice: the buttons keep their looks and no event is raised.
  if (index < 0) return;
  if (index >= (int)_buttons.size()) {
    eng::Log::Warning("ToggleGroup \"" + gameObject()->name() + "\": no button " + std::to_string(index));
    return;
  }
  Select(index);
}

// ---------------------------------------------------------------- SwitchToggle

void SwitchToggle::Awake() {
  if (!_btnToggle) _btnToggle = GetComponent<eng::ui::Button>();
  ShowImages();
}

void SwitchToggle::OnEnable() {
  if (_btnToggle) _btnToggle->onClick.Add(this, [this] { Click(); });
}

void SwitchToggle::OnDisable() {
  if (_btnToggle) _btnToggle->onClick.RemoveOwner(this);
}

void SwitchToggle::Init(bool isOn) {
  // The state changes at once, while the knob slides and the pictures follow on arrival, just as
  // after a click.
  IsOn = isOn;
  Slide(false);
}

void SwitchToggle::Click() {
  if (!isActiveAndEnabled()) return;
  IsOn = !IsOn;
  Slide(true);
}

void SwitchToggle::Slide(bool report) {
  // A slide still running ends now, so the click that started it reports its own state.
  _slide.Complete();
  // Copied because IsOn may flip again before the knob arrives. With two quick clicks from off,
  // the first slide reports true when the second click completes it, and the second slide then
  // reports false.
  const bool state = IsOn;
  const float to = state ? _onX : _offX;
  // The switch and the knob are held by separate handles, since either can be destroyed while the
  // slide runs.
  eng::Handle<SwitchToggle> self(this);
  auto arrive = [self, state, report] {
    if (!self) return;
    self->ShowImages();
    if (report) self->OnValueChange.Invoke(state);
  };
  // Without a knob or a duration there is nothing to animate, so the arrival happens within this
  // call.
  if (!_toggleToy || _moveDuration <= 0) {
    if (_toggleToy) eng::ui::RectOf(_toggleToy)->anchoredPosition.x = to;
    arrive();
    return;
  }
  eng::Handle<eng::Object> knob(_toggleToy);
  // Starts from where the knob is now, not from the opposite end, so it does not jump.
  float from = eng::ui::RectOf(_toggleToy)->anchoredPosition.x;
  _slide = eng::DoValue(_toggleToy, from, to, _moveDuration, [knob](float x) {
             if (knob) eng::ui::RectOf(knob.get())->anchoredPosition.x = x;
           }).OnComplete(arrive);
}

void SwitchToggle::ShowImages() {
  if (_onImage) _onImage->SetActive(IsOn);
  if (_offImage) _offImage->SetActive(!IsOn);
}

// ---------------------------------------------------------------- Avatar

void Avatar::Awake() {
  if (!_avatar) _avatar = GetComponent<eng::ui::Image>();
}

void Avatar::SetByID(int id) {
  if (!_avatar) return;
  // The number is appended to the folder path, so id 7 loads "Textures/Avatar/7".
  eng::SpritePtr s = ResourcesManager::Load<eng::Sprite>(kPicturePath + std::to_string(id));
  if (!s) {
    eng::Log::Warning("Avatar: no built-in picture " + std::to_string(id) + "; the picture stays");
    return;
  }
  _avatar->SetSprite(s);
}

void Avatar::SetByURL(const std::string& url) {
  if (url.empty()) return;
  if (std::all_of(url.begin(), url.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
    // Numbers too long for an int are no picture of ours.
    if (url.size() > 9) {
      eng::Log::Warning("Avatar: no built-in picture " + url + "; the picture stays");
      return;
    }
    SetByID(std::stoi(url));
    return;
  }
  // Stand-in until the platform has an HTTP client: nothing can be downloaded, so the download
  // fails here, as a failed one would, and the picture stays as it was.
  eng::Log::Error("Avatar: cannot download \"" + url + "\": this build has no HTTP client; the picture stays");
}

// ---------------------------------------------------------------- properties

void ToggleButton::Describe(eng::ClassBuilder<ToggleButton>& b) {
  b.Field("IsOn", &ToggleButton::IsOn)
      .Field("_button", &ToggleButton::_button)
      .Field("_onObject", &ToggleButton::_onObject)
      .Field("_offObject", &ToggleButton::_offObject);
}

void ToggleGroup::Describe(eng::ClassBuilder<ToggleGroup>& b) { b.Field("_buttons", &ToggleGroup::_buttons); }

void SwitchToggle::Describe(eng::ClassBuilder<SwitchToggle>& b) {
  b.Field("IsOn", &SwitchToggle::IsOn)
      .Field("_btnToggle", &SwitchToggle::_btnToggle)
      .Field("_toggleToy", &SwitchToggle::_toggleToy)
      .Field("_onImage", &SwitchToggle::_onImage)
      .Field("_offImage", &SwitchToggle::_offImage)
      .Field("_onX", &SwitchToggle::_onX)
      .Field("_offX", &SwitchToggle::_offX)
      .Field("_moveDuration", &SwitchToggle::_moveDuration)
      .EventField("OnValueChange", &SwitchToggle::OnValueChange);
}

void Avatar::Describe(eng::ClassBuilder<Avatar>& b) { b.Field("_avatar", &Avatar::_avatar); }

}  // namespace tf
