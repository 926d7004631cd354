#pragma once
// Heap counting for a benchmark program (bench/HeapCalls.hpp): include in exactly one source and make main
// return RunBenchmarks(...).

#include <benchmark/benchmark.h>

#include <functional>

#include "bench/HeapCalls.hpp"

namespace bench {

// A benchmark program's main: counts SDL's allocations from the start, lets `registerMore` add benchmarks
// (which may already make engines), then runs them.
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& registerMore = {}) {
  CountSdlAllocations();
  if (registerMore) registerMore();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
