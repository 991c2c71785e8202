/*
 * Builds the JavaScript run in pages and reads back the text it answers. The hold and release
 * scripts steer the navigation guard, and the band scroll script steers the band guard, through
 * window properties alone, so each must run in the same script world as its guard. Zoom and scroll
 * offsets go into scripts as whole thousandths that the script divides, and come back from the
 * band report as whole thousandths. The two parsers zero their results first and fill them only on
 * success.
 */
#include "plugins/webkit/script_protocol.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace webkit_plugin {

// The match is exact: "return;" or a text with a blank before the word runs as a script.
statement classify(const std::u16string& text) {
  statement s;
  s.as_function_body = text.compare(0, 7, u"return ") == 0;
  return s;
}

// Calling with window gives the body the same "this" as a script's top level, even when the body
// is strict.
std::u16string function_call_text(const std::u16string& body) {
  return u"(function () {\n" + body + u"\n}).call(window)";
}

std::u16string failure_message(const std::u16string& statement, int body_offset, const char* message) {
  const std::string text = message != nullptr ? message : "";
  const std::string prefix = std::string(statement_source_uri) + ":";
  if (text.compare(0, prefix.size(), prefix) != 0) return to_utf16(text.c_str());
  // "<line>[:<column>]: " after the address.
  std::size_t pos = prefix.size();
  // Capped after each digit, so a long run of digits cannot overflow.
  long line = 0;
  bool digits = false;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, digits = true)
    line = std::min(line * 10 + (text[pos] - '0'), 1000000L);
  if (!digits) return to_utf16(text.c_str());
  // The colon belongs to a column only when a digit follows. In "3: boom" it is left for the check
  // of ": " below.
  if (pos < text.size() && text[pos] == ':' && pos + 1 < text.size() && text[pos + 1] >= '0' &&
      text[pos + 1] <= '9') {
    ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  }
  if (text.compare(pos, 2, ": ") != 0) return to_utf16(text.c_str());
  std::u16string out = to_utf16(text.c_str() + pos + 2);
  const long shown = line - body_offset;
  if (statement.find(u'\n') != std::u16string::npos && shown >= 1)
    out += u" (line " + to_utf16(std::to_string(shown).c_str()) + u")";
  return out;
}

// The listener stays for the life of the document and reads the held address at each navigation,
// so a hold or release works at once without adding or removing listeners.
const char* navigation_guard_script() {
  return R"JS((function () {
  if (!window.navigation) return;
  window.navigation.addEventListener("navigate", function (event) {
    var held = window.__qvAskedLoad;
    if (typeof held !== "string" || !event.cancelable || event.destination.url === held) return;
    event.preventDefault();
  });
})();)JS";
}

std::string navigation_hold_script(const std::string& address) {
  const std::string text = script_string(address);
  return "(function () {\n"
         "  var held = " +
         text +
         ";\n"
         "  try { held = new URL(held).href; } catch (e) {}\n"
         "  window.__qvAskedLoad = held;\n"
         "})();";
}

// With the property gone its type is no longer "string", and the guard lets navigations pass.
const char* navigation_release_script() {
  return "delete window.__qvAskedLoad;";
}

