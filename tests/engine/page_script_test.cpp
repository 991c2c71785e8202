// The page-script statements the engine builds, the reading of their
// answers, and CSS packages: exact texts, hostile inputs, the answer
// formats' examples.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/css_package.h"
#include "engine/page_script.h"
#include "tests/support/text.h"

namespace {

namespace ps = qvengine::page_script;

using qv_test::narrow;
using qv_test::wide;

// The double-quoted JavaScript string literals of a statement, read as a
// JavaScript lexer would: returns the text outside strings (each string
// replaced by "S"); false when a string does not end.
bool outside_strings(const tools::module_wstring& statement, std::u16string& outside) {
  // Cleared first because the caller's string may hold old text. After a return of false it holds
  // just the part before the broken string.
  outside.clear();
  for (std::size_t i = 0; i < statement.size(); ++i) {
    const char16_t c = statement[i];
    // Either kind of quote opens a string, and only the same kind closes it, so an apostrophe
    // inside double quotes is plain content.
    if (c != u'"' && c != u'\'') {
      outside.push_back(c);
      continue;
    }
    const char16_t quote = c;
    // The loop has no end condition of its own; running off the statement is caught by the first
    // check inside it and means that the string was never closed.
    for (++i;; ++i) {
      if (i >= statement.size()) return false;
      const char16_t s = statement[i];
      // The character after a backslash is skipped whatever it is. In "a\"b" the middle quote is
      // therefore passed over and the whole literal becomes one S. A backslash as the very last
      // character pushes the index past the end, which the check above then reports.
      if (s == u'\\') {
        ++i;
        continue;
      }
      // A line terminator ends a string literal with an error.
      if (s == u'\n' || s == u'\r' || s == 0x2028 || s == 0x2029) return false;
      if (s == quote) break;
    }
    // The index still stands on the closing quote here; the outer loop steps over it, so the quote
    // is not taken for the start of another string.
    outside.push_back(u'S');
  }
  return true;
}

TEST(PageScriptStatementsTest, FixedStatementsAreExact) {
  // The texts are compared character by character, including details that are easy to lose:
  // drawOutline has no semicolon, and a space is put before the text of a style block or sheet but
  // not before inline style.
  const std::vector<std::pair<tools::module_wstring, std::string>> rows = {
      {ps::kConsolePoll, "return _QV.console.getConsoleLogStr();"},
      {ps::kSelectionPoll, "return _QV.inspector.getLastSelectedElement();"},
      {ps::kHideOutline, "_QV.inspector.hideOutline();"},
      {ps::kHideInspectorMark, "_QV.inspector.hideOutline('inspect', true);"},
      {ps::kInspectorStart, "_QV.inspector.start();"},
      {ps::kInspectorStop, "_QV.inspector.stop();"},
      {ps::kDocumentSize, "return _QV.env.documentSizeStr();"},
      {ps::kFocusTakesKeys, "return _QV.env.focusTakesKeys();"},
      {ps::kFallbackSize,
       "var html = document.getElementsByTagName(\"html\")[0], width, height; width = "
       "Math.max(document.body.scrollWidth * 1, html.scrollWidth * 1); height = "
       "Math.max(document.body.scrollHeight * 1, html.scrollHeight * 1); return [width, "
       "height].join(\",\");"},
      {ps::draw_outline(u"/html:0/body:1"), "_QV.inspector.drawOutline(\"/html:0/body:1\")"},
      {ps::find_element_on_point(-5, 12), "return _QV.env.findElementOnPoint(-5, 12);"},
      {ps::box_model_of(u"/html:0"), "return _QV.css.getBoxModelStr(\"/html:0\");"},
      {ps::change_style_block(0, u"p { color: red }"), "_QV.css.changeStyleBlock(0, \" p { color: red }\");"},
      {ps::change_style_sheet(u"http://a.test/s.css", u"a{}"),
       "_QV.css.changeStyleSheet(\"http://a.test/s.css\", \" a{}\");"},
      {ps::change_inline(u"/html:0/body:1", u"color: red"),
       "_QV.css.changeInline(\"/html:0/body:1\", \"color: red\");"},
  };
  for (const auto& row : rows) EXPECT_EQ(narrow(row.first), row.second);
}

TEST(PageScriptStatementsTest, EscapingKeepsPlainTextsAndEscapesTheRest) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"plain text: 1 + 2 = 3 (ok)", "plain text: 1 + 2 = 3 (ok)"},
      {"a\"b", "a\\\"b"},
      {"a'b", "a\\'b"},
      {"a\\b", "a\\\\b"},
      {"content: \"\\201C\"", "content: \\\"\\\\201C\\\""},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("x\x01y", 3), "x\\u0001y"},
      {"a\u2028b\u2029c", "a\\u2028b\\u2029c"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(narrow(ps::js_string_body(wide(row.first))), row.second) << row.first;
}

