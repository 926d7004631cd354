/*
 * Checks that eng::ParallelFor calls its body once for each index, including for zero items, and
 * that an exception from a body comes back to the caller only once no body is still running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "engine/core/Parallel.hpp"

namespace {

TEST(ParallelForTest, EveryIndexRunsExactlyOnce) {
  for (const std::size_t count : {0u, 1u, 7u, 1000u}) {
    std::vector<std::atomic<int>> runs(count);
    eng::ParallelFor(count, [&](std::size_t i) { runs[i].fetch_add(1); });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "index " << i << " of " << count;
  }
}

TEST(ParallelForTest, AThrownErrorReachesTheCallerAfterAllThreadsStop) {
  std::atomic<int> running{0};
  EXPECT_THROW(eng::ParallelFor(200,
                                [&](std::size_t i) {
                                  running.fetch_add(1);
                                  if (i == 3) {
                                    // The throw skips the decrement at the end of the body, so
                                    // this path takes its own count back first.
                                    running.fetch_sub(1);
                                    throw std::runtime_error("bad picture");
                                  }
                                  running.fetch_sub(1);
                                }),
               std::runtime_error);
  EXPECT_EQ(running.load(), 0);
}

}  // namespace