std::string script_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char digits[] = "0123456789abcdef";
          out += "\\u00";
          out += digits[(c >> 4) & 0xF];
          out += digits[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string page_zoom_script(float zoom) {
  long thousandths = 1000;
  if (std::isfinite(zoom) && zoom > 0.0f) thousandths = std::lround(static_cast<double>(zoom) * 1000.0);
  // A tiny positive zoom such as 0.0004 rounds to 0; the page divides by this value, so it is kept
  // at 1 or more.
  if (thousandths < 1) thousandths = 1;
  // The property is not writable but is configurable, which is what lets the next zoom's script
  // define it again. Zoom 1.25 is written as 1250 / 1000.
  return "Object.defineProperty(window, \"__qvPageZoom\", { value: " + std::to_string(thousandths) +
         " / 1000, configurable: true, enumerable: false, writable: false });";
}

// The first property defined also stops a second run from wrapping the wrappers. Errors bypass
// JSON, which would usually write them as "{}", and an object JSON cannot write, such as a cyclic
// one, falls back to String. The original is called outside the try, so its result and its
// exceptions reach the page unchanged.
const char* console_capture_script() {
  // The handler is taken once, at document start, so that a page replacing
  // window.webkit later cannot silence the capture.
  return R"JS((function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.qvConsole;
  if (!channel || window.__qvConsoleForwarded) return;
  Object.defineProperty(window, "__qvConsoleForwarded", { value: true, enumerable: false });
  Object.defineProperty(window, "__qvNativeConsole", { value: true, enumerable: false });
  var post = channel.postMessage.bind(channel);
  function text(value) {
    if (typeof value === "string") return value;
    if (value !== null && typeof value === "object" && !(value instanceof Error)) {
      try {
        var json = JSON.stringify(value);
        if (typeof json === "string") return json;
      } catch (e) {}
    }
    try { return String(value); } catch (e) { return Object.prototype.toString.call(value); }
  }
  ["log", "info", "warn", "error", "debug"].forEach(function (level) {
    var original = console[level];
    console[level] = function () {
      try {
        var parts = [];
        for (var i = 0; i < arguments.length; ++i) parts.push(text(arguments[i]));
        post(parts.join(" "));
      } catch (e) {}
      if (typeof original === "function") return original.apply(console, arguments);
    };
  });
})();)JS";
}

// At zoom 2 a view 1000 wide should have innerWidth 500. innerWidth is whole CSS pixels, each
// worth zoom view pixels, hence a slack of zoom + 1. After fifty steps of 20 ms the size is
// answered even if the layout never matched.
const char* page_size_script() {
  return R"JS(var root = document.documentElement, body = document.body;
function size() {
  var width = Math.max(root ? root.scrollWidth : 0, body ? body.scrollWidth : 0);
  var height = Math.max(root ? root.scrollHeight : 0, body ? body.scrollHeight : 0);
  return width + "," + height;
}
function laidOut() {
  var slack = zoom + 1;
  return Math.abs(window.innerWidth * zoom - viewWidth) <= slack &&
         Math.abs(window.innerHeight * zoom - viewHeight) <= slack;
}
if (laidOut()) return size();
return new Promise(function (resolve) {
  var waited = 0;
  (function check() {
    if (laidOut() || waited >= 1000) { resolve(size()); return; }
    waited += 20;
    setTimeout(check, 20);
  })();
});)JS";
}

// Listening in the capture phase also brings in scrolls of inner elements, so other targets are
// ignored. A null axis takes the present offset and so is left alone. "instant" overrides smooth
// scrolling set by the page's style.
const char* band_guard_script() {
  return R"JS((function () {
  window.addEventListener("scroll", function (event) {
    var band = window.__qvBand;
    if (!band || event.target !== document) return;
    var left = band.x === null ? window.scrollX : band.x, top = band.y === null ? window.scrollY : band.y;
    if (left !== window.scrollX || top !== window.scrollY)
      window.scrollTo({ left: left, top: top, behavior: "instant" });
  }, true);
})();)JS";
}

std::string band_scroll_script(const band_scroll& scroll) {
  // Whole thousandths, written without the process's locale.
  const auto css = [](long milli) { return "(" + std::to_string(milli) + " / 1000)"; };
  const std::string x = css(scroll.xMilli), y = css(scroll.yMilli);
  // The band is set before the scroll, because the guard hears that scroll too and would otherwise
  // take the page back to the old band.
  return "(function () {\n"
         "  window.__qvBand = { x: " +
         (scroll.holdX ? x : "null") + ", y: " + (scroll.holdY ? y : "null") +
         " };\n"
         "  var left = " +
         (scroll.moveX ? x : "window.scrollX") + ", top = " + (scroll.moveY ? y : "window.scrollY") +
         ";\n"
         "  if (left !== window.scrollX || top !== window.scrollY)\n"
         "    window.scrollTo({ left: left, top: top, behavior: \"instant\" });\n"
         "  var report = window.webkit.messageHandlers." +
         band_handler_name +
         ";\n"
         "  requestAnimationFrame(function () { requestAnimationFrame(function () {\n"
         "    report.postMessage(\"" +
         std::to_string(scroll.serial) +
         ",\" + Math.round(window.scrollX * 1000) + \",\" + Math.round(window.scrollY * 1000));\n"
         "  }); });\n"
         "})();";
}

