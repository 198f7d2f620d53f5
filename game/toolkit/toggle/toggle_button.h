#pragma once
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace eng::ui {
class Button;
class Image;
}  // namespace eng::ui

namespace tf {

// An on/off button: a click flips it and shows its on or its off look (either may be absent).
class ToggleButton : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<ToggleButton>& b);
  bool IsOn = false;
  eng::ui::Button* _button = nullptr;  // the button on the same object when unset
  eng::Object* _onObject = nullptr;
  eng::Object* _offObject = nullptr;
  eng::Event<bool, ToggleButton*> OnChange;

  // Sets and shows the state; no event.
  void SetToggleState(bool on);
  // Off and shown off; no event (the group turns the others off with it).
  void GroupToggleOff() { SetToggleState(false); }
  // What a click does (while enabled).
  void Click();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show();
};

// Buttons of which one is selected (a language list, the avatar choice). A button turning on
// selects it and turns the others off; a click on the selected button turns it off but the
// group keeps its index. (The engine's eng::ui::ToggleGroup is the layout-level check-box group;
// this one works on ToggleButtons and is named "ToggleButtonGroup" in layout files.)
class ToggleGroup : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<ToggleGroup>& b);
  std::vector<ToggleButton*> _buttons;
  eng::Event<int> OnToggleChange;

  // Remembers `index` as the first choice and, when it is not negative, selects it (raising
  // OnToggleChange).
  void Init(int index);
  int CurrentIndex() const { return _currentIndex; }
  // True once the selection differs from the one Init set.
  bool Changed() const { return _currentIndex != _initIndex; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Select(int index);
  int _initIndex = -1;
  int _currentIndex = -1;
};

// A sliding switch (music, sound): a click flips it, the knob slides to its side and, when it
// arrives, the on/off pictures change and OnValueChange reports the state that click set.
class SwitchToggle : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<SwitchToggle>& b);
  bool IsOn = false;
  eng::ui::Button* _btnToggle = nullptr;  // the button on the same object when unset
  eng::Object* _toggleToy = nullptr;      // the knob
  eng::Object* _onImage = nullptr;
  eng::Object* _offImage = nullptr;
  float _onX = -1;
  float _offX = 1;
  float _moveDuration = 0.5f;
  eng::Event<bool> OnValueChange;

  // Sets the state and slides the knob there; no event.
  void Init(bool isOn);
  void Click();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Slide(bool report);
  void ShowImages();
  eng::TweenHandle _slide;
};

// A player's picture: a built-in one by number, or one downloaded from an address.
class Avatar : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<Avatar>& b);
  static constexpr const char* kPicturePath = "Textures/Avatar/";
  eng::ui::Image* _avatar = nullptr;  // the image on the same object when unset

  // Built-in picture `id`; an unknown number leaves the picture as it was (logged).
  void SetByID(int id);
  // "" changes nothing; digits only are a built-in picture; anything else is downloaded.
  void SetByURL(const std::string& avatar_url);

 protected:
  void Awake() override;
};

}  // namespace tf
