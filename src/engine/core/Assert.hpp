#pragma once
// MD_ASSERT(condition, "why it holds"): the check of what can only be a bug, never of what a player, a file
// or the platform can cause (those return an error the caller handles). When it fails it prints the
// condition, the reason and the place to standard error and aborts, so a debugger or a death test stops
// right there. On in debug and sanitizer builds (the build sets MERGEDUEL_ASSERTS), off where NDEBUG is
// set; off, the condition is not evaluated but still compiled, so what it names counts as used.

#include <cstdio>
#include <cstdlib>

#ifndef MERGEDUEL_ASSERTS
#ifdef NDEBUG
#define MERGEDUEL_ASSERTS 0
#else
#define MERGEDUEL_ASSERTS 1
#endif
#endif

namespace eng {

[[noreturn]] inline void AssertFailed(const char* condition, const char* why, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: MD_ASSERT(%s) failed: %s\n", file, line, condition, why);
  std::fflush(stderr);
  std::abort();
}

}  // namespace eng

#if MERGEDUEL_ASSERTS
#define MD_ASSERT(condition, why) \
  ((condition) ? static_cast<void>(0) : ::eng::AssertFailed(#condition, why, __FILE__, __LINE__))
#else
#define MD_ASSERT(condition, why) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