// "12,0,1500" gives serial 12, x 0 and y 1500.
bool parse_band_report(const std::string& text, unsigned& serial, long& xMilli, long& yMilli) {
  serial = 0;
  xMilli = yMilli = 0;
  long values[3] = {0, 0, 0};
  const char* at = text.c_str();
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    // strtol would skip a leading space and accept the field.
    if (*at == '\0' || *at == ' ') return false;
    values[i] = std::strtol(at, &end, 10);
    // The first two numbers must end at a comma and the third at the end of the text, so "1,2" and
    // "1,2,3,4" both fail.
    if (end == at || *end != (i < 2 ? ',' : '\0')) return false;
    at = end + (i < 2 ? 1 : 0);
  }
  // Only the serial must not be negative, as it becomes unsigned; offsets may be.
  if (values[0] < 0) return false;
  serial = static_cast<unsigned>(values[0]);
  xMilli = values[1];
  yMilli = values[2];
  return true;
}

// "800,600" gives 800 and 600, while "800,", ",600" and "8,6,4" fail. The upper limit keeps both
// values within int.
bool parse_page_size(const std::string& text, int& width, int& height) {
  width = height = 0;
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 >= text.size()) return false;
  char* end = nullptr;
  const std::string first = text.substr(0, comma), second = text.substr(comma + 1);
  const long w = std::strtol(first.c_str(), &end, 10);
  if (*end != '\0') return false;
  const long h = std::strtol(second.c_str(), &end, 10);
  if (*end != '\0' || w < 0 || h < 0 || w > 1000000 || h > 1000000) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// Null gives the empty text as well. GLib allocates the converted units, so they are copied and
// then freed with g_free.
std::u16string to_utf16(const char* utf8) {
  if (utf8 == nullptr) return std::u16string();
  glong written = 0;
  gunichar2* units = g_utf8_to_utf16(utf8, -1, nullptr, &written, nullptr);
  if (units == nullptr) return std::u16string();
  std::u16string out(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(written));
  g_free(units);
  return out;
}

// One unpaired surrogate fails the whole conversion, so the answer is empty rather than cut short.
std::string to_utf8(const std::u16string& utf16) {
  glong written = 0;
  gchar* bytes = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(utf16.data()),
                                 static_cast<glong>(utf16.size()), nullptr, &written, nullptr);
  if (bytes == nullptr) return std::string();
  std::string out(bytes, static_cast<std::size_t>(written));
  g_free(bytes);
  return out;
}

// 1001 not an old desktop engine's version; 1002 no conditional comments;
// 1003 false: navigation is reported when the new document is committed,
// so the page script may be injected at once; 1004 false; 1006 true: page
// sizes are measured (QueryPageSize); 1007 true: the host's input hook
// reports mouse buttons, the plugin does not; 1008 60 missed pings: the
// plugin never blocks the host's main thread on a page.
bool query_bool(unsigned key, bool* ok) {
  *ok = true;
  switch (key) {
    case 1002:
    case 1003:
    case 1004:
      return false;
    case 1006:
    case 1007:
      return true;
    // 1001, 1005 and 1008 end here too: 1001 is answered by query_float and 1008 by query_int.
    default:
      *ok = false;
      return false;
  }
}

int query_int(unsigned key, bool* ok) {
  *ok = key == 1008;
  return *ok ? 60 : 0;
}

// 1002 is answered both here and in query_bool, so a host asking in either type gets a zero value
// with ok set.
float query_float(unsigned key, bool* ok) {
  *ok = key == 1001 || key == 1002;
  return 0.0f;
}

}  // namespace webkit_plugin
