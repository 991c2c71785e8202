/*
 * Plays a fixed page that answers script statements without running any script. answer sorts a
 * statement by how its text begins: calls on _QV go through parse_qv_call to answer_call, a few
 * other forms are answered directly, and whatever remains counts as an injection of the page
 * script. Calls on _QV work only after an injection has answered OK, and navigate takes that back.
 * Geometry comes from one constant table in zoom 1 pixels, so code that deals in zoomed pixels
 * converts with zoom_.
 */
#include "plugins/testengine/page_model.h"

#include <cmath>

namespace testengine {

namespace {

const std::u16string qv_prefix = u"_QV.";
const std::u16string return_prefix = u"return ";
const std::u16string throw_prefix = u"throw ";
const std::u16string fallback_size_prefix =
    u"var html = document.getElementsByTagName(\"html\")[0], width, height;";

// Semicolons are removed at the end only. parse_qv_call depends on this, because it wants the
// closing parenthesis as the last character.
std::u16string trim(const std::u16string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end &&
         (text[begin] == u' ' || text[begin] == u'\t' || text[begin] == u'\n' || text[begin] == u'\r')) {
    ++begin;
  }
  while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t' || text[end - 1] == u'\n' ||
                         text[end - 1] == u'\r' || text[end - 1] == u';')) {
    --end;
  }
  return text.substr(begin, end - begin);
}

bool starts_with(const std::u16string& text, const std::u16string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Parses the argument list between the parentheses: quoted strings and bare
// values separated by commas.
bool parse_arguments(const std::u16string& text, std::size_t pos, std::size_t end,
                     std::vector<std::u16string>& out) {
  // Each round reads one argument and steps over the comma behind it. A blank list gives no
  // arguments, "a,,b" gives an empty one in the middle, and a comma at the very end adds nothing.
  while (pos < end) {
    while (pos < end && text[pos] == u' ') ++pos;
    if (pos >= end) break;
    std::u16string value;
    if (text[pos] == u'"' || text[pos] == u'\'') {
      const char16_t quote = text[pos++];
      bool closed = false;
      while (pos < end) {
        char16_t c = text[pos++];
        if (c == u'\\' && pos < end) {
          char16_t e = text[pos++];
          // Only \n and \t are translated. Any other escaped character stands for itself, so an
          // escaped quote does not close the string.
          value += e == u'n' ? u'\n' : e == u't' ? u'\t' : e;
        } else if (c == quote) {
          closed = true;
          break;
        } else {
          value += c;
        }
      }
      if (!closed) return false;
    } else {
      while (pos < end && text[pos] != u',') value += text[pos++];
      while (!value.empty() && value.back() == u' ') value.pop_back();
    }
    out.push_back(value);
    while (pos < end && text[pos] == u' ') ++pos;
    // After an argument only a comma or the end may follow, so "a" b with a quoted a is refused.
    // Arguments read before a refusal stay in out.
    if (pos < end) {
      if (text[pos] != u',') return false;
      ++pos;
    }
  }
  return true;
}

std::u16string number(long value) {
  return widen(std::to_string(value));
}

// A decimal integer, or false when the text is not one.
bool to_int(const std::u16string& text, int& value) {
  if (text.empty() || text.size() > 10) return false;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == u'-') {
    negative = true;
    i = 1;
  }
  if (i == text.size()) return false;
  long result = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    result = result * 10 + (text[i] - u'0');
  }
  value = static_cast<int>(negative ? -result : result);
  return true;
}

// The message of a thrown value written as value: "<Kind>: <text>" for a
// constructed error whose kind's name ends in "Error" and whose argument is
// one quoted string, the string itself for a quoted string, and the value
// as written for anything else.
std::u16string thrown_message(const std::u16string& value) {
  // For example, new TypeError("bad") gives "TypeError: bad", and new Error() gives "Error".
  std::u16string call = value;
  if (starts_with(call, u"new ")) call = trim(call.substr(4));
  const std::size_t open = call.find(u'(');
  // open >= 5 leaves room for "Error" right before the parenthesis: in TypeError( the parenthesis
  // is at 9, and the comparison starts at 4.
  if (open != std::u16string::npos && open >= 5 && call.back() == u')' &&
      call.compare(open - 5, 5, u"Error") == 0) {
    std::vector<std::u16string> arguments;
    const std::u16string kind = call.substr(0, open);
    // The kind must be a plain name. A blank, dot or quote in it means that the parenthesis
    // belongs to some other expression, which is then returned as written.
    if (kind.find_first_of(u" .\"'") == std::u16string::npos &&
        parse_arguments(call, open + 1, call.size() - 1, arguments) && arguments.size() <= 1)
      return arguments.empty() || arguments[0].empty() ? kind : kind + u": " + arguments[0];
  }
  std::vector<std::u16string> quoted;
  if (!value.empty() && (value[0] == u'"' || value[0] == u'\'') &&
      parse_arguments(value, 0, value.size(), quoted) && quoted.size() == 1)
    return quoted[0];
  return value;
}

