#pragma once

// Allocator that remembers which module's heap a block came from.
//
//   tools::module_wstring text = u"made here";        // allocates through this module
//   tools::module_wstring copy = text_from_engine;    // allocates through the engine library
//
// Every module (libqvengine.so, libqvcharset.so, plugrun, the program) links
// its own hidden copy of tools::detail::module_allocate_or_free. A default
// constructed allocator stores the address of the copy of the module whose
// code runs the constructor, and a container always allocates and frees
// through the function stored in its own allocator object. So a block always
// goes back through the function that allocated it, whichever module's code
// releases it.
//
// Propagation: a copy-constructed container takes the source's allocator
// (the copy allocates through the source's function); copy-assignment keeps
// the target's allocator; move-assignment and swap carry the allocator with
// the storage.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>

namespace tools {

// First argument: a byte count or a block; second: the free flag.
// The first argument is pointer-sized so a block address fits into it.
using allocate_or_free_function = void* (*)(std::uintptr_t size_or_block, std::int32_t free_flag);

namespace detail {

// Allocation counters of one module, for diagnostics and tests.
struct module_heap_counters {
  std::uint64_t allocations;
  std::uint64_t frees;
};

// The module's own allocate-or-free function: free flag 0 allocates the byte
// count with this module's operator new (std::bad_alloc on failure, never
// null); any other flag releases the block with this module's operator delete
// and returns null. Hidden in every module.
__attribute__((visibility("hidden"))) void* module_allocate_or_free(std::uintptr_t size_or_block,
                                                                    std::int32_t free_flag);

// Counters of the calling module's function. Hidden in every module.
__attribute__((visibility("hidden"))) module_heap_counters this_module_heap_counters();

}  // namespace detail

template <class T>
class ModuleAllocator {
 public:
  using value_type = T;
  using pointer = T*;
  using const_pointer = const T*;
  using reference = T&;
  using const_reference = const T&;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  template <class U>
  struct rebind {
    using other = ModuleAllocator<U>;
  };

  // The calling module's allocate-or-free function.
  static void* allocate_or_free(std::uintptr_t size_or_block, std::int32_t free_flag) {
    return detail::module_allocate_or_free(size_or_block, free_flag);
  }

  ModuleAllocator() noexcept : function_(&detail::module_allocate_or_free) {}
  explicit ModuleAllocator(allocate_or_free_function function) noexcept : function_(function) {}
  ModuleAllocator(const ModuleAllocator&) noexcept = default;
  ModuleAllocator& operator=(const ModuleAllocator&) noexcept = default;
  template <class U>
  ModuleAllocator(const ModuleAllocator<U>& other) noexcept : function_(other.function()) {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(function_(static_cast<std::uintptr_t>(n * sizeof(T)), 0));
  }
  T* allocate(std::size_t n, const void*) { return allocate(n); }
  void deallocate(T* block, std::size_t) noexcept { function_(reinterpret_cast<std::uintptr_t>(block), 1); }

  std::size_t max_size() const noexcept { return std::numeric_limits<std::size_t>::max() / sizeof(T); }

  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
  }
  template <class U>
  void destroy(U* p) {
    p->~U();
  }

  allocate_or_free_function function() const noexcept { return function_; }

 private:
  allocate_or_free_function function_;
};

template <class T, class U>
bool operator==(const ModuleAllocator<T>& a, const ModuleAllocator<U>& b) noexcept {
  return a.function() == b.function();
}
template <class T, class U>
bool operator!=(const ModuleAllocator<T>& a, const ModuleAllocator<U>& b) noexcept {
  return !(a == b);
}

}  // namespace tools
