/*
 * Moves, turns, delays or fits objects for show, mostly by writing the object's transform once a
 * frame. The timed ones wait through the engine's delay or a coroutine tied to the component. The
 * floater and the shadow compute their value in a const function, apart from the step that applies
 * it.
 */
#include "game/toolkit/transition/decorations.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

namespace tf {

void AnimatorRandomStarter::Start() {
  auto* animator = GetComponent<eng::Animator>();
  if (!animator) return;
  // Switched off before the wait, or the animation would already be running during the delay.
  animator->SetEnabled(false);
  float wait = eng::Rng().Range(_randomRange.x, _randomRange.y);
  eng::Handle<eng::Animator> a(animator);
  eng::Delay(this, wait, [a] {
    // The animator may be gone when the delay ends, so the handle is tested before use.
    if (a) a->SetEnabled(true);
  });
}

void LoopEmitter::OnEnable() { _loop = eng::StartSeq(this, Loop()); }
void LoopEmitter::OnDisable() { _loop.Kill(); }

eng::Seq<> LoopEmitter::Loop() {
  // The wait comes first, so the first burst is one full interval after enabling; the loop has no
  // exit of its own and ends through the Kill in OnDisable.
  while (true) {
    co_await eng::WaitSeconds(_loopWaitTime);
    eng::ParticleSystem* p = _particle ? _particle : GetComponent<eng::ParticleSystem>();
    if (p) p->Play();
  }
}

// With keys from time 1 to 3 the span is 2: time 5 folds to 1 and reads the curve at 2, and time 3
// runs backwards to the same place.
float ObjectFloater::Evaluate(double time) const {
  if (Curve.keys.empty()) return 0;
  double start = Curve.keys.front().time, span = Curve.keys.back().time - start;
  if (span <= 0) return Curve.keys.front().value;
  double t = std::fmod(std::max(0.0, time), 2 * span);
  if (t > span) t = 2 * span - t;  // ping-pong
  return Curve.Evaluate((float)(start + t));
}

// Update writes origin plus offset, not a step added to the last position, so the float cannot
// drift.
void ObjectFloater::Start() { origin_ = gameObject()->localPosition; }

void ObjectFloater::Update() {
  float v = Evaluate(eng::GameTime().time);
  gameObject()->localPosition = {origin_.x + Speed.x * v, origin_.y + Speed.y * v, origin_.z + Speed.z * v};
}

void ObjectZRotator::Update() { gameObject()->localRotation += _rotateSpeed * eng::GameTime().deltaTime; }

void CircleMover::Update() {
  angle_ += _rotateSpeed * eng::GameTime().deltaTime;
  if (angle_ >= 360) angle_ = 0;
  eng::Vec3 o = _origin ? _origin->position() : eng::Vec3{};
  gameObject()->SetPosition({o.x + std::cos(angle_) * _radius, o.y + std::sin(angle_) * _radius, o.z});
}

float ShadowFitter::OffsetFor(float width) const {
  float lo = _rectWidthRange.x, hi = _rectWidthRange.y;
  // Equal bounds would divide by zero below.
  if (hi == lo) return -_shadowYRange.x;
  // std::clamp needs its bounds in order, so a range given high to low is sorted for it. Widths
  // 100 to 300 with offsets 10 to 30 turn width 200 into -20.
  float w = std::clamp(width, std::min(lo, hi), std::max(lo, hi));
  float t = (w - lo) / (hi - lo);
  return -(_shadowYRange.x + (_shadowYRange.y - _shadowYRange.x) * t);
}

void ShadowFitter::Fit() {
  if (!_shadow) return;
  float width = eng::ui::RectOf(gameObject())->rect().width;
  eng::ui::RectOf(_shadow)->anchoredPosition = {0, OffsetFor(width)};
}

void ShadowFitter::Update() {
  if (eng::GameTime().frameCount % 60 == 0) Fit();
}

void SoomthLookerCamera::Update() {
  if (eng::Camera* c = eng::Camera::main()) gameObject()->SetRotation(c->gameObject()->rotation());
}

void ContentSizeFitterUpdater::Update() {
  auto* fitter = GetComponent<eng::ui::ContentSizeFitter>();
  if (!fitter) return;
  // Only the chosen direction is recomputed; the other is left as it is.
  auto keepH = fitter->horizontalFit, keepV = fitter->verticalFit;
  if (IsVertical) fitter->horizontalFit = eng::ui::ContentSizeFitter::FitMode::Unconstrained;
  else fitter->verticalFit = eng::ui::ContentSizeFitter::FitMode::Unconstrained;
  fitter->Fit(eng::ui::RectOf(gameObject()));
  // Both modes go back, so the fitter's own settings outlast the one-sided pass.
  fitter->horizontalFit = keepH;
  fitter->verticalFit = keepV;
}

}  // namespace tf
