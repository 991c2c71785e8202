#pragma once

// Small helpers the CSS sources share: the two string types of the model
// (module strings at the interface, std::u16string inside), ASCII case
// folding of one UTF-16 unit, the element test on document nodes, and the
// screen that the device media features describe.

#include <string>

#include "halcyne/html/html_node.h"
#include "tools/module_string.h"

namespace css {

inline std::u16string to_u16(const tools::module_wstring& text) {
  return std::u16string(text.data(), text.size());
}

inline tools::module_wstring to_module(const std::u16string& text) {
  return tools::module_wstring(text.data(), text.size());
}

// A-Z to a-z; every other unit as it is.
inline char16_t lower_unit(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

inline bool is_element(const html::HtmlNode* node) {
  return node && node->kind() == html::node_kind::element;
}

// The screen, in CSS pixels, that device-width, device-height and
// device-aspect-ratio describe: the engines answer them with the screen's
// size whatever their own, so they do not follow the document's viewport
// (css_viewport.h).
constexpr double kScreenWidth = 1280;
constexpr double kScreenHeight = 1024;

}  // namespace css
