#include "halcyne/css/css_property_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "halcyne/css/css_entity.h"
#include "halcyne/css/css_tokenizer.h"

namespace css {

namespace {

using Table = std::map<std::u16string, std::vector<std::u16string>>;

const Table& keyword_table() {
  static const Table table = [] {
    Table t;
    const std::vector<std::u16string> overflow = {u"visible", u"hidden", u"scroll", u"auto"};
    const std::vector<std::u16string> border_style = {u"none",   u"hidden", u"dotted", u"dashed", u"solid",
                                                      u"double", u"groove", u"ridge",  u"inset",  u"outset"};
    t[u"display"] = {u"none", u"inline",      u"block", u"inline-block", u"flex",       u"inline-flex",
                     u"grid", u"inline-grid", u"table", u"table-row",    u"table-cell", u"list-item"};
    t[u"position"] = {u"static", u"relative", u"absolute", u"fixed", u"sticky"};
    t[u"float"] = {u"none", u"left", u"right"};
    t[u"clear"] = {u"none", u"left", u"right", u"both"};
    t[u"visibility"] = {u"visible", u"hidden", u"collapse"};
    t[u"overflow"] = overflow;
    t[u"overflow-x"] = overflow;
    t[u"overflow-y"] = overflow;
    t[u"text-align"] = {u"left", u"right", u"center", u"justify"};
    t[u"font-weight"] = {u"normal", u"bold", u"bolder", u"lighter"};
    t[u"font-style"] = {u"normal", u"italic", u"oblique"};
    t[u"text-decoration"] = {u"none", u"underline", u"overline", u"line-through"};
    t[u"text-transform"] = {u"none", u"capitalize", u"uppercase", u"lowercase"};
    t[u"white-space"] = {u"normal", u"nowrap", u"pre", u"pre-wrap", u"pre-line"};
    t[u"vertical-align"] = {u"baseline", u"sub",    u"super",  u"top",
                            u"text-top", u"middle", u"bottom", u"text-bottom"};
    t[u"box-sizing"] = {u"content-box", u"border-box"};
    t[u"border-style"] = border_style;
    t[u"border-top-style"] = border_style;
    t[u"border-right-style"] = border_style;
    t[u"border-bottom-style"] = border_style;
    t[u"border-left-style"] = border_style;
    t[u"outline-style"] = border_style;
    t[u"cursor"] = {u"auto", u"default", u"pointer",   u"text",       u"move",
                    u"wait", u"help",    u"crosshair", u"not-allowed"};
    t[u"list-style-type"] = {u"none",        u"disc",        u"circle",      u"square",     u"decimal",
                             u"lower-alpha", u"upper-alpha", u"lower-roman", u"upper-roman"};
    t[u"background-repeat"] = {u"repeat", u"repeat-x", u"repeat-y", u"no-repeat"};
    t[u"background-attachment"] = {u"scroll", u"fixed", u"local"};
    t[u"flex-direction"] = {u"row", u"row-reverse", u"column", u"column-reverse"};
    t[u"flex-wrap"] = {u"nowrap", u"wrap", u"wrap-reverse"};
    t[u"justify-content"] = {u"flex-start",    u"flex-end",     u"center",
                             u"space-between", u"space-around", u"space-evenly"};
    t[u"align-items"] = {u"stretch", u"flex-start", u"flex-end", u"center", u"baseline"};
    t[u"table-layout"] = {u"auto", u"fixed"};
    t[u"border-collapse"] = {u"separate", u"collapse"};
    return t;
  }();
  return table;
}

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
    if (!found || static_cast<int>(t.start) <= caret_offset) {
      chosen = t;
      found = true;
    }
  }
  if (found) {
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
    std::size_t next = direction > 0 ? (i + n - 1) % n : (i + 1) % n;
    return tools::module_wstring(keywords_[next].data(), keywords_[next].size());
  }
  return value;
}

std::shared_ptr<const CssPropertyValues> get_property_values(const tools::module_wstring& name) {
  std::u16string key = lower(trim_css(std::u16string(name.data(), name.size())));
  const Table& table = keyword_table();
  auto it = table.find(key);
  return std::make_shared<CssPropertyValues>(it == table.end() ? std::vector<std::u16string>() : it->second);
}

}  // namespace css
