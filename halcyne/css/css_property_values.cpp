/*
 * Steps a property value up or down as plain text. Both public methods end in step, which first
 * tries to change a number inside the text, then looks the whole value up in the keyword list, and
 * otherwise hands the value back as it came. The keywords are the one piece of state and a step
 * does not change them. get_property_values fills them from the property table.
 */
#include "halcyne/css/css_property_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "halcyne/css/css_entity.h"
#include "halcyne/css/css_property_table.h"
#include "halcyne/css/css_tokenizer.h"

namespace css {

namespace {

std::u16string lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return text;
}

std::u16string format_number(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::u16string out;
  for (const char* p = buffer; *p; ++p) out += static_cast<char16_t>(*p);
  if (out == u"-0") out = u"0";
  // A result that rounds to zero from below prints as "-0.0" or "-0.00"; strtod tells it from a
  // real negative such as "-0.5".
  if (decimals > 0 && out.size() > 1 && out[0] == u'-' && std::strtod(buffer, nullptr) == 0) out.erase(0, 1);
  return out;
}

}  // namespace

tools::module_wstring CssPropertyValues::step_up(const tools::module_wstring& value, int caret_offset) const {
  return step(value, caret_offset, +1);
}

tools::module_wstring CssPropertyValues::step_down(const tools::module_wstring& value,
                                                   int caret_offset) const {
  return step(value, caret_offset, -1);
}

tools::module_wstring CssPropertyValues::step(const tools::module_wstring& value, int caret_offset,
                                              int direction) const {
  std::u16string text(value.data(), value.size());
  // The trimmed copy serves the empty test and the keyword lookup. Numbers are sought in the
  // untrimmed text, since caret_offset counts in that.
  std::u16string trimmed = text;
  while (!trimmed.empty() && is_css_whitespace(trimmed.back())) trimmed.pop_back();
  while (!trimmed.empty() && is_css_whitespace(trimmed.front())) trimmed.erase(0, 1);
  if (trimmed.empty()) {
    if (keywords_.empty()) return value;
    return tools::module_wstring(keywords_.front().data(), keywords_.front().size());
  }
  // A number: the one the caret stands in or after, else the first one.
  CssTokenizer tokenizer(text.data(), text.data() + text.size());
  CssToken chosen;
  bool found = false;
  for (CssToken t = tokenizer.next(); t.type != CssTokenType::eof; t = tokenizer.next()) {
    if (t.type != CssTokenType::number && t.type != CssTokenType::dimension &&
        t.type != CssTokenType::percentage)
      continue;
    // With "1px 2px 3px" and the caret at 5, "1px" at 0 gives way to "2px" at 4, and "3px" at 8 is
    // passed over.
    if (!found || static_cast<int>(t.start) <= caret_offset) {
      chosen = t;
      found = true;
    }
  }
  if (found) {
    // The unit stays out of the replaced range: a dimension's number ends where its unit starts, a
    // percentage's one character before the token's end.
    std::uint32_t number_end = chosen.type == CssTokenType::dimension    ? chosen.start + chosen.unit_offset
                               : chosen.type == CssTokenType::percentage ? chosen.end - 1
                                                                         : chosen.end;
    int decimals = 0;
    for (std::uint32_t i = chosen.start; i < number_end; ++i) {
      if (text[i] == u'.') {
        std::uint32_t k = i + 1;
        while (k < number_end && is_css_digit(text[k])) ++k;
        decimals = static_cast<int>(k - i - 1);
        break;
      }
    }
    // The number of decimals is kept: "1.25" up gives "1.35", "9" gives "10".
    double step_size = decimals > 0 ? 0.1 : 1.0;
    double number = token_number(text.data(), chosen) + direction * step_size;
    std::u16string replaced = format_number(number, decimals);
    if ((chosen.flags & token_flag_signed) && text[chosen.start] == u'+' && number >= 0)
      replaced = u"+" + replaced;
    text.replace(chosen.start, number_end - chosen.start, replaced);
    return tools::module_wstring(text.data(), text.size());
  }
  std::u16string key = lower(trimmed);
  for (std::size_t i = 0; i < keywords_.size(); ++i) {
    if (keywords_[i] != key) continue;
    std::size_t n = keywords_.size();
    // Adding n before the modulo keeps the unsigned index from going below zero: with 4 keywords,
    // up from 0 gives 3.
    std::size_t next = direction > 0 ? (i + n - 1) % n : (i + 1) % n;
    return tools::module_wstring(keywords_[next].data(), keywords_[next].size());
  }
  return value;
}

std::shared_ptr<const CssPropertyValues> get_property_values(const tools::module_wstring& name) {
  std::u16string key = lower(trim_css(std::u16string(name.data(), name.size())));
  const detail::PropertyInfo* info = detail::find_property(key);
  return std::make_shared<CssPropertyValues>(info ? info->step_keywords : std::vector<std::u16string>());
}

}  // namespace css
