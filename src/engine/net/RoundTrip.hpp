#pragma once
// The measured round trip to the peer and the input delay it asks for. Samples are smoothed the way TCP
// smooths its own (a mean moving by 1/8 of each difference, a deviation by 1/4), so one late packet moves
// the delay a little and a lasting change moves it all the way.

#include <cstdint>

namespace eng::net {

class RoundTrip {
 public:
  void Sample(double milliseconds);
  bool measured() const { return samples_ > 0; }
  // The smoothed round trip and its mean deviation, in milliseconds (0 before the first sample).
  double smoothed() const { return smoothed_; }
  double deviation() const { return deviation_; }

 private:
  double smoothed_ = 0;
  double deviation_ = 0;
  std::uint64_t samples_ = 0;
};

// The delay in frames that lets an input sent now arrive before its frame runs: half a round trip with two
// deviations of slack, plus one frame for the service that picks it up, within [kMinDelay, kMaxDelay].
int DelayForRoundTrip(double smoothedMs, double deviationMs, double framesPerSecond);

}  // namespace eng::net
