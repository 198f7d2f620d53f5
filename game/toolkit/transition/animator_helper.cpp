/*
 * Forwards calls to an animator behind guards of differing strictness. Triggers and parameter
 * reads and writes go through Usable, which wants the component active and enabled; playing or
 * asking for a state wants only the object active in the hierarchy; the existence checks want only
 * a non-null pointer. The two conditional calls run an existence check first and then the guarded
 * call, so both conditions have to hold.
 */
#include "game/toolkit/transition/animator_helper.h"

#include "engine/render/animator.h"

namespace tf {

namespace {
bool Usable(eng::Animator* a) { return a && a->isActiveAndEnabled(); }
}  // namespace

void AnimatorHelper::SetTrigger(eng::Animator* a, const std::string& name) {
  if (Usable(a)) a->SetTrigger(name);
}
void AnimatorHelper::SetParameter(eng::Animator* a, const std::string& name, float v) {
  if (Usable(a)) a->SetFloat(name, v);
}
void AnimatorHelper::SetParameter(eng::Animator* a, const std::string& name, int v) {
  if (Usable(a)) a->SetInteger(name, v);
}
void AnimatorHelper::SetParameter(eng::Animator* a, const std::string& name, bool v) {
  if (Usable(a)) a->SetBool(name, v);
}
float AnimatorHelper::GetFloat(eng::Animator* a, const std::string& name) { return Usable(a) ? a->GetFloat(name) : 0; }
int AnimatorHelper::GetInteger(eng::Animator* a, const std::string& name) {
  return Usable(a) ? a->GetInteger(name) : 0;
}
bool AnimatorHelper::GetBool(eng::Animator* a, const std::string& name) { return Usable(a) && a->GetBool(name); }
// Looks at the object's activity, not at the component's own enabled flag, so a disabled animator
// on an active object is still asked.
bool AnimatorHelper::IsPlaying(eng::Animator* a, const std::string& stateName) {
  return a && a->gameObject()->activeInHierarchy() && a->IsInState(stateName);
}
void AnimatorHelper::Play(eng::Animator* a, const std::string& stateName) {
  if (a && a->gameObject()->activeInHierarchy()) a->Play(stateName);
}
bool AnimatorHelper::IsStateExit(eng::Animator* a, const std::string& stateName) {
  return a && a->HasState(stateName);
}
void AnimatorHelper::PlayIfExitState(eng::Animator* a, const std::string& stateName) {
  if (IsStateExit(a, stateName)) Play(a, stateName);
}
bool AnimatorHelper::IsParameterExit(eng::Animator* a, const std::string& name) { return a && a->HasParameter(name); }
// The int argument selects the SetInteger overload.
void AnimatorHelper::SetIntegerIfExitParameter(eng::Animator* a, const std::string& name, int v) {
  if (IsParameterExit(a, name)) SetParameter(a, name, v);
}

}  // namespace tf
