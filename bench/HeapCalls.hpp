#pragma once
// Counts heap calls: every operator new of the program and every allocation SDL makes through its own
// allocator. Include in exactly one source of a program (a benchmark's or a test's), and call
// CountSdlAllocations() before SDL starts.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {

inline std::atomic<std::uint64_t> g_heapCalls{0};

inline std::uint64_t HeapCalls() { return g_heapCalls.load(std::memory_order_relaxed); }

inline void CountSdlAllocations() {
  SDL_SetMemoryFunctions(
      [](std::size_t size) -> void* {
        g_heapCalls.fetch_add(1, std::memory_order_relaxed);
        return std::malloc(size);
      },
      [](std::size_t n, std::size_t size) -> void* {
        g_heapCalls.fetch_add(1, std::memory_order_relaxed);
        return std::calloc(n, size);
      },
      [](void* p, std::size_t size) -> void* {
        g_heapCalls.fetch_add(1, std::memory_order_relaxed);
        return std::realloc(p, size);
      },
      [](void* p) { std::free(p); });
}

}  // namespace bench

// Handed out by malloc, and given back to free by the deletes below (sanitizers check that the two match).
void* operator new(std::size_t size) {
  bench::g_heapCalls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
