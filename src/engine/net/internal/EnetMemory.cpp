/*
 * Recycles memory blocks through one free list per size class, all guarded by one mutex.
 * Allocation rounds a request up to a class and pops a kept block, or takes a new one from the
 * heap; freeing reads the class from the header and pushes the block back on that list. Kept
 * blocks are not given back to the heap, so their memory stays at its peak.
 */
#include "engine/net/internal/EnetMemory.hpp"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace eng::net::detail {

namespace {

// Each block starts with a header that names its size class; the caller's part follows, aligned as malloc's.
constexpr std::size_t kHeader = alignof(std::max_align_t);
constexpr std::size_t kClasses = 8;  // 32 bytes to 4 KB
constexpr std::uint32_t kUnkept = 0xFFFFFFFFu;

constexpr std::size_t ClassSize(std::size_t c) { return std::size_t{32} << c; }

// Lies over the start of a kept block, so the link overwrites the tag while the block waits.
struct FreeBlock {
  FreeBlock* next;
};

std::mutex g_mutex;
std::array<FreeBlock*, kClasses> g_free{};
std::atomic<std::uint64_t> g_heapCalls{0};

void* Fresh(std::size_t bytes) {
  g_heapCalls.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(bytes);
}

}  // namespace

// Picks the smallest class that fits: 33 bytes get a 64-byte block, while 4097 fit no class and
// bypass the lists.
void* EnetAllocate(std::size_t size) {
  std::size_t c = 0;
  while (c < kClasses && ClassSize(c) < size) ++c;
  unsigned char* block = nullptr;
  if (c == kClasses) {
    block = static_cast<unsigned char*>(Fresh(kHeader + size));
  } else {
    {
      const std::lock_guard lock(g_mutex);
      if (FreeBlock* kept = g_free[c]) {
        g_free[c] = kept->next;
        block = reinterpret_cast<unsigned char*>(kept);
      }
    }
    if (block == nullptr) block = static_cast<unsigned char*>(Fresh(kHeader + ClassSize(c)));
  }
  if (block == nullptr) return nullptr;  // ENet reports it through its own no-memory hook
  // Written for reused blocks too, since the list link has replaced their tag.
  const std::uint32_t tag = c == kClasses ? kUnkept : static_cast<std::uint32_t>(c);
  *reinterpret_cast<std::uint32_t*>(block) = tag;
  return block + kHeader;
}

void EnetFree(void* memory) {
  if (memory == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(memory) - kHeader;
  const std::uint32_t tag = *reinterpret_cast<std::uint32_t*>(block);
  if (tag == kUnkept) {
    std::free(block);
    return;
  }
  auto* kept = reinterpret_cast<FreeBlock*>(block);
  const std::lock_guard lock(g_mutex);
  kept->next = g_free[tag];
  g_free[tag] = kept;
}

std::uint64_t EnetHeapCalls() { return g_heapCalls.load(std::memory_order_relaxed); }

}  // namespace eng::net::detail
