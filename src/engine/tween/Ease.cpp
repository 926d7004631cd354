/*
 * Maps normalized time to progress for every curve in Ease, and gives each curve its name.
 * Evaluate settles both ends before it reaches the switch, so the formulas there see x strictly
 * between 0 and 1. The power and bounce families share small helpers, with the In and InOut forms
 * built by mirroring and halving; the others are written out in place. Nothing here keeps state.
 */
#include "engine/tween/Ease.hpp"

#include <cmath>

#include "engine/core/Math.hpp"

namespace eng {

namespace {

constexpr float kHalfPi = kPi / 2.0f;

// Four parabolas of equal steepness, each shifted to its own low point and lifted so that
// neighbours meet at 1. At x = 2/2.75 the second arc gives 0.25 + 0.75 and the third 0.0625 +
// 0.9375, so there is no jump at the border.
float OutBounce(float x) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (x < 1.0f / d1) return n1 * x * x;
  if (x < 2.0f / d1) {
    x -= 1.5f / d1;
    return n1 * x * x + 0.75f;
  }
  if (x < 2.5f / d1) {
    x -= 2.25f / d1;
    return n1 * x * x + 0.9375f;
  }
  x -= 2.625f / d1;
  return n1 * x * x + 0.984375f;
}

// Repeated multiplication keeps the sign of a negative base, which OutBack relies on when it cubes
// x - 1.
float Pow(float x, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

// In, Out and InOut of the power curves x^n.
float InPow(float x, int n) { return Pow(x, n); }
float OutPow(float x, int n) { return 1.0f - Pow(1.0f - x, n); }
float InOutPow(float x, int n) {
  // The halves meet at 0.5: for n = 2 the left one gives 2 * 0.25 and the right one 1 - 1/2.
  return x < 0.5f ? Pow(2.0f, n - 1) * Pow(x, n) : 1.0f - Pow(-2.0f * x + 2.0f, n) / 2.0f;
}

}  // namespace

// The first test is written as a negation so that NaN also returns 0 instead of running through a
// curve.
float Evaluate(Ease ease, float x) {
  // The ends are exact whatever the curve's arithmetic, so a tween lands on its end value.
  if (!(x > 0.0f)) return 0.0f;
  if (x >= 1.0f) return 1.0f;

  constexpr float c1 = kBackOvershoot;
  constexpr float c2 = c1 * 1.525f;
  // c3 - c1 is 1, which makes the InBack cubic arrive at 1. The larger c2 serves InOutBack, whose
  // halves are scaled down by two.
  constexpr float c3 = c1 + 1.0f;
  constexpr float c4 = 2.0f * kPi / 3.0f;
  constexpr float c5 = 2.0f * kPi / 4.5f;

  switch (ease) {
    case Ease::Linear:
      return x;
    case Ease::InSine:
      return 1.0f - std::cos(x * kHalfPi);
    case Ease::OutSine:
      return std::sin(x * kHalfPi);
    case Ease::InOutSine:
      return -(std::cos(kPi * x) - 1.0f) / 2.0f;
    case Ease::InQuad:
      return InPow(x, 2);
    case Ease::OutQuad:
      return OutPow(x, 2);
    case Ease::InOutQuad:
      return InOutPow(x, 2);
    case Ease::InCubic:
      return InPow(x, 3);
    case Ease::OutCubic:
      return OutPow(x, 3);
    case Ease::InOutCubic:
      return InOutPow(x, 3);
    case Ease::InQuart:
      return InPow(x, 4);
    case Ease::OutQuart:
      return OutPow(x, 4);
    case Ease::InOutQuart:
      return InOutPow(x, 4);
    case Ease::InQuint:
      return InPow(x, 5);
    case Ease::OutQuint:
      return OutPow(x, 5);
    case Ease::InOutQuint:
      return InOutPow(x, 5);
    case Ease::InExpo:
      // Just above x = 0 this is about 2^-10, or 0.001, not 0; the early return in Evaluate
      // supplies the exact start. OutExpo has the same gap at its end.
      return std::pow(2.0f, 10.0f * x - 10.0f);
    case Ease::OutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * x);
    case Ease::InOutExpo:
      return x < 0.5f ? std::pow(2.0f, 20.0f * x - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * x + 10.0f)) / 2.0f;
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - x * x);
    case Ease::OutCirc:
      return std::sqrt(1.0f - (x - 1.0f) * (x - 1.0f));
    case Ease::InOutCirc:
      return x < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * x * x)) / 2.0f
                      : (std::sqrt(1.0f - Pow(-2.0f * x + 2.0f, 2)) + 1.0f) / 2.0f;
    case Ease::InBack:
      // Negative early on: x = 0.5 gives about 0.338 - 0.425 = -0.088. Callers must accept
      // progress outside 0..1.
      return c3 * x * x * x - c1 * x * x;
    case Ease::OutBack:
      return 1.0f + c3 * Pow(x - 1.0f, 3) + c1 * Pow(x - 1.0f, 2);
    case Ease::InOutBack:
      return x < 0.5f ? (Pow(2.0f * x, 2) * ((c2 + 1.0f) * 2.0f * x - c2)) / 2.0f
                      : (Pow(2.0f * x - 2.0f, 2) * ((c2 + 1.0f) * (x * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - x);
    case Ease::OutBounce:
      return OutBounce(x);
    case Ease::InOutBounce:
      // Each half runs the whole bounce at double speed and half height. At x = 0.25,
      // OutBounce(0.5) is 0.765625, so the result is about 0.117.
      return x < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * x)) / 2.0f : (1.0f + OutBounce(2.0f * x - 1.0f)) / 2.0f;
    case Ease::InElastic:
      // The power of two is the envelope and the sine the swing. The 10.75 shift puts the sine at
      // -1 when x reaches 1, so the curve arrives at 1.
      return -std::pow(2.0f, 10.0f * x - 10.0f) * std::sin((x * 10.0f - 10.75f) * c4);
    case Ease::OutElastic:
      return std::pow(2.0f, -10.0f * x) * std::sin((x * 10.0f - 0.75f) * c4) + 1.0f;
    case Ease::InOutElastic:
      // At x = 0.5 the envelope is 1 and the sine -1, so both branches give 0.5.
      return x < 0.5f ? -(std::pow(2.0f, 20.0f * x - 10.0f) * std::sin((20.0f * x - 11.125f) * c5)) / 2.0f
                      : (std::pow(2.0f, -20.0f * x + 10.0f) * std::sin((20.0f * x - 11.125f) * c5)) / 2.0f + 1.0f;
  }
  // Reached only by a value outside the enum, such as a cast integer, which then plays as linear.
  // Leaving out a default case lets compilers warn about an enumerator that was not handled.
  return x;
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view EaseName(Ease ease) {
  switch (ease) {
    case Ease::Linear:
      return "Linear";
    case Ease::InSine:
      return "InSine";
    case Ease::OutSine:
      return "OutSine";
    case Ease::InOutSine:
      return "InOutSine";
    case Ease::InQuad:
      return "InQuad";
    case Ease::OutQuad:
      return "OutQuad";
    case Ease::InOutQuad:
      return "InOutQuad";
    case Ease::InCubic:
      return "InCubic";
    case Ease::OutCubic:
      return "OutCubic";
    case Ease::InOutCubic:
      return "InOutCubic";
    case Ease::InQuart:
      return "InQuart";
    case Ease::OutQuart:
      return "OutQuart";
    case Ease::InOutQuart:
      return "InOutQuart";
    case Ease::InQuint:
      return "InQuint";
    case Ease::OutQuint:
      return "OutQuint";
    case Ease::InOutQuint:
      return "InOutQuint";
    case Ease::InExpo:
      return "InExpo";
    case Ease::OutExpo:
      return "OutExpo";
    case Ease::InOutExpo:
      return "InOutExpo";
    case Ease::InCirc:
      return "InCirc";
    case Ease::OutCirc:
      return "OutCirc";
    case Ease::InOutCirc:
      return "InOutCirc";
    case Ease::InBack:
      return "InBack";
    case Ease::OutBack:
      return "OutBack";
    case Ease::InOutBack:
      return "InOutBack";
    case Ease::InBounce:
      return "InBounce";
    case Ease::OutBounce:
      return "OutBounce";
    case Ease::InOutBounce:
      return "InOutBounce";
    case Ease::InElastic:
      return "InElastic";
    case Ease::OutElastic:
      return "OutElastic";
    case Ease::InOutElastic:
      return "InOutElastic";
  }
  return "?";
}

}  // namespace eng
