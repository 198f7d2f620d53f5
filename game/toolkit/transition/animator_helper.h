#pragma once
#include <string>

namespace eng {
class Animator;
}

namespace tf {

// Calls on an animation controller that do nothing (or read 0 / false) when it is missing,
// inactive or disabled, instead of failing.
class AnimatorHelper {
 public:
  static void SetTrigger(eng::Animator* a, const std::string& name);
  static void SetParameter(eng::Animator* a, const std::string& name, float v);
  static void SetParameter(eng::Animator* a, const std::string& name, int v);
  static void SetParameter(eng::Animator* a, const std::string& name, bool v);
  static float GetFloat(eng::Animator* a, const std::string& name);
  static int GetInteger(eng::Animator* a, const std::string& name);
  static bool GetBool(eng::Animator* a, const std::string& name);
  static bool IsPlaying(eng::Animator* a, const std::string& stateName);
  static void Play(eng::Animator* a, const std::string& stateName);
  static void PlayIfExitState(eng::Animator* a, const std::string& stateName);
  static bool IsStateExit(eng::Animator* a, const std::string& stateName);
  static void SetIntegerIfExitParameter(eng::Animator* a, const std::string& name, int v);
  static bool IsParameterExit(eng::Animator* a, const std::string& name);
};

}  // namespace tf
