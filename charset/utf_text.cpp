/*
 * Converts between UTF-8 and UTF-16 through ICU's substituting string functions. Each direction
 * sizes the output for the worst case, lets ICU fill it and then trims it to the length written.
 */
#include "charset/utf_text.h"

#include <climits>
#include <stdexcept>

#include <unicode/ustring.h>

namespace tools {
namespace detail {

namespace {

int32_t checkedLength(std::size_t length) {
  // ICU takes int32_t lengths and reads -1 as zero-terminated, so a larger size must not be cast.
  if (length > static_cast<std::size_t>(INT32_MAX)) throw std::length_error("text too long");
  return static_cast<int32_t>(length);
}

}  // namespace

module_u16string utf8ToUtf16(const char* text, std::size_t length) {
  module_u16string out;
  if (length == 0) return out;
  // Every UTF-8 byte gives at most one UTF-16 unit.
  out.resize(length);
  UErrorCode status = U_ZERO_ERROR;
  int32_t written = 0;
  u_strFromUTF8WithSub(&out[0], checkedLength(length), &written, text, checkedLength(length), 0xFFFD, nullptr,
                       &status);
  // ASCII input fills the buffer exactly; ICU then reports a missing terminator as a warning,
  // which U_FAILURE does not count.
  if (U_FAILURE(status)) throw std::runtime_error("UTF-8 decoding failed");
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::string utf16ToUtf8(const char16_t* text, std::size_t length) {
  std::string out;
  if (length == 0) return out;
  // Every UTF-16 unit gives at most three UTF-8 bytes.
  out.resize(length * 3);
  UErrorCode status = U_ZERO_ERROR;
  int32_t written = 0;
  // The tripled size is checked too, which limits text to 715827882 units.
  u_strToUTF8WithSub(&out[0], checkedLength(out.size()), &written, text, checkedLength(length), 0xFFFD,
                     nullptr, &status);
  if (U_FAILURE(status)) throw std::runtime_error("UTF-16 encoding failed");
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace detail
}  // namespace tools
