#pragma once

// Internal: the engine's own user-agent style sheet, after the rendering
// section of the HTML standard (the defaults every engine gives HTML
// elements: which are blocks, list and table displays, headings, margins,
// monospace and italic elements, links, form controls, hidden elements).
// It shapes computed values; its rules are never listed in a style summary.
// Written for a left-to-right, horizontal document, with physical
// properties where the standard uses logical ones.
//
// The sheet is read once per process, on first use, and never changed.

#include <memory>

#include "halcyne/css/css_style_sheet.h"

namespace css {
namespace detail {

const std::shared_ptr<const CssStyleSheet>& user_agent_sheet();

// What the engines add in quirks mode (a page without a doctype), after the
// sheet above: tables do not inherit their fonts, text alignment and white
// space, forms keep a margin below, text fields size their borders in,
// aligned images keep a space beside them.
const std::shared_ptr<const CssStyleSheet>& quirks_user_agent_sheet();

}  // namespace detail
}  // namespace css
