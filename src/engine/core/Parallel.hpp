#pragma once
// Runs independent pieces of work on the machine's cores: ParallelFor(n, fn) calls fn(0) .. fn(n - 1), each
// exactly once, in no fixed order, on up to hardware_concurrency() threads (the caller's among them), and
// returns when all are done. The threads are started on first use and kept waiting for the next call, so
// that work split every frame costs a wake-up and no heap. fn must not touch shared state without its own locking. The
// first exception any call throws is rethrown here once every thread has stopped; the remaining indices are then
// skipped.

#include <cstddef>
#include <functional>

namespace eng {

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& fn);

}  // namespace eng
