#pragma once
#include <string>

#include "engine/seq/seq.h"
#include "engine/tween/tween.h"
#include "game/core/singleton.h"

namespace eng::ui {
class CanvasGroup;
class Text;
}  // namespace eng::ui

namespace tf {

// A short message that fades in, stays a moment and fades out. A new message replaces the
// one showing and starts over.
class FloatingWindow : public MonoSingleton<FloatingWindow> {
 public:
  // Settings; a plain panel is built when the scene gives none.
  eng::Object* _mainPanel = nullptr;
  eng::ui::Text* _text = nullptr;
  eng::ui::CanvasGroup* _mainGroup = nullptr;
  float _fadeTime = 0.5f;
  float _waitTime = 0.5f;

  void Show(const std::string& text);
  void Show(const std::string& text, float seconds);

  bool IsShowing() const { return _mainPanel && _mainPanel->activeSelf(); }
  float alpha() const;

 protected:
  void HandleWake() override;

 private:
  void Begin(const std::string& text);
  eng::Seq<> Run(float wait);
  eng::TweenHandle FadeTo(float to);
  void BuildPanel();
  bool _isUseSetTime = false;
  float _setWaitTime = 0;
  eng::TweenHandle _anim;
  eng::SeqHandle _running;
};

}  // namespace tf
