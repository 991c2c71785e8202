/*
 * Builds the JavaScript statements the engine runs in a page and parses the text they give back.
 * The builders join fixed code with their arguments: outside text passes through js_string_body,
 * numbers through append_int. Statements containing "return" produce an answer, and the readers in
 * the second half turn answers into console messages, page sizes or a box model. Malformed input
 * raises no error there: a reader drops the entry, returns false or falls back to default numbers.
 * No function keeps state between calls.
 */
#include "engine/page_script.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "tools/utf_conversion.h"

namespace qvengine {
namespace page_script {

namespace {

// Widens char by char without decoding, so text must be plain ASCII.
void append_ascii(tools::module_wstring& out, const char* text) {
  for (; *text != '\0'; ++text) out.push_back(static_cast<char16_t>(*text));
}

// The long long parameter holds every int and unsigned value, so a large style block index does
// not turn negative.
void append_int(tools::module_wstring& out, long long value) {
  append_ascii(out, std::to_string(value).c_str());
}

}  // namespace

tools::module_wstring js_string_body(const tools::module_wstring& text) {
  static const char hex[] = "0123456789abcdef";
  tools::module_wstring out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'\\':
        out += u"\\\\";
        break;
      case u'"':
        out += u"\\\"";
        break;
      case u'\'':
        out += u"\\'";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'\t':
        out += u"\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f || c == 0x2028 || c == 0x2029) {
          out += u"\\u";
          for (int shift = 12; shift >= 0; shift -= 4)
            out.push_back(static_cast<char16_t>(hex[(c >> shift) & 0xf]));
        } else {
          out.push_back(c);
        }
    }
  }
  return out;
}

const char16_t kConsolePoll[] = u"return _QV.console.getConsoleLogStr();";
const char16_t kSelectionPoll[] = u"return _QV.inspector.getLastSelectedElement();";
const char16_t kHideOutline[] = u"_QV.inspector.hideOutline();";
const char16_t kHideInspectorMark[] = u"_QV.inspector.hideOutline('inspect', true);";
const char16_t kInspectorStart[] = u"_QV.inspector.start();";
const char16_t kInspectorStop[] = u"_QV.inspector.stop();";
const char16_t kDocumentSize[] = u"return _QV.env.documentSizeStr();";
const char16_t kFocusTakesKeys[] = u"return _QV.env.focusTakesKeys();";
const char16_t kFocusReport[] = u"\u0001_QV.focus:";
// Gives "width,height", the form page_size_reports reads.
const char16_t kFallbackSize[] =
    u"var html = document.getElementsByTagName(\"html\")[0], width, height; "
    u"width = Math.max(document.body.scrollWidth * 1, html.scrollWidth * 1); "
    u"height = Math.max(document.body.scrollHeight * 1, html.scrollHeight * 1); "
    u"return [width, height].join(\",\");";

tools::module_wstring draw_outline(const tools::module_wstring& route) {
  tools::module_wstring s = u"_QV.inspector.drawOutline(\"";
  s += js_string_body(route);
  s += u"\")";
  return s;
}

tools::module_wstring find_element_on_point(int x, int y) {
  tools::module_wstring s = u"return _QV.env.findElementOnPoint(";
  append_int(s, x);
  s += u", ";
  append_int(s, y);
  s += u");";
  return s;
}

tools::module_wstring box_model_of(const tools::module_wstring& route) {
  tools::module_wstring s = u"return _QV.css.getBoxModelStr(\"";
  s += js_string_body(route);
  s += u"\");";
  return s;
}

tools::module_wstring change_style_block(unsigned index, const tools::module_wstring& css) {
  tools::module_wstring s = u"_QV.css.changeStyleBlock(";
  append_int(s, index);
  // The CSS text gets a leading space here and in change_style_sheet, but not in change_inline.
  s += u", \" ";
  s += js_string_body(css);
  s += u"\");";
  return s;
}

tools::module_wstring change_style_sheet(const tools::module_wstring& sheet_uri,
                                         const tools::module_wstring& css) {
  tools::module_wstring s = u"_QV.css.changeStyleSheet(\"";
  s += js_string_body(sheet_uri);
  s += u"\", \" ";
  s += js_string_body(css);
  s += u"\");";
  return s;
}

tools::module_wstring change_inline(const tools::module_wstring& route, const tools::module_wstring& css) {
  tools::module_wstring s = u"_QV.css.changeInline(\"";
  s += js_string_body(route);
  s += u"\", \"";
  s += js_string_body(css);
  s += u"\");";
  return s;
}

