#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng {

// Easing curves over t in [0, 1]; every curve gives 0 at t = 0 and 1 at t = 1.
enum class Ease : uint8_t {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Default = OutQuad,  // what a tween uses unless told otherwise
};

// Eased progress for t (clamped to [0, 1]). Back and Elastic overshoot outside [0, 1].
float Evaluate(Ease ease, float t);
const char* EaseName(Ease ease);
// "OutBack" gives Ease::OutBack ("Default" too); anything else is empty, for configuration files.
std::optional<Ease> ParseEase(std::string_view name);

}  // namespace eng
