#include "engine/physics/StepThreads.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace eng {

namespace {

// About 100 µs of waiting before a thread sleeps: longer than a headless frame, far shorter than a
// window's.
constexpr int kSpins = 4000;

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Waits until `value` differs from `seen` and returns the new value.
std::uint32_t AwaitChange(const std::atomic<std::uint32_t>& value, std::uint32_t seen) {
  for (int i = 0; i < kSpins; ++i) {
    const std::uint32_t now = value.load(std::memory_order_acquire);
    if (now != seen) return now;
    Relax();
  }
  for (;;) {
    value.wait(seen, std::memory_order_acquire);
    const std::uint32_t now = value.load(std::memory_order_acquire);
    if (now != seen) return now;
  }
}

}  // namespace

struct StepThreads::Worker {
  // The caller writes the job, then bumps `handed`; the thread runs it and sets `done` to the same count.
  std::atomic<std::uint32_t> handed{0};
  std::atomic<std::uint32_t> done{0};
  Job job = nullptr;
  void* context = nullptr;
  std::size_t index = 0;
  bool stopping = false;
  std::thread thread;

  void Loop() {
    std::uint32_t seen = 0;
    for (;;) {
      seen = AwaitChange(handed, seen);
      if (stopping) return;
      job(context, index);
      done.store(seen, std::memory_order_release);
      done.notify_one();
    }
  }
};

StepThreads::StepThreads() = default;

StepThreads::~StepThreads() {
  for (const auto& w : workers_) {
    w->stopping = true;
    w->handed.fetch_add(1, std::memory_order_release);
    w->handed.notify_one();
  }
  for (const auto& w : workers_) w->thread.join();
}

void StepThreads::Start(std::size_t wanted) {
  while (workers_.size() < wanted) {
    auto worker = std::make_unique<Worker>();
    try {
      Worker* w = worker.get();
      worker->thread = std::thread([w] { w->Loop(); });
    } catch (const std::system_error&) {
      return;  // no more threads to be had: the caller steps the rest
    }
    workers_.push_back(std::move(worker));
  }
}

void StepThreads::Run(std::size_t count, std::size_t threads, Job job, void* context) {
#ifdef __EMSCRIPTEN__
  threads = 1;  // the browser build has no threads
#endif
  const std::size_t helpers = std::min(count, std::max<std::size_t>(threads, 1)) - (count > 0 ? 1 : 0);
  if (helpers > workers_.size()) Start(helpers);
  const std::size_t used = std::min(helpers, workers_.size());
  for (std::size_t k = 0; k < used; ++k) {
    Worker& w = *workers_[k];
    w.job = job;
    w.context = context;
    w.index = k + 1;
    w.handed.fetch_add(1, std::memory_order_release);
    w.handed.notify_one();
  }
  if (count > 0) job(context, 0);
  for (std::size_t i = used + 1; i < count; ++i) job(context, i);
  for (std::size_t k = 0; k < used; ++k) {
    Worker& w = *workers_[k];
    const std::uint32_t handed = w.handed.load(std::memory_order_relaxed);
    for (std::uint32_t d = w.done.load(std::memory_order_acquire); d != handed;) d = AwaitChange(w.done, d);
  }
}

}  // namespace eng
