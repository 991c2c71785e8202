/*
 * Gives the CSS tests their fixture files, their style sheets and the conversions between
 * std::u16string, in which they write their literals, and the tools::module_wstring the engine
 * takes. Fixtures are read as raw bytes and then decoded from UTF-8, and sheets are created under
 * one fixed address.
 */
#pragma once

#include <fstream>
#include <string>

#include "halcyne/css/css_style_sheet.h"
#include "tests/support/text.h"
#include "tools/utf_conversion.h"

namespace qv_css_test {

inline std::string read_fixture_bytes(const std::string& name) {
  // Binary mode keeps CR LF as it stands in the fixture. A file that cannot be opened reads as an
  // empty string, not as an error.
  std::ifstream file(std::string(QV_TEST_SOURCE_DIR) + "/halcyne/css/fixtures/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline std::u16string read_fixture(const std::string& name) {
  std::string bytes = read_fixture_bytes(name);
  tools::module_wstring text = tools::windows::utf8_to_utf16(bytes);
  return std::u16string(text.data(), text.size());
}

inline tools::module_wstring mw(const std::u16string& text) {
  return tools::module_wstring(text.data(), text.size());
}
inline std::u16string su(const tools::module_wstring& text) {
  return std::u16string(text.data(), text.size());
}

using qv_test::narrow;

inline std::shared_ptr<css::CssStyleSheet> parse(const std::u16string& text, int first_line = 0) {
  return css::CssStyleSheet::create(css::CssStyleSheetAddress(u"http://example.test/css/site.css"), mw(text),
                                    first_line);
}

// Replaces the only occurrence of what in text; fails the test when it is not unique.
inline std::u16string replace_once(std::u16string text, const std::u16string& what,
                                   const std::u16string& with) {
  std::size_t at = text.find(what);
  // The second search starts one character on, so overlapping matches count: "aa" in "aaa" is not
  // unique.
  if (at == std::u16string::npos || text.find(what, at + 1) != std::u16string::npos) return u"<not unique>";
  return text.replace(at, what.size(), with);
}

}  // namespace qv_css_test
