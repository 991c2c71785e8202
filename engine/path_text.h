#pragma once

// Small helpers that cut folder and file names out of module string paths.
// Both "/" and "\" count as separators, so paths written either way are cut
// the same.

#include <cstddef>
#include <utility>

#include "tools/module_string.h"

namespace qvengine {
namespace detail {

// The string's characters as a pointer range [first, second).
inline std::pair<const char16_t*, const char16_t*> as_range(const tools::module_wstring& text) {
  return {text.data(), text.data() + text.size()};
}

// Whether text ends with suffix; exact and case-sensitive. An empty suffix
// always matches.
bool ends_with(const tools::module_wstring& text, const char16_t* suffix);

// Removes the characters from position to the end. A position past the end
// raises std::out_of_range.
void erase_from(tools::module_wstring& text, std::size_t position);

// A copy without its last character when that is "\" or "/" (one at most).
tools::module_wstring without_trailing_separator(const tools::module_wstring& text);

// Index of the last "/" or "\"; -1 when there is none.
std::ptrdiff_t find_last_separator(const tools::module_wstring& text);

// The standard substring. A position past the end raises std::out_of_range.
tools::module_wstring module_wstring_substr(const tools::module_wstring& text, std::size_t position,
                                            std::size_t count = tools::module_wstring::npos);

// The last component of a path: a trailing separator is dropped first, so a
// folder path gives the folder's name. A path without separators is its own
// name.
tools::module_wstring file_name_of(const tools::module_wstring& path);

}  // namespace detail
}  // namespace qvengine