// Looks at the beginning only, not at whether the call can be parsed, so that answer gives a
// malformed call an empty answer instead of counting it as an injection.
bool is_qv_statement(const std::u16string& statement) {
  std::u16string text = trim(statement);
  if (starts_with(text, return_prefix)) text = trim(text.substr(return_prefix.size()));
  return starts_with(text, qv_prefix);
}

bool is_ok(const std::u16string& answer) {
  return answer.size() == 2 && (answer[0] == u'O' || answer[0] == u'o') &&
         (answer[1] == u'K' || answer[1] == u'k');
}

std::u16string four(const int values[4]) {
  return number(values[0]) + u" " + number(values[1]) + u" " + number(values[2]) + u" " + number(values[3]);
}

}  // namespace

std::u16string widen(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// Parents stand before their children, and element_at relies on that order. The table is static,
// so pointers into it stay valid after the call.
const std::vector<page_element>& page_elements() {
  static const std::vector<page_element> elements = {
      {u"/html:0", 0, 0, 1024, 2048, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {u"/html:0/body:1", 0, 0, 1024, 2048, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {u"/html:0/body:1/div:0", 0, 0, 1024, 100, {0, 0, 0, 0}, {10, 20, 10, 20}, {0, 0, 1, 0}},
      {u"/html:0/body:1/div:1", 0, 100, 1024, 1900, {0, 0, 0, 0}, {20, 20, 20, 20}, {0, 0, 0, 0}},
      {u"/html:0/body:1/div:1/p:0", 20, 120, 600, 40, {8, 0, 8, 0}, {4, 6, 4, 6}, {1, 1, 1, 1}},
      {u"/html:0/body:1/div:1/p:1", 20, 176, 600, 40, {8, 0, 8, 0}, {4, 6, 4, 6}, {1, 1, 1, 1}},
      {u"/html:0/body:1/div:2", 0, 2000, 1024, 48, {0, 0, 0, 0}, {12, 20, 12, 20}, {1, 0, 0, 0}},
  };
  return elements;
}

// For example, "return _QV.env.findElementOnPoint(5, 7);" gives the name "env.findElementOnPoint"
// and the arguments "5" and "7". On false, call may already be partly filled.
bool parse_qv_call(const std::u16string& statement, script_call& call) {
  std::u16string text = trim(statement);
  if (starts_with(text, return_prefix)) text = trim(text.substr(return_prefix.size()));
  if (!starts_with(text, qv_prefix)) return false;
  const std::size_t open = text.find(u'(');
  if (open == std::u16string::npos || text.back() != u')') return false;
  call.name = text.substr(qv_prefix.size(), open - qv_prefix.size());
  call.arguments.clear();
  return parse_arguments(text, open + 1, text.size() - 1, call.arguments);
}

page_model::page_model(int width, int height) : width_(width), height_(height) {}

// Forgets what belonged to the old page, its count of injections included, so the new page needs
// the script again. The zoom, the page size and console_counter_ are kept, which lets log numbers
// run on from page to page.
void page_model::navigate(const std::u16string& url) {
  url_ = url;
  injected_ = false;
  injections_ = 0;
  marking_ = false;
  outlined_.clear();
  selection_.clear();
  console_.clear();
  style_changes_.clear();
}

int page_model::width() const {
  // Rounds to the nearest pixel: a width of 1024 at zoom 1.1 is 1126.4 and gives 1126.
  return static_cast<int>(std::lround(width_ * zoom_));
}
int page_model::height() const {
  return static_cast<int>(std::lround(height_ * zoom_));
}

// The last match wins, which is the innermost element because children follow their parents: (30,
// 130) lies in html, body, div:1 and p:0, and gives p:0. Right and bottom edges are outside, so
// neighbours never share a point.
const page_element* page_model::element_at(int x, int y) const {
  const page_element* found = nullptr;
  for (const page_element& e : page_elements()) {
    if (x >= e.x && y >= e.y && x < e.x + e.width && y < e.y + e.height) found = &e;
  }
  return found;
}

const page_element* page_model::element_by_route(const std::u16string& route) const {
  for (const page_element& e : page_elements()) {
    if (route == e.route) return &e;
  }
  return nullptr;
}

page_model::answer_text page_model::answer(const std::u16string& statement) {
  // Must come before the test for return_prefix below, which would otherwise answer "return
  // _QV..." with nothing.
  if (is_qv_statement(statement)) {
    // Before the injection _QV is undefined, and a malformed call throws:
    // both answer empty.
    script_call call;
    if (!injected_ || !parse_qv_call(statement, call)) return {};
    return {answer_call(call)};
  }
  const std::u16string text = trim(statement);
  // Needs no injection, so the page size can be had before _QV is usable.
  if (starts_with(text, fallback_size_prefix)) return {number(width()) + u"," + number(height())};
  script_call log;
  // The prefix is put in front only so that parse_qv_call can read the argument. With the counter
  // at 4, console.log("hi") stores "log::5::hi".
  if (starts_with(text, u"console.log(") && parse_qv_call(u"_QV." + text, log)) {
    console_.push_back(u"log::" + number(++console_counter_) + u"::" +
                       (log.arguments.empty() ? u"" : log.arguments[0]));
    return {};
  }
  if (starts_with(text, throw_prefix)) return {thrown_message(trim(text.substr(throw_prefix.size()))), true};
  // Other return statements answer empty and are not counted as injections.
  if (starts_with(text, return_prefix)) return {};
  ++injections_;
  // With inject_fail_ at 2, the first two injections of a page answer empty and the third gives
  // inject_answer_. Once injected_ is set, it holds until the next navigate.
  if (injections_ <= inject_fail_) return {};
  if (is_ok(inject_answer_)) injected_ = true;
  return {inject_answer_};
}

// Calls made for their effect, and names not known here, end in the empty answer at the bottom.
std::u16string page_model::answer_call(const script_call& call) {
  const auto& args = call.arguments;
  const std::u16string first = args.empty() ? std::u16string() : args[0];
  if (call.name == u"console.getConsoleLogStr") {
    std::u16string joined;
    for (std::size_t i = 0; i < console_.size(); ++i) {
      if (i) joined += u":||:";
      joined += console_[i];
    }
    // Entries are handed out once: the next call returns only what was logged since.
    console_.clear();
    return joined;
  }
  if (call.name == u"inspector.getLastSelectedElement") {
    // Each selection is answered once.
    std::u16string answer = marking_ ? selection_ : std::u16string();
    // While marking is off the selection is kept, so one made before inspector.start can still be
    // fetched after it.
    if (marking_) selection_.clear();
    return answer;
  }
  if (call.name == u"inspector.start") {
    marking_ = true;
  } else if (call.name == u"inspector.stop") {
    marking_ = false;
  } else if (call.name == u"inspector.drawOutline") {
    outlined_ = first;
  } else if (call.name == u"inspector.hideOutline") {
    outlined_.clear();
  } else if (call.name == u"env.findElementOnPoint") {
    int x = 0, y = 0;
    if (args.size() != 2 || !to_int(args[0], x) || !to_int(args[1], y)) return std::u16string();
    // The point comes in zoomed pixels and the table is in zoom 1 pixels: at zoom 2, (60, 260)
    // becomes (30, 130).
    const page_element* e = element_at(static_cast<int>(x / zoom_), static_cast<int>(y / zoom_));
    return e ? std::u16string(e->route) : std::u16string();
  } else if (call.name == u"env.documentSizeStr") {
    return number(width()) + u"," + number(height());
  } else if (call.name == u"css.getBoxModelStr") {
    const page_element* e = element_by_route(first);
    if (!e) return std::u16string();
    // These numbers are taken from the table as they are and do not follow the zoom, unlike the
    // document size above.
    return u"size: " + number(e->width) + u" " + number(e->height) + u" offset: " + number(e->x) + u" " +
           number(e->y) + u" margin: " + four(e->margin) + u" padding: " + four(e->padding) + u" border: " +
           four(e->border);
  } else if (call.name == u"css.changeStyleBlock" || call.name == u"css.changeStyleSheet" ||
             call.name == u"css.changeInline") {
    // Cuts off "css.", so css.changeInline with the arguments a and b is recorded as
    // "changeInline|a|b".
    std::u16string change = call.name.substr(4);
    for (const auto& a : args) change += u"|" + a;
    style_changes_.push_back(change);
  } else if (call.name == u"test.select") {
    selection_ = first;
  } else if (call.name == u"test.close") {
    close_requested_ = true;
  }
  return std::u16string();
}

}  // namespace testengine
