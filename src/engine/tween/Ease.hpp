#pragma once
// Easing curves (the Penner set as easings.net lists them): normalized time 0..1 in, progress out. Every
// curve starts at exactly 0 and ends at exactly 1; Back and Elastic overshoot in between.

#include <array>
#include <string_view>

namespace eng {

// Grouped by family.
// clang-format off
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  InElastic, OutElastic, InOutElastic,
};

inline constexpr std::array kAllEases{
    Ease::Linear,
    Ease::InSine,    Ease::OutSine,    Ease::InOutSine,
    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,
    Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,
    Ease::InQuart,   Ease::OutQuart,   Ease::InOutQuart,
    Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,
    Ease::InExpo,    Ease::OutExpo,    Ease::InOutExpo,
    Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,
    Ease::InBack,    Ease::OutBack,    Ease::InOutBack,
    Ease::InBounce,  Ease::OutBounce,  Ease::InOutBounce,
    Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
};
// clang-format on

// Back curves overshoot by this much (the customary 10 %).
inline constexpr float kBackOvershoot = 1.70158f;

// `t` is clamped to 0..1.
float Evaluate(Ease ease, float t);
std::string_view EaseName(Ease ease);

}  // namespace eng
