#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/physics/StepThreads.hpp"

namespace {

struct Counts {
  std::vector<std::atomic<int>> runs;
  explicit Counts(std::size_t n) : runs(n) {}
  static void Job(void* self, std::size_t i) { static_cast<Counts*>(self)->runs[i].fetch_add(1); }
};

TEST(StepThreadsTest, EveryJobRunsOnceWhateverTheThreads) {
  eng::StepThreads threads;
  for (const std::size_t count : {0u, 1u, 2u, 3u}) {
    for (const std::size_t allowed : {1u, 2u, 8u}) {
      Counts counts(count);
      for (int call = 0; call < 50; ++call) threads.Run(count, allowed, &Counts::Job, &counts);
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(counts.runs[i].load(), 50) << i << " of " << count;
    }
  }
}

// Threads made and dropped at once, many times over: a thread the system starts only after the call to
// stop still stops (once, this hung the program at exit).
TEST(StepThreadsTest, ThreadsThatStartLateStillStop) {
  for (int i = 0; i < 300; ++i) {
    Counts counts(2);
    eng::StepThreads threads;
    threads.Run(2, 2, &Counts::Job, &counts);
    EXPECT_EQ(counts.runs[1].load(), 1);
  }
}

}  // namespace
