#pragma once

// Diagnostics of the engine library's own heap: which allocate-or-free
// function it hands to the strings it makes, and how many blocks that function
// has allocated and released. A program uses them to check that storage
// crossing the library boundary goes back where it came from.

#include "engine/engine_export.h"
#include "tools/module_string.h"

namespace qvengine {
namespace diagnostics {

// The engine library's allocate-or-free function.
QVENGINE_API tools::allocate_or_free_function engine_allocate_or_free();

// Blocks allocated and released by that function so far.
QVENGINE_API tools::detail::module_heap_counters engine_heap_counters();

// A copy of text made by the engine library: it allocates through the
// engine library's function.
QVENGINE_API tools::module_wstring make_engine_text(const char16_t* text);

// Assigns text to target inside the engine library: the target keeps its own
// allocator, so it grows through the function of the module that made it.
QVENGINE_API void assign_engine_text(tools::module_wstring& target, const char16_t* text);

}  // namespace diagnostics
}  // namespace qvengine
