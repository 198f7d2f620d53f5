/*
 * Pops objects in and out by scale and runs screen transitions over the transition objects found
 * in the scene. Transition, In and Out store a callback and start the same coroutine, Run, with
 * different halves switched on. Objects are looked up afresh for each half, so content created by
 * the callback takes part in the display.
 */
#include "game/toolkit/transition/fly_transition.h"

#include "engine/layout/properties.h"

namespace tf {

void PopupSmoothScaleAnim::PlayDisplay() {
  eng::Object* o = gameObject();
  // The earlier sequence has to stop first, or two tweens would write the same scale.
  _sequence.Kill();
  // Zero at once, so the object stays unseen through the delay.
  o->localScale = {0, 0, 0};
  auto s = eng::NewTweenSequence(o);
  s.AppendInterval(_delay)
      .Append(eng::DoScale(o, 1.1f * _originTargetScale, _scaleDuration))
      .Append(eng::DoScale(o, _originTargetScale, _shrinkDuration));
  _sequence = s;
}

void PopupSmoothScaleAnim::PlayHide() {
  eng::Object* o = gameObject();
  _sequence.Kill();
  auto s = eng::NewTweenSequence(o);
  // Hiding has no delay and starts from the present scale, swelling to 1.1 times the target before
  // shrinking to nothing.
  s.Append(eng::DoScale(o, 1.1f * _originTargetScale, _scaleDuration)).Append(eng::DoScale(o, 0.f, _shrinkDuration));
  _sequence = s;
}

// Changes the stored delay, so it takes effect at the next PlayDisplay and not in a sequence
// already built.
void PopupSmoothScaleAnim::RandomDelayOffset() { _delay += eng::Rng().Range(-0.1f, 0.1f); }

void PopupSmoothScaleAnim::OnDisable() { _sequence.Kill(); }

void FlyTransitionManager::PlayAllHideAnimInScene() {
  for (FlyTransitionObject* o : eng::Object::FindObjectsOfType<FlyTransitionObject>()) o->PlayHide();
}

void FlyTransitionManager::PlayAllDisplayAnimInScene() {
  for (FlyTransitionObject* o : eng::Object::FindObjectsOfType<FlyTransitionObject>()) o->PlayDisplay();
}

eng::Seq<> FlyTransitionManager::Run(float wait, bool hide, bool display) {
  if (hide) PlayAllHideAnimInScene();
  co_await eng::WaitSeconds(wait);
  // The slot is emptied before the call, so a callback that starts another transition can store
  // its own without losing it.
  if (auto f = std::exchange(_onTransitionComplete, nullptr)) f();
  if (!display) co_return;
  co_await eng::WaitSeconds(kDisplayDelay);
  PlayAllDisplayAnimInScene();
}

void FlyTransitionManager::Transition(float wait, std::function<void()> onComplete) {
  _onTransitionComplete = std::move(onComplete);
  eng::StartSeq(this, Run(wait, true, true));
}

void FlyTransitionManager::In(float wait, std::function<void()> onComplete) {
  _onTransitionComplete = std::move(onComplete);
  eng::StartSeq(this, Run(wait, false, true));
}

void FlyTransitionManager::Out(float wait, std::function<void()> onComplete) {
  _onTransitionComplete = std::move(onComplete);
  eng::StartSeq(this, Run(wait, true, false));
}

void PopupSmoothScaleAnim::Describe(eng::ClassBuilder<PopupSmoothScaleAnim>& b) {
  b.Field("_originTargetScale", &PopupSmoothScaleAnim::_originTargetScale)
      .Field("_scaleDuration", &PopupSmoothScaleAnim::_scaleDuration)
      .Field("_shrinkDuration", &PopupSmoothScaleAnim::_shrinkDuration)
      .Field("_delay", &PopupSmoothScaleAnim::_delay);
}

}  // namespace tf
