#pragma once
// Real time for a window's frames: each frame begins one period after the one before it began. After a
// wait (the first frame, a lockstep frame whose input was late) the next one is counted from the moment of
// the wait, so it runs at once and the loop does not hurry to catch up.

#include <chrono>
#include <thread>

namespace mergeduel {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  static Clock::duration Period(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }
  // The next frame is due now, as if the last had begun a period ago.
  void Restart(Clock::duration period) { last_ = Clock::now() - period; }
  // Sleeps until the next frame is due.
  void Wait(Clock::duration period) const { std::this_thread::sleep_until(last_ + period); }
  // A frame begins: how long since the last one began.
  Clock::duration Begin() {
    const auto now = Clock::now();
    const auto since = now - last_;
    last_ = now;
    return since;
  }
  Clock::time_point began() const { return last_; }

 private:
  Clock::time_point last_ = Clock::now();
};

}  // namespace mergeduel
