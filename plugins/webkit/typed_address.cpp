/*
 * Chooses what to load from the text's leading characters alone, with no lookup: load_address
 * tests for empty text, then a slash, then a host scanned by host_length and reads_as_host, and
 * the first match decides.
 */
#include "plugins/webkit/typed_address.h"

namespace webkit_plugin {
namespace {

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the host at the start of text; 0 when none is there.
std::size_t host_length(const std::string& text) {
  if (!text.empty() && text[0] == '[') {
    std::size_t end = 1;
    while (end < text.size() && (is_hex_digit(text[end]) || text[end] == ':' || text[end] == '.')) ++end;
    // The closing bracket counts, so "[::1]:80" gives 5 and the port check starts at the colon;
    // "[]" gives 0.
    return end > 1 && end < text.size() && text[end] == ']' ? end + 1 : 0;
  }
  std::size_t end = 0;
  while (end < text.size() &&
         (is_ascii_alnum(text[end]) || text[end] == '-' || text[end] == '_' || text[end] == '.'))
    ++end;
  return end;
}

// Whether text is host[:port], then its end or "/", "?" or "#".
bool reads_as_host(const std::string& text) {
  std::size_t at = host_length(text);
  if (at == 0) return false;
  if (at < text.size() && text[at] == ':') {
    const std::size_t digits = ++at;
    while (at < text.size() && is_digit(text[at])) ++at;
    // Text with a scheme fails here: in "about:blank" no digit follows the colon, so at still
    // equals digits.
    if (at == digits || at - digits > 5) return false;
  }
  return at == text.size() || text[at] == '/' || text[at] == '?' || text[at] == '#';
}

}  // namespace

std::string load_address(const std::string& typed) {
  if (typed.empty()) return "about:blank";
  if (typed[0] == '/') return typed.size() > 1 && typed[1] == '/' ? typed : "file://" + typed;
  if (reads_as_host(typed)) return "http://" + typed;
  return typed;
}

}  // namespace webkit_plugin
