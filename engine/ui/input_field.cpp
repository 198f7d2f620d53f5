/*
 * Edits one line of UTF-8 text with a caret, and shows it through a text component together with
 * any unfinished composition. Focus connects the window's text hooks to the insert and composition
 * methods, while Update handles the editing keys. Edits change text_ and caret_, then refresh the
 * display; LateUpdate places and blinks the caret from that state. The caret counts code points
 * and stays between zero and the text's length, so byte positions are looked up before a string is
 * cut.
 */
#include "engine/ui/input_field.h"
#include "engine/layout/properties.h"

#include <SDL2/SDL_keycode.h>

#include <cmath>

#include "engine/window/window.h"

namespace eng::ui {

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx, so counting the others counts code points: C3 A9 is
  // two bytes but one code point.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// An index at or past the end gives the byte size, which makes a caret at the end a valid insert
// position. In a string of C3 A9 61, code point 1 starts at byte 2.
size_t Utf8Offset(const std::string& s, size_t cp) {
  size_t i = 0, n = 0;
  while (i < s.size()) {
    if (((unsigned char)s[i] & 0xC0) != 0x80) {
      if (n == cp) return i;
      ++n;
    }
    ++i;
  }
  return s.size();
}

namespace {
// Keeps printable text of one line, whole code points only.
std::string Clean(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    unsigned char c = in[i];
    // Line breaks and tabs go too, which keeps the field on one line. Bytes from 0x80 up pass, as
    // they belong to longer sequences.
    if (c < 0x20 || c == 0x7f) continue;
    out += (char)c;
  }
  // Drop a trailing cut-off sequence.
  size_t k = out.size();
  while (k > 0 && ((unsigned char)out[k - 1] & 0xC0) == 0x80) --k;
  if (k > 0) {
    unsigned char lead = out[k - 1];
    // The lead byte tells how long the last sequence should be. For 61 E4 BD, the lead E4 needs 3
    // bytes but 2 are there, so the result is cut back to 61.
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (out.size() - (k - 1) < need) out.resize(k - 1);
  }
  return out;
}
}  // namespace

void InputField::SetTextWithoutNotify(const std::string& t) {
  text_ = Clean(t);
  // Cut at a code point boundary, so the limit cannot split a character.
  if (characterLimit > 0 && (int)Utf8Length(text_) > characterLimit) text_.resize(Utf8Offset(text_, characterLimit));
  caret_ = (int)Utf8Length(text_);
  UpdateDisplay();
}

