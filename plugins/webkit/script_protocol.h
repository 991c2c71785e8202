#pragma once

// What the WebKit plugin says to its pages and to the host, free of WebKit
// and GTK so that it can be checked on its own.
//
//   webkit_plugin::statement s = webkit_plugin::classify(u"return 6 * 7;");
//   // s.as_function_body is true: run "return 6 * 7;" as a function body
//
// Statements (RunJavaScript): one that starts with "return " runs as the body
// of a function called at once (function_call_text) and answers the
// returned value; any other runs as a script and answers its completion
// value. Both run as scripts of the page, so a dialog the statement opens is
// answered like any other and the statement carries on. undefined and null
// answer the empty text; any other value answers String(value) (a returned
// promise is not awaited). A statement that throws, or does not parse, fails
// with WebKit's message of the error, its position prefix taken off
// (failure_message); a value WebKit cannot hand back (a node, a function)
// answers the empty text, as the statement ran.
//
// Console lines: a script installed at the start of every top-level
// document replaces console.log, info, warn, error and debug with wrappers
// that first post the line to the handler named console_handler_name and
// then call the original. A line is the call's arguments, each written as a
// string (strings as they are; objects and arrays as JSON when they can be
// written so, otherwise String(value)), joined by one space. The script also
// defines window.__qvConsoleForwarded and window.__qvNativeConsole (true,
// read-only, not enumerable): the page script delivered with the engine
// (QV.js) finds the second and leaves console capture to the plugin, so that
// each line reaches the engine once.
//
// Page size: the document's scroll size in CSS pixels, the larger of the
// root element's and the body's scrollWidth and scrollHeight, measured in an
// isolated script world so that the page cannot change the measurement.
// Zoom does not scale it: at zoom z the page covers z times as many screen
// pixels. A viewport wider or taller than the content gives the viewport's
// size in CSS pixels (the browser's size divided by the zoom). The page is
// measured at the view's size last asked for: WebKit lays a page out at a
// new size a little later, and a measurement of the old layout would give a
// page shrunk after a taller one that height again (and again), so it
// waits until the viewport has that size, at most a second.

#include <string>

#include "tools/module_string.h"

namespace webkit_plugin {

struct statement {
  bool as_function_body = false;
};

statement classify(const std::u16string& text);

// The script that runs body as the body of a function and gives its result:
// the body on lines of its own, so that a trailing line comment in it ends
// before the call. The body's first line is the script's second.
std::u16string function_call_text(const std::u16string& body);
constexpr int function_body_line_offset = 1;

// The address WebKit gives the statements the plugin runs: an error's
// message names it before the error's position ("about:script:3:21: ").
constexpr const char* statement_source_uri = "about:script";

// A failed statement's answer: WebKit's message without its position
// prefix (and, for a message without one, as it is); when the statement
// has more than one line and the message named the line, " (line N)"
// follows, N counted in the statement as written (a function body's text
// starts one line into its script: body_offset 1).
std::u16string failure_message(const std::u16string& statement, int body_offset, const char* message);

// Name of the script message handler that receives console lines.
constexpr const char* console_handler_name = "qvConsole";

// Name of the isolated script world of the plugin's own measurements.
constexpr const char* plugin_world_name = "quenvar-plugin";

// The document-start script that forwards console calls.
const char* console_capture_script();

// Page zoom: WebKit zooms the page itself, so the engine's pixels (a click's
// position) are that many times the page's CSS pixels. After every zoom
// change and every new document the page is told the zoom in
// window.__qvPageZoom (not enumerable, replaced each time), which the page
// script's findElementOnPoint divides by. The zoom is written in thousandths,
// whatever the process's locale; a zoom that is not a positive finite number
// is written as 1.
std::string page_zoom_script(float zoom);

// The function body that answers "width,height" in CSS pixels; its
// arguments are viewWidth and viewHeight, the view's size in the browser's
// pixels, and zoom.
const char* page_size_script();

// Bands of a long page (page_band.h): the plugin scrolls the page to its
// band in its own script world, and the page hears of it only as a scroll.
// The world's document-start script (band_guard_script) holds the page at
// the band on each axis that has one: a scroll of the page's own (a key, a
// link to a fragment, a script) is taken back, as a page as tall as its
// browser could not scroll either. band_scroll_script sets the axes held
// and scrolls; two animation frames later, once the scrolled page has been
// drawn, it posts "<serial>,<x>,<y>" to the handler band_handler_name of
// that world, the page's scroll offsets in thousandths of a CSS pixel, and
// only then is the view moved to the band: the page never shows shifted
// by a scroll it has not drawn yet. An axis not held is left as the page
// has it unless it is moved (back to 0).
constexpr const char* band_handler_name = "qvBand";
const char* band_guard_script();
struct band_scroll {
  unsigned serial = 0;
  bool holdX = false, holdY = false;
  bool moveX = false, moveY = false;
  long xMilli = 0, yMilli = 0;  // where to, in thousandths of a CSS pixel
};
std::string band_scroll_script(const band_scroll& scroll);
// Reads a report; false (and 0s) when the text is not of that form.
bool parse_band_report(const std::string& text, unsigned& serial, long& xMilli, long& yMilli);

// The page's own navigations while a load the program asked for waits for
// its document (asked_load.h): the world's document-start script
// (navigation_guard_script) cancels every navigation of the page that can
// be cancelled, except to the address held, while window.__qvAskedLoad of
// that world holds an address; navigation_hold_script sets it (the address
// as WebKit writes it, or as given when it does not parse),
// navigation_release_script clears it. WebKit tells a page of its
// navigations only with the navigation interface on (the browser's
// settings turn it on); without it the guard does nothing.
const char* navigation_guard_script();
std::string navigation_hold_script(const std::string& address);
const char* navigation_release_script();

// text as a JavaScript string literal in double quotes.
std::string script_string(const std::string& text);

// Reads "width,height"; false (and 0, 0) when the text is not of that form.
bool parse_page_size(const std::string& text, int& width, int& height);

// UTF-8 <-> UTF-16; invalid input gives the empty text.
std::u16string to_utf16(const char* utf8);
std::string to_utf8(const std::u16string& utf16);

// Answers to the query keys (1001 to 1008). Each sets ok to whether the key
// is answered in that type.
bool query_bool(unsigned key, bool* ok);
int query_int(unsigned key, bool* ok);
float query_float(unsigned key, bool* ok);

}  // namespace webkit_plugin
