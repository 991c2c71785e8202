/*
 * Does allocator and string work inside the engine library, so that callers can compare its heap
 * with their own.
 */
#include "engine/module_heap.h"

namespace qvengine {
namespace diagnostics {

tools::allocate_or_free_function engine_allocate_or_free() {
  // A temporary allocator is enough, as only its function is wanted.
  return tools::ModuleAllocator<char>().function();
}

tools::detail::module_heap_counters engine_heap_counters() {
  return tools::detail::this_module_heap_counters();
}

tools::module_wstring make_engine_text(const char16_t* text) {
  return tools::module_wstring(text);
}

void assign_engine_text(tools::module_wstring& target, const char16_t* text) {
  target = text;
}

}  // namespace diagnostics
}  // namespace qvengine
