#pragma once
#include <string>

#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace eng::ui {

// A single-line text box. A press focuses it and turns on the window's text input, so an
// input method can compose CJK text; typed text arrives through the window's hook. Return or
// a press elsewhere ends the edit.
class InputField : public Selectable {
 public:
  static void Describe(ClassBuilder<InputField>& b);
  Handle<Text> textComponent;
  Handle<Text> placeholder;
  int characterLimit = 0;  // code points; 0 = no limit
  Color caretColor = Color::Black();
  float caretBlinkRate = 0.85f;  // blinks per second

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  bool isFocused() const { return focused_; }
  int caretPosition() const { return caret_; }  // in code points
  const std::string& composition() const { return composition_; }

  void ActivateInputField();
  void DeactivateInputField();

  // What the window's text-input hook delivers (tests call these too).
  void InsertText(const std::string& utf8);
  void SetComposition(const std::string& utf8, int cursor);
  void Backspace();
  void DeleteForward();
  void MoveCaret(int by);
  void MoveCaretTo(int pos);

  int handles() const override { return kDown | kUp | kClick | kSelect; }
  void OnPointerClick(PointerEventData&) override { ActivateInputField(); }
  void OnSelect() override {}
  void OnDeselect() override { DeactivateInputField(); }

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Changed(bool notify);
  void UpdateDisplay();
  std::string text_, composition_;
  int caret_ = 0;
  bool focused_ = false;
  double blinkStart_ = 0;
  Handle<Object> caretObject_;
  int textInputId_ = 0, editingId_ = 0;
};

// Number of code points of a UTF-8 string; and the byte offset of the n-th one.
size_t Utf8Length(const std::string& s);
size_t Utf8Offset(const std::string& s, size_t codepoints);

}  // namespace eng::ui
