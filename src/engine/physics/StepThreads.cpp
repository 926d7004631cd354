#include "engine/physics/StepThreads.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace eng {

#ifdef __EMSCRIPTEN__

// The browser build has no threads: every job runs on the caller, in index order.
struct StepThreads::Worker {};
StepThreads::StepThreads() = default;
StepThreads::~StepThreads() = default;
void StepThreads::Start(std::size_t) {}
void StepThreads::Run(std::size_t count, std::size_t, Job job, void* context) {
  for (std::size_t i = 0; i < count; ++i) job(context, i);
}

#else

namespace {

// How long a thread waits awake before it sleeps: longer than a few headless frames, far shorter than a
// window's frame.
constexpr auto kSpin = std::chrono::microseconds(300);

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Waits until `value` differs from `seen` and returns the new value.
std::uint32_t AwaitChange(const std::atomic<std::uint32_t>& value, std::uint32_t seen) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (unsigned i = 1;; ++i) {
    const std::uint32_t now = value.load(std::memory_order_acquire);
    if (now != seen) return now;
    Relax();
    if (i % 64 == 0 && std::chrono::steady_clock::now() > until) break;
  }
  for (;;) {
    value.wait(seen, std::memory_order_acquire);
    const std::uint32_t now = value.load(std::memory_order_acquire);
    if (now != seen) return now;
  }
}

}  // namespace

// One job at a time. The caller opens job n by setting `ticket` to 2n; whoever turns it to 2n + 1 first runs
// it: the thread when it wakes in time, else the caller once its own work is done, so that a thread the
// system is slow to wake never makes a step wait (the step then runs as on one thread).
struct StepThreads::Worker {
  std::atomic<std::uint32_t> ticket{1};    // odd: no job open
  std::atomic<std::uint32_t> finished{0};  // n once the thread has run job n
  Job job = nullptr;
  void* context = nullptr;
  std::size_t index = 0;
  std::atomic<bool> stopping{false};
  std::thread thread;

  bool Claim(std::uint32_t open) { return ticket.compare_exchange_strong(open, open + 1, std::memory_order_acquire); }

  void Loop() {
    // From the first value, not the current one: a thread that starts late still sees what it missed, the
    // call to stop included.
    std::uint32_t seen = 1;
    for (;;) {
      seen = AwaitChange(ticket, seen);
      if (stopping.load(std::memory_order_acquire)) return;
      if (seen % 2 != 0 || !Claim(seen)) continue;  // taken by the caller already
      job(context, index);
      finished.store(seen / 2, std::memory_order_release);
      finished.notify_one();
      seen += 1;
    }
  }
};

StepThreads::StepThreads() = default;

StepThreads::~StepThreads() {
  for (const auto& w : workers_) {
    w->stopping.store(true, std::memory_order_release);
    w->ticket.fetch_add(2, std::memory_order_release);
    w->ticket.notify_one();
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
  const std::size_t helpers = std::min(count, std::max<std::size_t>(threads, 1)) - (count > 0 ? 1 : 0);
  if (helpers > workers_.size()) Start(helpers);
  const std::size_t used = std::min(helpers, workers_.size());
  for (std::size_t k = 0; k < used; ++k) {
    Worker& w = *workers_[k];
    // The last job is over (the caller ran it or waited for it): its ticket is odd.
    w.job = job;
    w.context = context;
    w.index = k + 1;
    w.ticket.fetch_add(1, std::memory_order_release);
    w.ticket.notify_one();
  }
  if (count > 0) job(context, 0);
  for (std::size_t i = used + 1; i < count; ++i) job(context, i);
  for (std::size_t k = 0; k < used; ++k) {
    Worker& w = *workers_[k];
    const std::uint32_t open = w.ticket.load(std::memory_order_relaxed);
    if (open % 2 == 0 && w.Claim(open)) {
      job(context, k + 1);
      continue;
    }
    const std::uint32_t n = open / 2;
    for (std::uint32_t f = w.finished.load(std::memory_order_acquire); f != n;) f = AwaitChange(w.finished, f);
  }
}

#endif

}  // namespace eng
