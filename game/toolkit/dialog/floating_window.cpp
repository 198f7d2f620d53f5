/*
 * Shows a short message that fades in, waits and fades out on a panel above the dialogs. Both Show
 * calls choose a waiting time and go through Begin, which cancels the message in progress and
 * starts Run afresh.
 */
#include "game/toolkit/dialog/floating_window.h"

#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"

namespace tf {

void FloatingWindow::HandleWake() {
  // A panel assigned beforehand is kept; one is built only when there is none.
  if (!_mainPanel) BuildPanel();
  if (_mainPanel) _mainPanel->SetActive(false);
}

void FloatingWindow::BuildPanel() {
  // Above every dialog (they start at 110 and count up).
  eng::Object* root = eng::Object::Create("FloatingCanvas", gameObject());
  auto* canvas = root->AddComponent<eng::ui::Canvas>();
  canvas->sortingOrder = 900;
  eng::ui::RectOf(root);
  _mainPanel = eng::Object::Create("MainPanel", root);
  auto* rt = eng::ui::RectOf(_mainPanel);
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  rt->sizeDelta = {860, 170};
  _mainGroup = _mainPanel->AddComponent<eng::ui::CanvasGroup>();
  auto* bg = _mainPanel->AddComponent<eng::ui::Image>();
  bg->SetColor(eng::Color::FromRGBA8(30, 30, 40, 210));
  // Lets touches pass through to whatever lies under the message.
  bg->raycastTarget = false;
  eng::Object* label = eng::Object::Create("Text", _mainPanel);
  eng::ui::RectOf(label)->Stretch(30, 10, 30, 10);
  _text = label->AddComponent<eng::ui::Text>();
  _text->fontSize = 48;
  _text->alignment = eng::ui::TextAnchor::MiddleCenter;
  _text->SetColor(eng::Color::White());
}

float FloatingWindow::alpha() const { return _mainGroup ? _mainGroup->alpha() : 0.f; }

void FloatingWindow::Show(const std::string& text) {
  _isUseSetTime = false;
  Begin(text);
}

void FloatingWindow::Show(const std::string& text, float seconds) {
  _isUseSetTime = true;
  _setWaitTime = seconds;
  Begin(text);
}

void FloatingWindow::Begin(const std::string& text) {
  if (!_mainPanel) return;
  if (_text) _text->SetText(text);
  _mainPanel->SetActive(true);
  if (_mainGroup) _mainGroup->SetAlpha(0);
  _anim.Kill();
  // The old sequence must end here, or its last step would hide the panel while the new message is
  // showing.
  _running.Kill();
  _running = eng::StartSeq(this, Run(_isUseSetTime ? _setWaitTime : _waitTime));
}

eng::TweenHandle FloatingWindow::FadeTo(float to) {
  if (!_mainGroup) return {};
  return eng::DoFade(_mainGroup, to, _fadeTime);
}

eng::Seq<> FloatingWindow::Run(float wait) {
  _anim = FadeTo(1);
  // The fade-in counts as part of the wait: with a wait of 2 s and a fade of 0.5 s, the panel goes
  // at about 2.5 s.
  co_await eng::WaitSeconds(wait);
  // A wait shorter than the fade leaves the fade-in running, and it would fight the fade-out over
  // the alpha.
  _anim.Kill();
  _anim = FadeTo(0);
  co_await eng::WaitSeconds(_fadeTime);
  _mainPanel->SetActive(false);
}

}  // namespace tf
