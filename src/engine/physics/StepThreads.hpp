#pragma once
// Threads kept for stepping worlds side by side. Run(count, threads, job, context) calls job(context, i) for
// every i below count: index 0 and whatever no thread takes on the caller, in index order, indices 1 to
// threads − 1 each on a thread of its own, and returns when all have finished. The threads start on first
// need and wait for the next call, spinning a little first (steps come two or three to a frame), so a step
// costs a wake-up at most: no thread start and no heap.

#include <cstddef>
#include <memory>
#include <vector>

namespace eng {

class StepThreads {
 public:
  using Job = void (*)(void* context, std::size_t index);

  StepThreads();
  ~StepThreads();
  StepThreads(const StepThreads&) = delete;
  StepThreads& operator=(const StepThreads&) = delete;

  void Run(std::size_t count, std::size_t threads, Job job, void* context);

 private:
  struct Worker;
  // Starts threads up to `wanted` helpers; fewer when the system refuses more.
  void Start(std::size_t wanted);

  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace eng