void InputField::SetText(const std::string& t) {
  std::string before = text_;
  SetTextWithoutNotify(t);
  // Compared after cleaning and cutting, so input that ends up as the same text raises no event.
  if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::Changed(bool notify) {
  // Restarting the blink keeps the caret visible right after an edit.
  blinkStart_ = GameTime().unscaledTime;
  UpdateDisplay();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::InsertText(const std::string& utf8) {
  // Committed text replaces the composition that was on display.
  composition_.clear();
  std::string add = Clean(utf8);
  if (characterLimit > 0) {
    // With a limit of 5 and 4 code points present, inserting "abc" keeps "a". Room can be negative
    // if the limit was lowered after the text was set.
    int room = characterLimit - (int)Utf8Length(text_);
    if (room <= 0) add.clear();
    else if ((int)Utf8Length(add) > room) add.resize(Utf8Offset(add, room));
  }
  if (add.empty()) {
    // The composition was just cleared, so the display needs a refresh even when nothing is
    // inserted.
    UpdateDisplay();
    return;
  }
  text_.insert(Utf8Offset(text_, caret_), add);
  caret_ += (int)Utf8Length(add);
  Changed(true);
}

void InputField::SetComposition(const std::string& utf8, int) {
  // Kept apart from text_: it is shown, but it raises no change event and does not count towards
  // the limit.
  composition_ = Clean(utf8);
  UpdateDisplay();
}

void InputField::Backspace() {
  if (caret_ <= 0) return;
  // Erases the bytes between two code point starts, so a character of several bytes goes as a
  // whole.
  size_t a = Utf8Offset(text_, caret_ - 1), b = Utf8Offset(text_, caret_);
  text_.erase(a, b - a);
  --caret_;
  Changed(true);
}

void InputField::DeleteForward() {
  if (caret_ >= (int)Utf8Length(text_)) return;
  size_t a = Utf8Offset(text_, caret_), b = Utf8Offset(text_, caret_ + 1);
  text_.erase(a, b - a);
  Changed(true);
}

void InputField::MoveCaret(int by) { MoveCaretTo(caret_ + by); }

void InputField::MoveCaretTo(int pos) {
  int n = (int)Utf8Length(text_);
  caret_ = pos < 0 ? 0 : pos > n ? n : pos;
  blinkStart_ = GameTime().unscaledTime;
  UpdateDisplay();
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  // Set before the calls below, so a nested activation returns at the check above.
  focused_ = true;
  caret_ = (int)Utf8Length(text_);
  blinkStart_ = GameTime().unscaledTime;
  // Must precede StartTextInput: selecting this field deselects the previous one, whose
  // deactivation stops text input and would otherwise switch off what is started here.
  if (auto* es = EventSystem::Current(); es && es->selected() != gameObject()) es->SetSelected(gameObject());
  if (Window* w = Engine::Get().Service<Window>()) {
    textInputId_ = w->textInput.Add(this, [this](const std::string& s) { InsertText(s); });
    editingId_ = w->textEditing.Add(this, [this](const std::string& s, int c) { SetComposition(s, c); });
    Rect r = RectOf(gameObject())->ScreenRect();
    w->StartTextInput((int)r.x, (int)r.y, (int)r.width, (int)r.height);
  }
  UpdateDisplay();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared first because SetSelected(nullptr) below leads back here through OnDeselect. The
  // second call then returns at once, and onEndEdit fires once.
  focused_ = false;
  composition_.clear();
  if (Engine* e = Engine::TryGet())
    if (Window* w = e->Service<Window>()) {
      w->textInput.Remove(textInputId_);
      w->textEditing.Remove(editingId_);
      w->StopTextInput();
    }
  if (auto* es = EventSystem::Current(); es && es->selected() == gameObject()) es->SetSelected(nullptr);
  UpdateDisplay();
  onEndEdit.Invoke(text_);
}

void InputField::Start() {
  Selectable::Start();
  if (textComponent) {
    textComponent->richText = false;
    textComponent->horizontalOverflow = HorizontalWrapMode::Overflow;
    caretObject_ = Object::Create("Caret", textComponent->gameObject());
    auto* rt = RectOf(caretObject_.get());
    // Both anchors at the middle of the left edge make sizeDelta the caret's real size and measure
    // its position from that point.
    rt->anchorMin = rt->anchorMax = {0, 0.5f};
    auto* img = caretObject_->AddComponent<Image>();
    // Otherwise the caret would take presses meant for the field below it.
    img->raycastTarget = false;
    img->SetColor(caretColor);
    caretObject_->SetActive(false);
  }
  UpdateDisplay();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Disabling a focused field ends its edit, which also removes the window hooks that capture this
  // object.
  DeactivateInputField();
}

void InputField::Update() {
  if (!focused_) return;
  Input& in = Engine::Get().input();
  if (in.GetKeyDown(SDLK_BACKSPACE)) Backspace();
  if (in.GetKeyDown(SDLK_DELETE)) DeleteForward();
  if (in.GetKeyDown(SDLK_LEFT)) MoveCaret(-1);
  if (in.GetKeyDown(SDLK_RIGHT)) MoveCaret(1);
  if (in.GetKeyDown(SDLK_HOME)) MoveCaretTo(0);
  if (in.GetKeyDown(SDLK_END)) MoveCaretTo((int)Utf8Length(text_));
  // Escape ends the edit just as Return does: the typed text stays and onEndEdit is raised.
  if (in.GetKeyDown(SDLK_RETURN) || in.GetKeyDown(SDLK_KP_ENTER) || in.GetKeyDown(SDLK_ESCAPE)) DeactivateInputField();
}

void InputField::UpdateDisplay() {
  if (!textComponent) return;
  std::string shown = text_;
  // Inserted into a copy: text "ab" with the caret at 1 and composition "x" shows "axb", while
  // text_ stays "ab".
  shown.insert(Utf8Offset(shown, caret_), composition_);
  textComponent->SetText(shown);
  if (placeholder) placeholder->gameObject()->SetActive(shown.empty() && !focused_);
}

void InputField::LateUpdate() {
  Selectable::LateUpdate();
  if (!caretObject_ || !textComponent) return;
  // Visible for the first half of a cycle. At a rate of 0.85 a cycle lasts about 1.18 seconds, so
  // the caret shows for about 0.59.
  bool visible = focused_ && std::fmod((GameTime().unscaledTime - blinkStart_) * caretBlinkRate, 1.0) < 0.5;
  caretObject_->SetActive(visible);
  if (!visible) return;
  // The caret sits after the typed text and any composition before it.
  Rect r = textComponent->rectTransform()->rect();
  float full = textComponent->PrefixWidth(Utf8Length(textComponent->text()));
  float x = textComponent->PrefixWidth(caret_ + Utf8Length(composition_));
  // Left edge of the aligned line: a width of 200, text of 80 and a factor of 0.5 give 60.
  float start = (r.width - full) * AnchorX(textComponent->alignment);
  auto* rt = RectOf(caretObject_.get());
  float h = textComponent->fontSize * 1.2f;
  // The width grows with the font but stays at least 2: size 20 would give 1.6 and becomes 2, size
  // 50 gives 4.
  rt->sizeDelta = {std::max(2.f, textComponent->fontSize * 0.08f), h};
  // The anchor is at mid-height, so the offset is relative to the centre: height 40, caret 24 and
  // a top factor of 0 move it up by 8.
  rt->anchoredPosition = {start + x, (0.5f - AnchorYFromTop(textComponent->alignment)) * (r.height - h)};
}


void InputField::Describe(ClassBuilder<InputField>& b) {
  b.Base<Selectable>()
      .Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("caretColor", &InputField::caretColor)
      .Field("caretBlinkRate", &InputField::caretBlinkRate)
      .Accessor<std::string>("text", PropKind::String,
                             [](InputField& f, const std::string& s) { f.SetTextWithoutNotify(s); },
                             [](const InputField& f) { return f.text(); })
      .EventField("onValueChanged", &InputField::onValueChanged)
      .EventField("onEndEdit", &InputField::onEndEdit);
}

}  // namespace eng::ui
