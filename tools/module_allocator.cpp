/*
 * Allocates or frees through one function, chosen by a flag, and counts both in atomics.
 */
#include "tools/module_allocator.h"

#include <atomic>

namespace tools {
namespace detail {
namespace {

std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_frees{0};

}  // namespace

void* module_allocate_or_free(std::uintptr_t size_or_block, std::int32_t free_flag) {
  if (free_flag != 0) {
    // A null block is not counted, so allocations minus frees stays the number of live blocks.
    if (size_or_block != 0) {
      ::operator delete(reinterpret_cast<void*>(size_or_block));
      g_frees.fetch_add(1, std::memory_order_relaxed);
    }
    return nullptr;
  }
  void* block = ::operator new(static_cast<std::size_t>(size_or_block));
  // Reached only when operator new did not throw, so failures are not counted.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return block;
}

module_heap_counters this_module_heap_counters() {
  return {g_allocations.load(std::memory_order_relaxed), g_frees.load(std::memory_order_relaxed)};
}

}  // namespace detail
}  // namespace tools
