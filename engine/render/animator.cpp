#include "engine/render/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/fadable.h"

namespace eng {

// ---------------------------------------------------------------- clips

float AnimTrack::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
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
  if (defaultState_.empty()) defaultState_ = name;
  for (auto& s : states_)
    if (s.name == name) {
      s.clip = std::move(clip);
      return s;
    }
  states_.push_back({std::move(name), std::move(clip), 1});
  return states_.back();
}

void AnimatorController::AddParameter(std::string name, AnimParamType type, float defaultValue) {
  for (auto& p : params_)
    if (p.name == name) {
      p.type = type;
      p.defaultValue = defaultValue;
      return;
    }
  params_.push_back({std::move(name), type, defaultValue});
}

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
  if (isActiveAndEnabled()) OnEnable();
}

void Animator::OnEnable() {
  params_.clear();
  current_ = nullptr;
  state_.clear();
  time_ = 0;
  if (!controller_) return;
  for (auto& p : controller_->parameters()) params_[p.name] = {p.type, p.type == AnimParamType::Trigger ? 0.f : p.defaultValue};
  if (!controller_->defaultState().empty()) Enter(controller_->defaultState(), 0);
}

Animator::Value* Animator::Param(const std::string& name, AnimParamType want) {
  auto it = params_.find(name);
  if (it == params_.end()) {
    Log::Warning("Animator on '" + (object() ? object()->name() : std::string("?")) + "': no parameter '" + name + "'");
    return nullptr;
  }
  (void)want;
  return &it->second;
}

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

bool Animator::Play(const std::string& state, float normalizedTime) {
  if (!controller_ || !controller_->FindState(state)) {
    Log::Warning("Animator on '" + (object() ? object()->name() : std::string("?")) + "': no state '" + state + "'");
    return false;
  }
  Enter(state, normalizedTime);
  return true;
}

static float StateLength(const AnimState* s) {
  float l = s && s->clip ? s->clip->Length() : 0.f;
  return l > 1e-6f ? l : 1.f;  // an empty state lasts a second, for exit times
}

float Animator::normalizedTime() const { return current_ ? time_ / StateLength(current_) : 0.f; }

void Animator::Enter(const std::string& state, float normalizedTime) {
  current_ = controller_ ? controller_->FindState(state) : nullptr;
  if (!current_) return;
  state_ = state;
  time_ = std::max(0.f, normalizedTime) * StateLength(current_);
  Apply();
  stateEntered.Invoke(state_);
}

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
      if (any && t.to == state_ && !t.canTransitionToSelf) continue;
      if (t.hasExitTime) {
        bool loop = current_->clip && current_->clip->loop;
        bool reached;
        if (loop && t.exitTime < 1) {
          // Each repeat of a looping clip passes the exit point once.
          float a = prevNorm - std::floor(prevNorm), b = norm - std::floor(prevNorm);
          reached = (a < t.exitTime && b >= t.exitTime) || b >= 1 + t.exitTime;
        } else {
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
      Enter(t.to, 0);
      return true;
    }
  return false;
}

void Animator::FireEvents(float from, float to) {
  const AnimationClip* clip = current_->clip.get();
  if (!clip || clip->events.empty() || to <= from) return;
  float len = clip->Length();
  std::string state = state_;
  auto fire = [&](float a, float b) {
    for (auto& e : clip->events)
      if (e.time >= a && e.time < b) {
        animationEvent.Invoke(e.name);
        if (state_ != state) return false;  // a listener moved the animator on
      }
    return true;
  };
  if (!clip->loop || len <= 0) {
    fire(from, to);
    return;
  }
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
  time_ += dt * speed * current_->speed;
  FireEvents(prevTime, time_);
  if (!current_) return;
  float norm = normalizedTime();
  if (TryTransitions(prevNorm, norm)) return;
  Apply();
}

void Animator::Update() {
  const Time& t = Engine::Get().time();
  Tick(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void Animator::Apply() {
  if (!current_ || !current_->clip || !object()) return;
  const AnimationClip& clip = *current_->clip;
  float len = clip.Length();
  float t = time_;
  if (len > 0) t = clip.loop ? std::fmod(time_, len) : std::min(time_, len);
  auto target = [&](const std::string& path) -> Object* { return path.empty() ? object() : object()->Find(path); };
  if (!clip.frames.empty() && clip.fps > 0) {
    int n = (int)clip.frames.size();
    int i = (int)std::floor(t * clip.fps + 1e-4f);
    i = clip.loop ? ((i % n) + n) % n : std::clamp(i, 0, n - 1);
    if (Object* o = target(clip.framesPath))
      if (auto* r = o->GetComponent<SpriteFrameTarget>()) r->SetFrameSprite(clip.frames[i]);
  }
  for (const AnimTrack& tr : clip.tracks) {
    Object* o = target(tr.path);
    if (!o) continue;
    float v = tr.Evaluate(t);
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

}  // namespace eng
