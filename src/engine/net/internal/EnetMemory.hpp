#pragma once
// ENet's memory, handed to it through its allocator hooks: blocks of a few sizes, kept when ENet frees them
// and handed out again, so a running session makes no heap call a frame once its first packets have come and
// gone (ENet allocates every packet, command and acknowledgement it sends or receives). Blocks over the
// largest size go straight to the heap. Safe from any thread.

#include <cstddef>
#include <cstdint>

namespace eng::net::detail {

void* EnetAllocate(std::size_t size);
void EnetFree(void* block);
// Blocks taken from the heap so far (each reused block costs none), for the benchmarks.
std::uint64_t EnetHeapCalls();

}  // namespace eng::net::detail
