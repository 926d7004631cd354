/*
 * Smooths round trip samples and turns the result into an input delay in frames.
 */
#include "engine/net/RoundTrip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/net/Lockstep.hpp"

namespace eng::net {

void RoundTrip::Sample(double milliseconds) {
  if (samples_++ == 0) {
    smoothed_ = milliseconds;
    deviation_ = milliseconds / 2;
    return;
  }
  // The deviation goes first, as it compares the sample with the old mean.
  deviation_ += (std::abs(smoothed_ - milliseconds) - deviation_) / 4;
  smoothed_ += (milliseconds - smoothed_) / 8;
}

int DelayForRoundTrip(double smoothedMs, double deviationMs, double framesPerSecond) {
  const double oneWay = (smoothedMs + 2 * deviationMs) / 2;
  // 60 ms with a deviation of 10 gives 40 ms one way: 3 frames at 75 a second, so 4.
  const double frames = std::ceil(oneWay * framesPerSecond / 1000.0) + 1;
  return static_cast<int>(std::clamp(frames, double{kMinDelay}, double{kMaxDelay}));
}

}  // namespace eng::net
