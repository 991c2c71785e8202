/*
 * Cuts suffixes, separators and file names out of module strings; erase_from alone changes its
 * argument.
 */
#include "engine/path_text.h"

#include <stdexcept>

namespace qvengine {
namespace detail {

namespace {
bool is_separator(char16_t unit) {
  return unit == u'/' || unit == u'\\';
}
}  // namespace

bool ends_with(const tools::module_wstring& text, const char16_t* suffix) {
  std::size_t length = 0;
  while (suffix[length] != 0) ++length;
  // Without this, text.size() - length would wrap around for a suffix longer than the text.
  if (length > text.size()) return false;
  return text.compare(text.size() - length, length, suffix, length) == 0;
}

void erase_from(tools::module_wstring& text, std::size_t position) {
  // A position equal to the size passes and erases nothing.
  if (position > text.size()) throw std::out_of_range("erase_from: position past the end");
  text.erase(position);
}

tools::module_wstring without_trailing_separator(const tools::module_wstring& text) {
  tools::module_wstring copy(text);
  if (!copy.empty() && is_separator(copy.back())) copy.pop_back();
  return copy;
}

std::ptrdiff_t find_last_separator(const tools::module_wstring& text) {
  // Counting from size down to 1 keeps the unsigned index from wrapping, and empty text skips the
  // loop.
  for (std::size_t i = text.size(); i > 0; --i) {
    if (is_separator(text[i - 1])) return static_cast<std::ptrdiff_t>(i - 1);
  }
  return -1;
}

tools::module_wstring module_wstring_substr(const tools::module_wstring& text, std::size_t position,
                                            std::size_t count) {
  if (position > text.size()) throw std::out_of_range("module_wstring_substr: position past the end");
  return text.substr(position, count);
}

tools::module_wstring file_name_of(const tools::module_wstring& path) {
  // "/opt/plugins/" becomes "/opt/plugins", whose last separator is at 4, giving "plugins"; "a//"
  // leaves "a/" and gives an empty name.
  const tools::module_wstring s = without_trailing_separator(path);
  const std::ptrdiff_t p = find_last_separator(s);
  if (p < 0) return s;
  return s.substr(static_cast<std::size_t>(p) + 1);
}

}  // namespace detail
}  // namespace qvengine