bool read_focus_report(const tools::module_wstring& line, bool& takesKeys) {
  const std::size_t prefix = std::char_traits<char16_t>::length(kFocusReport);
  // Exactly one character may follow the prefix. On every false return takesKeys keeps its old
  // value.
  if (line.size() != prefix + 1 || line.compare(0, prefix, kFocusReport) != 0) return false;
  if (line[prefix] != u'0' && line[prefix] != u'1') return false;
  takesKeys = line[prefix] == u'1';
  return true;
}

std::vector<tools::module_wstring> console_lines(const tools::module_wstring& answer) {
  std::vector<tools::module_wstring> lines;
  if (answer.empty()) return lines;
  std::vector<tools::module_wstring> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = answer.find(u":||:", start);
    if (at == tools::module_wstring::npos) {
      // The rest after the last separator counts only when it is not empty, so an answer ending in
      // ":||:" adds no empty piece.
      if (start < answer.size()) pieces.push_back(answer.substr(start));
      break;
    }
    pieces.push_back(answer.substr(start, at - start));
    start = at + 4;
  }
  for (const auto& piece : pieces) {
    const std::size_t first = piece.find(u"::");
    if (first == tools::module_wstring::npos) continue;
    const std::size_t second = piece.find(u"::", first + 2);
    // Only the first two "::" split the entry, so the message may contain more of them:
    // "1::log::a::b" gives "a::b".
    if (second == tools::module_wstring::npos || second + 2 >= piece.size()) continue;
    lines.push_back(piece.substr(second + 2));
  }
  return lines;
}

std::vector<std::pair<int, int>> page_size_reports(const tools::module_wstring& answer, bool mobile) {
  std::vector<std::pair<int, int>> reports;
  std::istringstream in(tools::windows::narrow(answer));
  int width = 0, height = 0;
  char separator = 0;
  in >> width;
  if (in) in >> separator;
  if (in) in >> height;
  // A failed read does not end the function; the adjusted size still follows. An empty answer
  // gives (0, 0) and then (0, 5). For a number too large for int the stream stores the largest int
  // and fails, so "100,99999999999" gives (0, 0) and then (100, 8000).
  if (!in) reports.emplace_back(0, 0);
  // Widened: a page may answer the largest numbers there are.
  long long tall = height;
  if (mobile) tall += 50;
  tall += 5;
  width = std::min(std::max(width, 0), 4000);
  // "800,600" gives (800, 605), or (800, 655) on a mobile engine. The clamp comes after the
  // additions, so 8000 is the final limit.
  reports.emplace_back(width, static_cast<int>(std::min(std::max(tall, 0LL), 8000LL)));
  return reports;
}

bool read_box_model(const tools::module_wstring& answer, box_model& out) {
  // Reset first, so that values from an earlier call do not survive an empty answer.
  out = box_model{};
  if (answer.empty()) return false;
  std::istringstream in(tools::windows::narrow(answer));
  auto skip_label = [&in] {
    in >> std::ws;
    // The label's wording is not checked: everything through the next colon is dropped, up to 1000
    // characters.
    in.ignore(1000, ':');
  };
  // A number that does not parse leaves its field at the default. The stream then stays failed, so
  // all later reads do nothing and their fields keep the defaults too.
  auto read_int = [&in](std::int32_t& value) {
    int v = 0;
    if (in >> v) value = v;
  };
  auto read_group = [&](box_edges& edges) {
    skip_label();
    read_int(edges.top);
    read_int(edges.right);
    read_int(edges.bottom);
    read_int(edges.left);
  };
  skip_label();
  read_int(out.content_width);
  read_int(out.content_height);
  skip_label();
  read_int(out.offset_left);
  read_int(out.offset_top);
  read_group(out.margin);
  read_group(out.padding);
  read_group(out.border);
  // Widened and clamped: a page may answer the largest numbers there are.
  const auto inner = [](long long outer, long long a, long long b, long long c, long long d) {
    const long long value = outer - a - b - c - d;
    return static_cast<std::int32_t>(std::min<long long>(std::max<long long>(value, INT32_MIN), INT32_MAX));
  };
  out.content_width =
      inner(out.content_width, out.border.left, out.border.right, out.padding.left, out.padding.right);
  out.content_height =
      inner(out.content_height, out.border.top, out.border.bottom, out.padding.top, out.padding.bottom);
  return true;
}

}  // namespace page_script
}  // namespace qvengine