TEST(PageScriptStatementsTest, HostileTextsNeverLeaveTheirStrings) {
  // Several texts bring a backslash of their own before the quote. If only the quote were escaped,
  // \" would become \\", where the two backslashes form one character and the quote closes the
  // string. The text that is a single backslash would in the same way swallow the closing quote of
  // the statement.
  const std::vector<std::string> hostile = {
      "\\\"); alert(1); (\"",    "\"); alert(1); (\"",
      "'); alert(1); ('",        "\\",
      "a\u2028); alert(1); //",  "</script><script>alert(1)</script>",
      "x\\\\\"); alert(1); (\"",
  };
  for (const std::string& text : hostile) {
    const tools::module_wstring t = wide(text);
    // Every text goes through each of these builders, in all of their text arguments, paired with
    // the skeleton that must be left once the literals are replaced by S.
    const std::vector<std::pair<tools::module_wstring, std::u16string>> statements = {
        {ps::change_style_sheet(t, t), u"_QV.css.changeStyleSheet(S, S);"},
        {ps::change_style_block(3, t), u"_QV.css.changeStyleBlock(3, S);"},
        {ps::change_inline(t, t), u"_QV.css.changeInline(S, S);"},
        {ps::draw_outline(t), u"_QV.inspector.drawOutline(S)"},
        {ps::box_model_of(t), u"return _QV.css.getBoxModelStr(S);"},
    };
    for (const auto& s : statements) {
      std::u16string outside;
      // Fatal on failure, because an unfinished string leaves only part of the skeleton to
      // compare.
      ASSERT_TRUE(outside_strings(s.first, outside)) << narrow(s.first);
      // Outside the string literals only the call itself remains.
      EXPECT_EQ(outside, s.second) << narrow(s.first);
    }
  }
}

TEST(PageScriptAnswersTest, ConsoleEntries) {
  // Entries are separated by :||: and lose their first two fields, which end in a double colon.
  // Cutting stops after the second one, so log::1::a::b gives a::b. An entry with fewer than two
  // separators, or with nothing after them, gives no line and does not disturb its neighbours; a
  // separator at the end adds no empty line.
  const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
      {"a::b::first:||:c::d::second:||:e::f::third", {"first", "second", "third"}},
      {"x::y::", {}},
      {"x::y", {}},
      {"", {}},
      {"log::1::a::b:||:", {"a::b"}},
      {"broken:||:log::2::kept", {"kept"}},
  };
  for (const auto& row : rows) {
    std::vector<std::string> lines;
    for (const auto& line : ps::console_lines(wide(row.first))) lines.push_back(narrow(line));
    EXPECT_EQ(lines, row.second) << row.first;
  }
}

// The page script's focus reports are console lines of a form of their own;
// anything else is the page's console output.
TEST(PageScriptAnswersTest, FocusReports) {
  // The whole line has to match: character 1 in front, then the name, then a single 0 or 1. A
  // further digit, a missing one, or console fields before the marker make it ordinary output.
  const struct {
    const char16_t* line;
    bool report;
    bool takesKeys;
  } rows[] = {
      {u"\u0001_QV.focus:1", true, true},
      {u"\u0001_QV.focus:0", true, false},
      {u"_QV.focus:1", false, false},
      {u"\u0001_QV.focus:2", false, false},
      {u"\u0001_QV.focus:", false, false},
      {u"\u0001_QV.focus:10", false, false},
      {u"focus::1::\u0001_QV.focus:1", false, false},
      {u"", false, false},
  };
  for (const auto& row : rows) {
    const tools::module_wstring line = row.line;
    // Reset for each row, so that the value of an earlier report cannot carry over into a line
    // that is no report and must leave it false.
    bool takesKeys = false;
    EXPECT_EQ(ps::read_focus_report(line, takesKeys), row.report) << narrow(line);
    EXPECT_EQ(takesKeys, row.takesKeys) << narrow(line);
  }
}

