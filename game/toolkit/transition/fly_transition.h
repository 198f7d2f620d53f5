#pragma once
#include <functional>

#include "engine/seq/seq.h"
#include "engine/tween/tween.h"
#include "game/core/singleton.h"

namespace eng {
template <class C> class ClassBuilder;
}

namespace tf {

// Something that takes part in the screen's fly transition: hides when the content goes and
// shows when the new content arrives.
class FlyTransitionObject : public eng::Component {
 public:
  virtual void PlayDisplay() {}
  virtual void PlayHide() {}
};

// Pops in when enabled (after a short delay, a slight overshoot, then rest) and pops out on hide.
class PopupSmoothScaleAnim : public FlyTransitionObject {
 public:
  static void Describe(eng::ClassBuilder<PopupSmoothScaleAnim>& b);
  float _originTargetScale = 1;
  float _scaleDuration = 0.3f;
  float _shrinkDuration = 0.15f;
  float _delay = 0.2f;

  void PlayDisplay() override;
  void PlayHide() override;
  // Up to 0.1 s more or less delay, so that a row of popups does not land in step.
  void RandomDelayOffset();

 protected:
  void OnEnable() override { PlayDisplay(); }
  void OnDisable() override;

 private:
  eng::TweenHandle _sequence;
};

// Plays the fly transition over every transition object of the loaded scenes.
class FlyTransitionManager : public MonoSingleton<FlyTransitionManager> {
 public:
  static constexpr float kDisplayDelay = 0.1f;
  // Hide all, after `wait` run the callback (the caller swaps the content), 0.1 s later show all.
  void Transition(float wait, std::function<void()> onComplete);
  // The second half: the callback after `wait`, then the display.
  void In(float wait, std::function<void()> onComplete);
  // The first half: hide all, the callback after `wait`, no display.
  void Out(float wait, std::function<void()> onComplete);
  void PlayAllHideAnimInScene();
  void PlayAllDisplayAnimInScene();

 private:
  eng::Seq<> Run(float wait, bool hide, bool display);
  std::function<void()> _onTransitionComplete;
};

}  // namespace tf
