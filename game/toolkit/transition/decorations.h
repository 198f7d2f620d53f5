#pragma once
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/animator.h"
#include "engine/seq/seq.h"

namespace eng {
class ParticleSystem;
}

namespace tf {

// Small components that animate an object without any game logic.

// Starts its animation controller after a random delay, so copies of one animation do not run in step.
class AnimatorRandomStarter : public eng::Component {
 public:
  eng::Vec2 _randomRange{0, 1};

 protected:
  void Start() override;
};

// Plays its particle effect every `_loopWaitTime` seconds while enabled.
class LoopEmitter : public eng::Component {
 public:
  float _loopWaitTime = 1;
  eng::ParticleSystem* _particle = nullptr;  // the object's own when unset

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  eng::Seq<> Loop();
  eng::SeqHandle _loop;
};

// Floats about its start position along a curve played back and forth.
class ObjectFloater : public eng::Component {
 public:
  eng::AnimTrack Curve;  // value over time; the keys' times are the curve's span
  eng::Vec3 Speed{0, 1, 0};
  // The curve's value at a time, repeating back and forth.
  float Evaluate(double time) const;

 protected:
  void Start() override;
  void Update() override;

 private:
  eng::Vec3 origin_{};
};

class ObjectZRotator : public eng::Component {
 public:
  float _rotateSpeed = 1;  // degrees per second

 protected:
  void Update() override;
};

// Circles around an origin object.
class CircleMover : public eng::Component {
 public:
  float _rotateSpeed = 1;  // radians per second
  float _radius = 200;
  eng::Object* _origin = nullptr;
  float angle() const { return angle_; }

 protected:
  void Update() override;

 private:
  float angle_ = 0;
};

// Lowers a shadow as its object grows wider.
class ShadowFitter : public eng::Component {
 public:
  eng::Vec2 _rectWidthRange{0, 0};
  eng::Vec2 _shadowYRange{0, 0};
  eng::Object* _shadow = nullptr;  // the object whose offset is set
  // The shadow's y offset for a width.
  float OffsetFor(float width) const;
  void Fit();

 protected:
  void Update() override;
};

// Keeps facing the same way as the main camera.
class SoomthLookerCamera : public eng::Component {
 protected:
  void Update() override;
};

// Makes its size fitter recompute every frame (for content that changes size on its own).
class ContentSizeFitterUpdater : public eng::Component {
 public:
  bool IsVertical = true;

 protected:
  void Update() override;
};

}  // namespace tf