TEST(PageScriptAnswersTest, PageSizes) {
  using reports = std::vector<std::pair<int, int>>;
  // The height gets an allowance on top of what the page answered: 768 + 5 = 773 with the flag
  // false, and 768 + 55 = 823 in the next row with the flag true.
  EXPECT_EQ(ps::page_size_reports(u"1024,768", false), (reports{{1024, 773}}));
  EXPECT_EQ(ps::page_size_reports(u"1024,768", true), (reports{{1024, 823}}));
  // Upper limits are 4000 for the width and 8000 for the height, each applied on its own.
  EXPECT_EQ(ps::page_size_reports(u"5000,9000", false), (reports{{4000, 8000}}));
  // Without the comma the first digit after the space is lost: 768 is read as 68, and 68 + 5 gives
  // 73.
  EXPECT_EQ(ps::page_size_reports(u"1024 768", false), (reports{{1024, 73}}));
  // An answer that cannot be read in full gives two reports: first 0, 0 and then the size made
  // from what was read, here 0 and 0 + 5.
  EXPECT_EQ(ps::page_size_reports(u"", false), (reports{{0, 0}, {0, 5}}));
  EXPECT_EQ(ps::page_size_reports(u"", true), (reports{{0, 0}, {0, 55}}));
  // The largest numbers a page can answer are clamped, never wrapped.
  EXPECT_EQ(ps::page_size_reports(u"2147483647,2147483647", true), (reports{{4000, 8000}}));
  // The height does not fit an int, which counts as a failed reading and so brings the extra 0, 0
  // report; the second report keeps the width that was read and ends at the height limit.
  EXPECT_EQ(ps::page_size_reports(u"1,99999999999", false), (reports{{0, 0}, {1, 8000}}));
}

TEST(PageScriptAnswersTest, BoxModels) {
  qvengine::box_model m;
  // Numbers are assigned by position, not by label, which is why the label b can appear twice
  // here. The order is width and height, left and top offset, then margin, padding and border,
  // each as top, right, bottom, left.
  ASSERT_TRUE(ps::read_box_model(u"a: 100 50 b: 1 2 m: 1 2 3 4 p: 5 6 7 8 b: 9 10 11 12", m));
  EXPECT_EQ(m.margin.top, 1);
  EXPECT_EQ(m.margin.right, 2);
  EXPECT_EQ(m.margin.bottom, 3);
  EXPECT_EQ(m.margin.left, 4);
  EXPECT_EQ(m.padding.top, 5);
  EXPECT_EQ(m.padding.left, 8);
  EXPECT_EQ(m.border.top, 9);
  EXPECT_EQ(m.border.right, 10);
  EXPECT_EQ(m.border.bottom, 11);
  EXPECT_EQ(m.border.left, 12);
  // The content size is what remains after padding and border are taken off. Width: 100 - (6 + 8)
  // - (10 + 12) = 64. Height: 50 - (5 + 7) - (9 + 11) = 18.
  EXPECT_EQ(m.content_width, 64);
  EXPECT_EQ(m.content_height, 18);
  EXPECT_EQ(m.offset_left, 1);
  EXPECT_EQ(m.offset_top, 2);

  // The largest numbers: the size is clamped, never wrapped.
  ASSERT_TRUE(
      ps::read_box_model(u"s: -2147483648 2147483647 o: 0 0 m: 0 0 0 0 p: 0 2147483647 0 2147483647 "
                         u"b: -2147483648 0 -2147483648 0",
                         m));
  // The width starts at the smallest int and loses the largest int twice, while the height starts
  // at the largest and gains from two negative borders. Both results lie far outside 32 bits, so
  // the sum must be formed in a wider type or checked before it is stored.
  EXPECT_EQ(m.content_width, INT32_MIN);
  EXPECT_EQ(m.content_height, INT32_MAX);

  // Fewer numbers: zeros for the rest, the size still computed.
  ASSERT_TRUE(ps::read_box_model(u"size: 100 50 offset: 3", m));
  // The record still holds the huge padding of the previous case, so a width of 100 also shows
  // that old values do not enter the calculation.
  EXPECT_EQ(m.content_width, 100);
  EXPECT_EQ(m.offset_left, 3);
  EXPECT_EQ(m.offset_top, 0);
  EXPECT_EQ(m.border.left, 0);
  EXPECT_FALSE(ps::read_box_model(u"", m));
}

