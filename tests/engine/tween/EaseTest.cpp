/*
 * Checks the easing curves as pure functions of t, with no engine behind them. One sweep over
 * kAllEases tests what the curves share: exact ends, clamping and no jumps. The other tests pin
 * single values by hand and follow the shapes of the Back and Bounce curves, where a curve may
 * leave the 0 to 1 range or turn round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/tween/Ease.hpp"

namespace {

using eng::Ease;
using eng::Evaluate;

TEST(EaseTest, EveryCurveRunsFromZeroToOneWithoutJumps) {
  for (Ease e : eng::kAllEases) {
    SCOPED_TRACE(std::string(eng::EaseName(e)));
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << "clamped below";
    EXPECT_EQ(Evaluate(e, 1.5f), 1.0f) << "clamped above";
    // A wrong half of an InOut curve or a wrong bounce piece shows as a step.
    constexpr int kSamples = 2000;
    float prev = 0.0f;
    for (int i = 1; i <= kSamples; ++i) {
      const float v = Evaluate(e, static_cast<float>(i) / kSamples);
      // Neighbouring samples are 0.0005 apart in t, so a limit of 0.05 lets a curve climb at a
      // slope of up to 100 and still catches a break between pieces. ASSERT ends the test at the
      // first jump.
      ASSERT_LT(std::fabs(v - prev), 0.05f) << "at t=" << static_cast<float>(i) / kSamples;
      prev = v;
    }
  }
}

TEST(EaseTest, PinnedValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // Inputs are chosen so the result can be worked out by hand. InBack at 0.5 is 0.25 * (2.70158 *
  // 0.5 - 1.70158) = -0.0876975, and OutBack is its mirror, 1 minus that.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.25f, (1.0f - std::sqrt(0.5f)) / 2.0f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::InElastic, 0.5f, -0.015625f},
      {Ease::OutExpo, 0.5f, 1.0f - 1.0f / 32.0f},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << eng::EaseName(c.ease) << " at " << c.t;
  }
}

TEST(EaseTest, BackCurvesOvershootBySomeTenPercent) {
  float outMax = 0.0f;
  float inMin = 0.0f;
  float inOutMin = 0.0f;
  float inOutMax = 0.0f;
  for (int i = 0; i <= 1000; ++i) {
    const float t = static_cast<float>(i) / 1000.0f;
    outMax = std::max(outMax, Evaluate(Ease::OutBack, t));
    inMin = std::min(inMin, Evaluate(Ease::InBack, t));
    inOutMin = std::min(inOutMin, Evaluate(Ease::InOutBack, t));
    inOutMax = std::max(inOutMax, Evaluate(Ease::InOutBack, t));
  }
  // Overshoot 1.70158 peaks at 10 %.
  EXPECT_NEAR(outMax, 1.1f, 0.002f);
  EXPECT_NEAR(inMin, -0.1f, 0.002f);
  EXPECT_LT(inOutMin, -0.05f);
  EXPECT_GT(inOutMax, 1.05f);
}

TEST(EaseTest, OutBounceFallsAndRisesBetweenTouchdowns) {
  // Touchdowns (value 1) at 1/2.75, 2/2.75 and 2.5/2.75; each bounce tops out halfway between two.
  constexpr float d = 2.75f;
  // Touchdowns and low points alternate, which gives seven pieces: even ones rise to 1, odd ones
  // fall to a low point. Hence apex[piece / 2] maps pieces 1, 3 and 5 to entries 0, 1 and 2.
  const float edges[] = {0.0f, 1.0f / d, 1.5f / d, 2.0f / d, 2.25f / d, 2.5f / d, 2.625f / d, 1.0f};
  const float apex[] = {0.75f, 0.9375f, 0.984375f};
  for (int piece = 0; piece < 7; ++piece) {
    const bool rising = piece % 2 == 0;
    const float a = edges[piece];
    const float b = edges[piece + 1];
    // Samples sit 1e-6 inside the piece, so rounding at an edge cannot pick the neighbouring
    // formula.
    float prev = Evaluate(Ease::OutBounce, a + 1e-6f);
    for (int i = 1; i <= 50; ++i) {
      const float v = Evaluate(Ease::OutBounce, a + (b - a) * static_cast<float>(i) / 50.0f - 1e-6f);
      EXPECT_LE(v, 1.0f + 1e-6f);
      if (rising) {
        EXPECT_GE(v, prev) << "piece " << piece;
      } else {
        EXPECT_LE(v, prev) << "piece " << piece;
      }
      prev = v;
    }
    if (piece % 2 == 1) {
      EXPECT_NEAR(Evaluate(Ease::OutBounce, b), apex[piece / 2], 1e-5f);
    }
  }
  for (float touchdown : {1.0f / d, 2.0f / d, 2.5f / d}) {
    EXPECT_NEAR(Evaluate(Ease::OutBounce, touchdown), 1.0f, 1e-5f);
  }
}

}  // namespace
