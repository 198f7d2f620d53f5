/*
 * Plays keyframed clips on an object and the children its tracks name, driven by a state machine.
 * The controller holds the states, parameters and transitions, while each animator keeps its own
 * parameter values, current state and clock. A tick advances the clock, fires the clip events it
 * passed, then either takes one transition or writes the current pose. Entering a state resets the
 * clock, records starting values for a fade, writes the first pose and only then notifies
 * listeners.
 */
#include "engine/render/animator.h"
#include "engine/layout/properties.h"
#include "engine/resources/resources.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/fadable.h"

namespace eng {

// ---------------------------------------------------------------- clips

float AnimTrack::Evaluate(float t) const {
  // Keys must be sorted by time, as the search below is binary. Outside their range the nearest
  // end value holds, and no keys at all gives 0.
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The early returns guarantee a key on both sides of t. For keys (0, 0) and (2, 10) at t = 0.5,
  // u is 0.25: Linear gives 2.5, Smooth about 1.56 and Step 0.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const AnimKey& k) { return x < k.time; });
  const AnimKey& b = *it;
  const AnimKey& a = *(it - 1);
  float span = b.time - a.time;
  float u = span > 0 ? (t - a.time) / span : 1.f;
  switch (interp) {
    case AnimInterp::Step: return a.value;
    case AnimInterp::Smooth: u = u * u * (3 - 2 * u); break;
    case AnimInterp::Linear: break;
  }
  return a.value + (b.value - a.value) * u;
}

float AnimationClip::Length() const {
  // An explicit length wins. Otherwise the longest part decides: 12 frames at 6 fps last 2
  // seconds, but a key at 2.5 stretches the clip to 2.5.
  if (length > 0) return length;
  float l = 0;
  if (!frames.empty() && fps > 0) l = frames.size() / fps;
  for (auto& t : tracks)
    if (!t.keys.empty()) l = std::max(l, t.keys.back().time);
  for (auto& e : events) l = std::max(l, e.time);
  return l;
}

AnimTrack& AnimationClip::Track(AnimProperty p, std::string path, AnimInterp interp) {
  tracks.push_back({std::move(path), p, interp, {}});
  return tracks.back();
}

// ---------------------------------------------------------------- controller

AnimState& AnimatorController::AddState(std::string name, ClipPtr clip) {
  // The first state added becomes the default. Adding a name again only swaps the clip and keeps
  // the state's other settings.
  if (defaultState_.empty()) defaultState_ = name;
  for (auto& s : states_)
    if (s.name == name) {
      s.clip = std::move(clip);
      return s;
    }
  AnimState st;
  st.name = std::move(name);
  st.clip = std::move(clip);
  states_.push_back(std::move(st));
  return states_.back();
}

// Running animators copied their values when enabled, so a changed default reaches them only when
// they are enabled again or given a controller.
void AnimatorController::AddParameter(std::string name, AnimParamType type, float defaultValue) {
  for (auto& p : params_)
    if (p.name == name) {
      p.type = type;
      p.defaultValue = defaultValue;
      return;
    }
  params_.push_back({std::move(name), type, defaultValue});
}

// An empty source name means any state. The order of adding matters, because the first transition
// that qualifies wins.
AnimTransition& AnimatorController::AddTransition(std::string from, std::string to) {
  transitions_.push_back({});
  transitions_.back().from = std::move(from);
  transitions_.back().to = std::move(to);
  return transitions_.back();
}

const AnimState* AnimatorController::FindState(const std::string& name) const {
  for (auto& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

// ---------------------------------------------------------------- animator

void Animator::SetController(ControllerPtr c) {
  controller_ = std::move(c);
  // An inactive animator is left alone here, since enabling it performs the same reset.
  if (isActiveAndEnabled()) OnEnable();
}

void Animator::OnEnable() {
  params_.clear();
  current_ = nullptr;
  state_.clear();
  time_ = 0;
  if (!controller_) return;
  // Triggers start unset whatever their default says, so none can fire a transition on entry.
  for (auto& p : controller_->parameters()) params_[p.name] = {p.type, p.type == AnimParamType::Trigger ? 0.f : p.defaultValue};
  if (!controller_->defaultState().empty()) Enter(controller_->defaultState(), 0);
}

// Every parameter is stored as a float, with bools as 0 or 1. An unknown name is logged and
// returns null, which makes the setters do nothing.
Animator::Value* Animator::Param(const std::string& name, AnimParamType want) {
  auto it = params_.find(name);
  if (it == params_.end()) {
    Log::Warning("Animator on '" + (object() ? object()->name() : std::string("?")) + "': no parameter '" + name + "'");
    return nullptr;
  }
  (void)want;
  return &it->second;
}

// The silent variant, used by the getters and by the condition checks that run during ticks; a
// missing name reads as zero or false.
const Animator::Value* Animator::Param(const std::string& name) const {
  auto it = params_.find(name);
  return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetTrigger(const std::string& n) {
  if (auto* v = Param(n, AnimParamType::Trigger)) v->f = 1;
}
void Animator::ResetTrigger(const std::string& n) {
  if (auto* v = Param(n, AnimParamType::Trigger)) v->f = 0;
}
void Animator::SetBool(const std::string& n, bool b) {
  if (auto* v = Param(n, AnimParamType::Bool)) v->f = b ? 1.f : 0.f;
}
void Animator::SetInteger(const std::string& n, int i) {
  if (auto* v = Param(n, AnimParamType::Int)) v->f = (float)i;
}
void Animator::SetFloat(const std::string& n, float f) {
  if (auto* v = Param(n, AnimParamType::Float)) v->f = f;
}
bool Animator::GetBool(const std::string& n) const {
  auto* v = Param(n);
  return v && v->f != 0;
}
int Animator::GetInteger(const std::string& n) const {
  auto* v = Param(n);
  return v ? (int)std::lround(v->f) : 0;
}
float Animator::GetFloat(const std::string& n) const {
  auto* v = Param(n);
  return v ? v->f : 0.f;
}
bool Animator::HasParameter(const std::string& n) const { return params_.count(n) > 0; }
bool Animator::HasState(const std::string& n) const { return controller_ && controller_->FindState(n); }

// Restarts the state even if it is already playing, and without a fade. An unknown name leaves the
// current state running.
bool Animator::Play(const std::string& state, float normalizedTime) {
  if (!controller_ || !controller_->FindState(state)) {
    Log::Warning("Animator on '" + (object() ? object()->name() : std::string("?")) + "': no state '" + state + "'");
    return false;
  }
  Enter(state, normalizedTime);
  return true;
}

const AnimationClip* Animator::clip() const {
  if (!current_) return nullptr;
  if (!current_->blendParameter.empty() && !current_->blendClips.empty()) {
    float v = GetFloat(current_->blendParameter);
    const AnimState::BlendClip* best = &current_->blendClips.front();
    // Blend clips are not mixed: the nearest threshold wins, and a tie keeps the earlier one. With
    // thresholds 0 and 1, a value of 0.6 picks the second. The choice is made anew on each call,
    // so a parameter change can switch clips while the clock runs on.
    for (auto& b : current_->blendClips)
      if (std::abs(b.threshold - v) < std::abs(best->threshold - v)) best = &b;
    return best->clip.get();
  }
  return current_->clip.get();
}

float Animator::StateLength() const {
  const AnimationClip* c = clip();
  float l = c ? c->Length() : 0.f;
  return l > 1e-6f ? l : 1.f;  // an empty state lasts a second, for exit times
}

// Not wrapped, so 2.5 means halfway through the third repeat of a looping clip.
float Animator::normalizedTime() const { return current_ ? time_ / StateLength() : 0.f; }

namespace {
// Reads the values that Apply writes, to serve as the start of a fade. Uniform scale reads x
// alone, and an object with nothing fadable counts as fully opaque.
float ReadProperty(Object* o, AnimProperty p) {
  switch (p) {
    case AnimProperty::PositionX: return o->localPosition.x;
    case AnimProperty::PositionY: return o->localPosition.y;
    case AnimProperty::ScaleX:
    case AnimProperty::Scale: return o->localScale.x;
    case AnimProperty::ScaleY: return o->localScale.y;
    case AnimProperty::Rotation: return o->localRotation;
    case AnimProperty::Alpha: {
      auto* f = o->GetComponent<Fadable>();
      return f ? f->alpha() : 1.f;
    }
    case AnimProperty::Active: return o->activeSelf() ? 1.f : 0.f;
  }
  return 0;
}
}  // namespace

void Animator::Enter(const std::string& state, float normalizedTime, float fade) {
  current_ = controller_ ? controller_->FindState(state) : nullptr;
  fadeFrom_.clear();
  fadeDuration_ = fadeTime_ = 0;
  if (!current_) return;
  state_ = state;
  // The state must already be set, because its clip supplies the length: 0.5 in a 2 second clip
  // starts at 1 second. Negative input starts at 0.
  time_ = std::max(0.f, normalizedTime) * StateLength();
  if (fade > 0 && clip() && object()) {
    for (const AnimTrack& tr : clip()->tracks) {
      Object* o = tr.path.empty() ? object() : object()->Find(tr.path);
      // Entries pair with the clip's tracks by index, so a track whose object is not found still
      // takes a slot. This must happen before Apply overwrites the old pose.
      fadeFrom_.push_back(o ? ReadProperty(o, tr.property) : 0.f);
    }
    fadeDuration_ = fade;
  }
  Apply();
  // Comes last so that listeners see the new pose and may themselves switch state.
  stateEntered.Invoke(state_);
}

// All conditions must hold, so an empty list passes, while an unknown parameter blocks the
// transition.
bool Animator::Conditions(const AnimTransition& t) {
  for (auto& c : t.conditions) {
    const Value* v = Param(c.parameter);
    if (!v) return false;
    bool ok = false;
    switch (c.mode) {
      case AnimCondMode::If: ok = v->f != 0; break;
      case AnimCondMode::IfNot: ok = v->f == 0; break;
      case AnimCondMode::Greater: ok = v->f > c.threshold; break;
      case AnimCondMode::Less: ok = v->f < c.threshold; break;
      // The tolerance absorbs float rounding, and NotEqual is its exact opposite.
      case AnimCondMode::Equals: ok = std::abs(v->f - c.threshold) < 1e-4f; break;
      case AnimCondMode::NotEqual: ok = std::abs(v->f - c.threshold) >= 1e-4f; break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::TryTransitions(float prevNorm, float norm) {
  // Any-state transitions are looked at first, then the current state's, in the order added.
  for (int pass = 0; pass < 2; ++pass)
    for (auto& t : controller_->transitions()) {
      bool any = t.from.empty();
      if (pass == 0 ? !any : (any || t.from != state_)) continue;
      // This guard covers only any-state transitions; one that names the current state as both
      // source and target still restarts it.
      if (any && t.to == state_ && !t.canTransitionToSelf) continue;
      if (t.hasExitTime) {
        bool loop = clip() && clip()->loop;
        bool reached;
        if (loop && t.exitTime < 1) {
          // Each repeat of a looping clip passes the exit point once.
          float a = prevNorm - std::floor(prevNorm), b = norm - std::floor(prevNorm);
          reached = (a < t.exitTime && b >= t.exitTime) || b >= 1 + t.exitTime;
        } else {
          // Here the total play time counts, so an exit time of 2.5 on a looping clip waits for
          // two and a half plays.
          reached = norm >= t.exitTime;
        }
        if (!reached) continue;
      }
      if (!Conditions(t)) continue;
      // A trigger is used up by the transition it fires.
      for (auto& c : t.conditions) {
        auto it = params_.find(c.parameter);
        if (it != params_.end() && it->second.type == AnimParamType::Trigger) it->second.f = 0;
      }
      if (!controller_->FindState(t.to)) {
        Log::Warning("Animator: transition to missing state '" + t.to + "'");
        return false;
      }
      Enter(t.to, 0, t.duration);
      return true;
    }
  return false;
}

void Animator::FireEvents(float from, float to) {
  const AnimationClip* c = clip();
  // With the clock paused or running backwards no events fire.
  if (!c || c->events.empty() || to <= from) return;
  float len = c->Length();
  std::string state = state_;
  auto fire = [&](float a, float b) {
    for (auto& e : c->events)
      if (e.time >= a && e.time < b) {
        animationEvent.Invoke(e.name);
        if (state_ != state) return false;  // a listener moved the animator on
      }
    return true;
  };
  if (!c->loop || len <= 0) {
    fire(from, to);
    return;
  }
  // The span is cut at each loop point. In a looping 1 second clip, going from 0.9 to 1.2 checks
  // 0.9 to 1 and then 0 to 0.2, so a long frame still fires the events of every repeat it covers.
  float cycle = std::floor(from / len);
  while (cycle * len < to) {
    float a = std::max(from, cycle * len) - cycle * len, b = std::min(to, (cycle + 1) * len) - cycle * len;
    if (!fire(a, b)) return;
    cycle += 1;
  }
}

void Animator::Tick(float dt) {
  if (!controller_ || !current_) return;
  float prevNorm = normalizedTime();
  float prevTime = time_;
  // The clock keeps growing past the clip's end; Apply wraps or clamps its own copy, while exit
  // times and events rely on the full value.
  time_ += dt * speed * current_->speed;
  if (fadeDuration_ > 0) {
    fadeTime_ += dt * speed;
    if (fadeTime_ >= fadeDuration_) fadeDuration_ = 0;
  }
  FireEvents(prevTime, time_);
  // An event listener may have removed the controller, which leaves no state to continue with.
  if (!current_) return;
  float norm = normalizedTime();
  // A transition taken has already applied the new state's pose.
  if (TryTransitions(prevNorm, norm)) return;
  Apply();
}

void Animator::Update() {
  const Time& t = Engine::Get().time();
  Tick(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void Animator::Apply() {
  const AnimationClip* active = clip();
  if (!active || !object()) return;
  const AnimationClip& clip = *active;
  float len = clip.Length();
  float t = time_;
  // A looping clip wraps around, and any other holds its last pose.
  if (len > 0) t = clip.loop ? std::fmod(time_, len) : std::min(time_, len);
  auto target = [&](const std::string& path) -> Object* { return path.empty() ? object() : object()->Find(path); };
  if (!clip.frames.empty() && clip.fps > 0) {
    int n = (int)clip.frames.size();
    // The small addition keeps a product such as 2.99999 from showing frame 2 when frame 3 is due.
    int i = (int)std::floor(t * clip.fps + 1e-4f);
    // Adding n before the second remainder handles negative frames: -1 of 4 becomes 3. Without
    // looping, the end of a 12 frame clip computes 12 and is held at 11.
    i = clip.loop ? ((i % n) + n) % n : std::clamp(i, 0, n - 1);
    if (Object* o = target(clip.framesPath))
      if (auto* r = o->GetComponent<SpriteFrameTarget>()) r->SetFrameSprite(clip.frames[i]);
  }
  float fade = fadeDuration_ > 0 ? std::clamp(fadeTime_ / fadeDuration_, 0.f, 1.f) : 1.f;
  for (size_t ti = 0; ti < clip.tracks.size(); ++ti) {
    const AnimTrack& tr = clip.tracks[ti];
    Object* o = target(tr.path);
    if (!o) continue;
    float v = tr.Evaluate(t);
    // Blends from the recorded value: from 10 to 20, a quarter of the way through the fade, gives
    // 12.5. On/off tracks follow the new clip at once, as they have no useful halfway value.
    if (fade < 1 && ti < fadeFrom_.size() && tr.property != AnimProperty::Active) v = Lerp(fadeFrom_[ti], v, fade);
    switch (tr.property) {
      case AnimProperty::PositionX: o->localPosition.x = v; break;
      case AnimProperty::PositionY: o->localPosition.y = v; break;
      case AnimProperty::ScaleX: o->localScale.x = v; break;
      case AnimProperty::ScaleY: o->localScale.y = v; break;
      case AnimProperty::Scale: o->localScale.x = o->localScale.y = v; break;
      case AnimProperty::Rotation: o->localRotation = v; break;
      case AnimProperty::Alpha:
        for (Fadable* f : o->GetComponents<Fadable>()) f->SetAlpha(v);
        break;
      case AnimProperty::Active:
        // Switching its own object off would stop the animator mid-apply; only children.
        if (o != object()) o->SetActive(v >= 0.5f);
        break;
    }
  }
}


void Animator::Describe(ClassBuilder<Animator>& b) {
  // A controller registered in code under a path ("Animators/Dialog").
  Property controller;
  controller.name = "controller";
  controller.kind = PropKind::Controller;
  controller.compile = [](const nlohmann::json& j, PropCompileContext& c) -> PropValue {
    PropValue v = props::CompileString(j, c);
    // A missing controller is only a warning. The lookup is repeated when the property is applied,
    // and the animator stays unchanged if nothing is found then either.
    if (c.error.empty() && c.resources && !c.resources->FindController(std::get<std::string>(v)))
      c.warnings.push_back("no animation controller '" + std::get<std::string>(v) + "'");
    return v;
  };
  controller.apply = [](Component& c, const PropValue& v, Binder& bd) {
    if (bd.resources)
      if (auto ctl = bd.resources->FindController(std::get<std::string>(v))) static_cast<Animator&>(c).SetController(ctl);
  };
  // The controller is not read back: this yields a JSON null.
  controller.get = [](const Component&) { return nlohmann::json(); };
  b.Custom(std::move(controller));
}

}  // namespace eng
