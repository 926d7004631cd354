#include "engine/core/Parallel.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace eng {

#ifndef __EMSCRIPTEN__
namespace {

// Runs fn over the indices that `next` hands out until none are left or a call has thrown.
struct Job {
  const std::function<void(std::size_t)>* fn = nullptr;
  std::size_t count = 0;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr first;
  std::mutex firstLock;

  void Drain() {
    for (std::size_t i; !failed.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
      try {
        (*fn)(i);
      } catch (...) {
        const std::lock_guard lock(firstLock);
        if (!first) first = std::current_exception();
        failed = true;
      }
    }
  }
};

thread_local bool t_inWorker = false;

// Threads started once and kept waiting, so that work split every frame (pictures turned while a frame is
// drawn) costs a wake-up, not a thread start and its heap. One job at a time: a second caller meanwhile, or a
// job started from inside a job, gets threads of its own.
class Workers {
 public:
  static Workers& Get() {
    static Workers workers;
    return workers;
  }

  ~Workers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // False when the workers are busy with another job (the caller then makes its own threads).
  bool Run(std::size_t count, const std::function<void(std::size_t)>& fn) {
    std::unique_lock running(runLock_, std::try_to_lock);
    if (!running || t_inWorker) return false;
    Start();
    Job job;
    job.fn = &fn;
    job.count = count;
    {
      const std::lock_guard lock(mutex_);
      job_ = &job;
      ++generation_;
    }
    if (count > 1) wake_.notify_all();
    job.Drain();
    {
      // No worker joins after this; the ones that did are waited for.
      std::unique_lock lock(mutex_);
      job_ = nullptr;
      done_.wait(lock, [this] { return active_ == 0; });
    }
    if (job.first) std::rethrow_exception(job.first);
    return true;
  }

 private:
  Workers() = default;

  void Start() {
    if (started_) return;
    started_ = true;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min<std::size_t>(cores, 16) - 1;
    try {
      for (std::size_t t = 0; t < helpers; ++t) threads_.emplace_back([this] { Loop(); });
    } catch (const std::system_error&) {
      // No more threads to be had: the ones running (and the caller) share the work.
    }
  }

  void Loop() {
    t_inWorker = true;
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      Job* job = job_;
      if (!job) continue;  // over before this thread woke
      ++active_;
      lock.unlock();
      job->Drain();
      lock.lock();
      if (--active_ == 0) done_.notify_all();
    }
  }

  std::mutex runLock_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  bool started_ = false;
  bool stopping_ = false;
  std::uint64_t generation_ = 0;
  Job* job_ = nullptr;
  std::size_t active_ = 0;
};

// Threads made for this call alone.
void RunOnNewThreads(std::size_t count, const std::function<void(std::size_t)>& fn) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads = std::min(cores, count);
  Job job;
  job.fn = &fn;
  job.count = count;
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    try {
      for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back([&job] { job.Drain(); });
    } catch (const std::system_error&) {
      // No more threads to be had: the ones running (and this one) share the rest.
    }
    job.Drain();
  }  // the helpers join here
  if (job.first) std::rethrow_exception(job.first);
}

}  // namespace

#endif

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& fn) {
  if (count == 0) return;
#ifdef __EMSCRIPTEN__
  // The browser build has no threads: the work runs here, in order, and the first throw ends it.
  for (std::size_t i = 0; i < count; ++i) fn(i);
#else
  if (count == 1) {
    fn(0);
    return;
  }
  if (!Workers::Get().Run(count, fn)) RunOnNewThreads(count, fn);
#endif
}

}  // namespace eng