// ---------------------------------------------------------------------------
// CSS packages

using css::css_package;
using css::CssStyleSheetAddress;

// The address acts as the key: adding a known address overwrites its text where it stands, and a
// new address goes to the end.
TEST(CssPackageTest, InsertionKeepsFirstPositionAndReplacesText) {
  css_package p(CssStyleSheetAddress(u"http://a.test/1.css"), u"one");
  p += css_package(CssStyleSheetAddress::inline_page_style(u"", 0), u"block");
  p += css_package(CssStyleSheetAddress(u"http://a.test/1.css"), u"two");
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].first.sheet.stylesheet_uri(), u"http://a.test/1.css");
  EXPECT_EQ(p[0].second, u"two");
  EXPECT_TRUE(p[1].first.sheet.is_inline_page_style());
}

// Changes made through += and clear must stay in the object they are called on, also along a chain
// of copies. If copies share storage, a change has to separate them first.
TEST(CssPackageTest, CopiesDoNotSeeChanges) {
  css_package a(CssStyleSheetAddress(u"u"), u"x");
  css_package b = a;
  b += css_package(CssStyleSheetAddress(u"v"), u"y");
  EXPECT_EQ(a.size(), 1u);
  EXPECT_EQ(b.size(), 2u);
  css_package c = b;
  c.clear();
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(b.size(), 2u);
  // Adding a package to itself changes nothing.
  b += b;
  EXPECT_EQ(b.size(), 2u);
}

// The two packages are filled in opposite order. The last += on b then replaces one text, leaving
// the number of entries and the addresses as they were, so only the text can make them differ.
TEST(CssPackageTest, EqualityIgnoresOrderButNotTexts) {
  css_package a(CssStyleSheetAddress(u"u"), u"x");
  a += css_package(CssStyleSheetAddress::inline_page_style(u"", 2), u"y");
  css_package b(CssStyleSheetAddress::inline_page_style(u"", 2), u"y");
  b += css_package(CssStyleSheetAddress(u"u"), u"x");
  EXPECT_TRUE(a == b);
  b += css_package(CssStyleSheetAddress(u"u"), u"z");
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(a == css_package());
}

TEST(CssPackageTest, TextsLoseLineBreaksAndOuterSpace) {
  // A \r\n pair gives one space, not two, and breaks at either end vanish. Form feed, vertical
  // tab, U+0085, U+2028 and U+2029 count as line breaks too, while quotes are left for the
  // JavaScript escaping to deal with.
  const std::vector<std::pair<std::u16string, std::u16string>> rows = {
      {u"a\r\nb", u"a b"},
      {u"\n\r\nbody{}\n", u"body{}"},
      {u"a\fb\vc\u0085d\u2028e\u2029f", u"a b c d e f"},
      {u"content: \"x\"", u"content: \"x\""},
  };
  for (const auto& row : rows) {
    const tools::module_wstring in(row.first.begin(), row.first.end());
    const tools::module_wstring out = css::escape_css_text(in);
    EXPECT_EQ(std::u16string(out.begin(), out.end()), row.second);
  }
  // A package made from a sheet's text holds the prepared text.
  css_package p = css::prepare_update_css(CssStyleSheetAddress(u"u"), u" a {\r\n}\n");
  // The leading space and the last break are dropped, and the \r\n between the braces turns into
  // one space.
  EXPECT_EQ(p[0].second, u"a { }");
}

TEST(CssPackageTest, HostileSheetGivesAStatementThatOnlyCallsTheScript) {
  const tools::module_wstring hostile = u"\\\"); alert(1); (\"";
  // Follows the route of a real update: the text is prepared first and escaped only when the
  // statement is built. The address carries a quote as well, since it ends up in a literal of its
  // own.
  css_package p = css::prepare_update_css(CssStyleSheetAddress(u"http://x/\"a.css"), hostile);
  const tools::module_wstring statement =
      ps::change_style_sheet(p[0].first.sheet.stylesheet_uri(), p[0].second);
  std::u16string outside;
  ASSERT_TRUE(outside_strings(statement, outside));
  EXPECT_EQ(outside, u"_QV.css.changeStyleSheet(S, S);");
}

}  // namespace
