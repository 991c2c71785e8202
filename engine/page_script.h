#pragma once

// The statements the engine sends into a page's injected script (the global
// object _QV), and the reading of their answers.
//
//   provider.run_javascript(page_script::draw_outline(route), id, false);
//   for (const auto& line : page_script::console_lines(answer)) listener.OnConsoleMessage(line.c_str());
//
// Every text that comes from outside (a route, a style sheet's address, CSS
// text) goes into a statement as the body of a double-quoted JavaScript
// string: js_string_body escapes it so that it can never end the string
// early, whatever it holds. Texts without a backslash, a quote, a control
// character, U+2028 or U+2029 stay unchanged.

#include <cstdint>
#include <vector>

#include "engine/engine_export.h"
#include "engine/plugin_listener.h"
#include "tools/module_string.h"

namespace qvengine {
namespace page_script {

// The text as the body of a JavaScript string literal in single or double
// quotes: backslash, both quotes, every control character below U+0020,
// U+007F, U+2028 and U+2029 escaped.
QVENGINE_API tools::module_wstring js_string_body(const tools::module_wstring& text);

extern QVENGINE_API const char16_t kConsolePoll[];        // return _QV.console.getConsoleLogStr();
extern QVENGINE_API const char16_t kSelectionPoll[];      // return _QV.inspector.getLastSelectedElement();
extern QVENGINE_API const char16_t kHideOutline[];        // _QV.inspector.hideOutline();
extern QVENGINE_API const char16_t kHideInspectorMark[];  // _QV.inspector.hideOutline('inspect', true);
extern QVENGINE_API const char16_t kInspectorStart[];     // _QV.inspector.start();
extern QVENGINE_API const char16_t kInspectorStop[];      // _QV.inspector.stop();
extern QVENGINE_API const char16_t kDocumentSize[];       // return _QV.env.documentSizeStr();
extern QVENGINE_API const char16_t kFocusTakesKeys[];     // return _QV.env.focusTakesKeys(); "1" or "0"
extern QVENGINE_API const char16_t kFallbackSize[];       // the size script of engines without _QV.env

QVENGINE_API tools::module_wstring draw_outline(const tools::module_wstring& route);
QVENGINE_API tools::module_wstring find_element_on_point(int x, int y);
QVENGINE_API tools::module_wstring box_model_of(const tools::module_wstring& route);
// CSS texts are taken as a CSS package holds them (line breaks already made
// spaces) and escaped here.
QVENGINE_API tools::module_wstring change_style_block(unsigned index, const tools::module_wstring& css);
QVENGINE_API tools::module_wstring change_style_sheet(const tools::module_wstring& sheet_uri,
                                                      const tools::module_wstring& css);
QVENGINE_API tools::module_wstring change_inline(const tools::module_wstring& route,
                                                 const tools::module_wstring& css);

// The console lines of a getConsoleLogStr answer: entries joined by ":||:",
// each two fields ended by "::" and then the message; entries without two
// "::" or without a message give nothing.
QVENGINE_API std::vector<tools::module_wstring> console_lines(const tools::module_wstring& answer);

// Focus reports: the page script writes a console line of its own,
// kFocusReport and then "1" or "0", whenever whether the page's focus takes
// the scrolling keys itself changes (focusTakesKeys), and once when it is
// installed, so that a key is decided from the last report without asking
// the page. Such a line is no console output of the page's.
extern QVENGINE_API const char16_t kFocusReport[];  // U+0001 "_QV.focus:"
// Whether line is a focus report; takesKeys is its value.
QVENGINE_API bool read_focus_report(const tools::module_wstring& line, bool& takesKeys);

// A page-size answer read as the engine reports it: (0, 0) first when the
// answer does not read whole, then the adjusted size (height + 5, + 50 more
// on a mobile engine; width clamped to 0..4000, height to 0..8000).
QVENGINE_API std::vector<std::pair<int, int>> page_size_reports(const tools::module_wstring& answer,
                                                                bool mobile);

// A box-model answer (five labelled parts); false for an empty answer.
QVENGINE_API bool read_box_model(const tools::module_wstring& answer, box_model& out);

}  // namespace page_script
}  // namespace qvengine
