#pragma once
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/render/image.h"
#include "engine/core/object.h"

namespace eng {

// What a keyframe track drives, on the animator's object or a child found by path.
enum class AnimProperty { PositionX, PositionY, ScaleX, ScaleY, Scale, Rotation, Alpha, Active };
enum class AnimInterp { Linear, Smooth, Step };

struct AnimKey {
  float time = 0;
  float value = 0;
};

struct AnimTrack {
  std::string path;  // child path ("Image/Glow"); empty is the animator's own object
  AnimProperty property = AnimProperty::Alpha;
  AnimInterp interp = AnimInterp::Linear;
  std::vector<AnimKey> keys;  // by time
  float Evaluate(float t) const;
};

// A clip: sprite frames shown at a rate, keyframe tracks, or both; named events at times.
struct AnimationClip {
  std::string name;
  bool loop = false;
  float length = 0;                 // seconds; 0 takes it from the frames and keys
  std::vector<SpritePtr> frames;    // shown on the target's SpriteRenderer
  std::string framesPath;           // child holding that renderer; empty is the own object
  float fps = 12;
  std::vector<AnimTrack> tracks;
  struct Mark {
    float time;
    std::string name;
  };
  std::vector<Mark> events;

  float Length() const;
  AnimTrack& Track(AnimProperty p, std::string path = {}, AnimInterp interp = AnimInterp::Linear);
};
using ClipPtr = std::shared_ptr<AnimationClip>;

enum class AnimParamType { Float, Int, Bool, Trigger };
enum class AnimCondMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
  std::string parameter;
  AnimCondMode mode = AnimCondMode::If;
  float threshold = 0;
};

struct AnimTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::vector<AnimCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised time of the source state
  bool canTransitionToSelf = false;  // for any-state transitions
  float duration = 0;  // seconds over which the new clip's tracks ease in from where they were
  AnimTransition& When(std::string param, AnimCondMode mode = AnimCondMode::If, float threshold = 0) {
    conditions.push_back({std::move(param), mode, threshold});
    return *this;
  }
  AnimTransition& ExitTime(float t) {
    hasExitTime = true;
    exitTime = t;
    return *this;
  }
  AnimTransition& Duration(float seconds) {
    duration = seconds;
    return *this;
  }
};

struct AnimState {
  std::string name;
  ClipPtr clip;  // may be empty (a state that only waits for a transition)
  float speed = 1;
  // A state that picks its clip by a float parameter: the clip whose threshold is nearest
  // the parameter's value plays (a normal and a sad idle on 0 and 1, say). Sprite frames
  // cannot be mixed, so it switches rather than blends.
  std::string blendParameter;
  struct BlendClip {
    float threshold;
    ClipPtr clip;
  };
  std::vector<BlendClip> blendClips;
  AnimState& BlendBy(std::string parameter, std::vector<BlendClip> clips) {
    blendParameter = std::move(parameter);
    blendClips = std::move(clips);
    return *this;
  }
};

// The state machine shared by every animator that uses it (all cats share one, say).
class AnimatorController {
 public:
  AnimState& AddState(std::string name, ClipPtr clip = nullptr);
  void AddParameter(std::string name, AnimParamType type, float defaultValue = 0);
  AnimTransition& AddTransition(std::string from, std::string to);
  AnimTransition& AddAnyStateTransition(std::string to) { return AddTransition({}, std::move(to)); }
  // The first state added is the default unless set.
  void SetDefaultState(std::string name) { defaultState_ = std::move(name); }

  const AnimState* FindState(const std::string& name) const;
  const std::string& defaultState() const { return defaultState_; }
  struct Param {
    std::string name;
    AnimParamType type;
    float defaultValue;
  };
  const std::vector<Param>& parameters() const { return params_; }
  const std::deque<AnimTransition>& transitions() const { return transitions_; }
  const std::deque<AnimState>& states() const { return states_; }

 private:
  // Deques: states and transitions handed out by reference stay put as more are added.
  std::deque<AnimState> states_;
  std::vector<Param> params_;
  std::deque<AnimTransition> transitions_;
  std::string defaultState_;
};
using ControllerPtr = std::shared_ptr<AnimatorController>;

// Runs a controller on its object: plays the current state's clip, takes transitions as
// parameters and exit times allow. Re-enabling starts again from the default state.
class Animator : public Component {
 public:
  static void Describe(ClassBuilder<Animator>& b);
  Animator() = default;
  explicit Animator(ControllerPtr c) : controller_(std::move(c)) {}

  void SetController(ControllerPtr c);
  const ControllerPtr& controller() const { return controller_; }
  float speed = 1;
  bool useUnscaledTime = false;

  // Jumps to a state at a normalised time; false (logged) when there is no such state.
  bool Play(const std::string& state, float normalizedTime = 0);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool v);
  void SetInteger(const std::string& name, int v);
  void SetFloat(const std::string& name, float v);
  bool GetBool(const std::string& name) const;
  int GetInteger(const std::string& name) const;
  float GetFloat(const std::string& name) const;
  bool HasParameter(const std::string& name) const;
  bool HasState(const std::string& name) const;

  const std::string& currentState() const { return state_; }
  bool IsInState(const std::string& name) const { return state_ == name; }
  // Time in the state over the clip's length; grows past 1 as a looping clip repeats.
  float normalizedTime() const;
  // Advances by seconds (Update does this with the frame time).
  void Tick(float dt);

  // A clip's named event was passed (dialogs close themselves on one, say).
  Event<const std::string&> animationEvent;
  // A new state was entered.
  Event<const std::string&> stateEntered;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  struct Value {
    AnimParamType type = AnimParamType::Float;
    float f = 0;  // ints and bools are kept as floats
  };
  Value* Param(const std::string& name, AnimParamType want);
  const Value* Param(const std::string& name) const;
  void Enter(const std::string& state, float normalizedTime, float fade = 0);
  bool TryTransitions(float prevNorm, float norm);
  bool Conditions(const AnimTransition& t);
  void Apply();
  void FireEvents(float from, float to);
  // The clip the current state plays now (a blend state's nearest one).
  const AnimationClip* clip() const;
  float StateLength() const;

  ControllerPtr controller_;
  std::map<std::string, Value> params_;
  std::string state_;
  const AnimState* current_ = nullptr;
  float time_ = 0;  // seconds in the current state
  // Cross-fade: each track of the new clip starts from the value it found.
  std::vector<float> fadeFrom_;
  float fadeTime_ = 0, fadeDuration_ = 0;
};

}  // namespace eng
