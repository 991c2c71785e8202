/*
 * Runs the HTML parser over short literal documents and checks the exact sequence of listener
 * events. A helper connects a recording listener and an in-memory UTF-16 stream to a parser, runs
 * it, and returns the events between the begin and finish marks. A parameterized test compares
 * that list with the one in each table row. One further test keeps the raw UTF-16 text instead of
 * the narrowed form, so the handling of wide white space is checked unit by unit. Listener and
 * stream are both set before the parse starts.
 */
#include "charset/html_sax_parser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/text.h"

namespace {

using htmlparser::String;
using qv_test::narrow;

// Writes every event as one short line, so a parse compares as a list.
class RecordingListener : public htmlparser::ISAXListener {
 public:
  void startDocument() override { events.push_back("begin"); }
  void endDocument() override { events.push_back("finish"); }
  void startElement(const String& name) override { events.push_back("<" + narrow(name) + ">"); }
  void endElement(const String& name) override { events.push_back("</" + narrow(name) + ">"); }
  void attribute(const String& name, const String& value) override {
    // The name is written exactly as reported, so "@title =t" shows a name that kept the blank
    // before its equals sign.
    events.push_back("@" + narrow(name) + "=" + narrow(value));
  }
  void text(const String& text) override { events.push_back("T[" + narrow(text) + "]"); }
  void comment(const String& text) override { events.push_back("C[" + narrow(text) + "]"); }

  std::vector<std::string> events;
};

// The events between begin and finish.
std::vector<std::string> parse(const std::u16string& html, bool strict = false) {
  RecordingListener listener;
  tools::U16InputStream in(html.data(), html.size());
  htmlparser::SAXParser parser(strict);
  parser.registerSAXListener(&listener);
  parser.setInputStream(&in);
  parser.parse();
  EXPECT_GE(listener.events.size(), 2u);
  EXPECT_EQ(listener.events.front(), "begin");
  EXPECT_EQ(listener.events.back(), "finish");
  EXPECT_TRUE(in.atEnd()) << "the whole input is read";
  // Drops the two document marks, so an empty input compares equal to an empty list.
  return std::vector<std::string>(listener.events.begin() + 1, listener.events.end() - 1);
}

struct SaxCase {
  const char* name;
  std::u16string html;
  std::vector<std::string> events;
  // Rows leave this out for the lenient mode, in which lower-case void tags such as br are closed
  // at once.
  bool strict = false;
};

class SAXParserTest : public testing::TestWithParam<SaxCase> {};

TEST_P(SAXParserTest, Events) {
  const SaxCase& c = GetParam();
  EXPECT_EQ(parse(c.html, c.strict), c.events);
}

// An end event with an empty name, "</>", appears where the parser closes an element without a
// written end tag: after a slash, a void tag, a script or style body, or a processing instruction.
// A written end tag reports its own name. In "<a href=/x>" the slash ends the value before its
// first character, so the value is empty, the element closes, x is dropped and the left-over angle
// bracket arrives as text. Leading white space of a text is dropped and trailing white space is
// kept.
const SaxCase kCases[] = {
    {"Empty", u"", {}},
    {"OnlyWhiteSpace", u" \t\r\n ", {}},
    {"TextKeepsTrailingSpace",
     u"  <p> Hello  <b>x</b>\n</p>",
     {"<p>", "T[Hello  ]", "<b>", "T[x]", "</b>", "</p>"}},
    {"TextAtEnd", u"<p>tail ", {"<p>", "T[tail ]"}},
    {"Attributes",
     u"<a href=\"x y\" id='q' class=c title = \"t\">",
     {"<a>", "@href=x y", "@id=q", "@class=c", "@title =t"}},
    {"QuotedValueKeepsMarkup", u"<a title=\"1 > 0 / 2\">t</a>", {"<a>", "@title=1 > 0 / 2", "T[t]", "</a>"}},
    {"UnquotedValueEndsAtSlashWhichClosesTheElement", u"<a href=/x>", {"<a>", "@href=", "</>", "T[>]"}},
    {"AttributeWithoutEqualsTakesNameUpToNextEquals",
     u"<input disabled><b class=z>",
     {"<input>", "@disabled><b class=z"}},
    {"SelfClosing", u"<br/><x />t", {"<br>", "</>", "<x>", "</>", "T[t]"}},
    {"TagNameEndsAtSpaceLfSlashAngleOnly", u"<a\tb>x", {"<a\tb>", "T[x]"}},
    {"EndTagNameAndRestSkipped", u"<a></a junk>t", {"<a>", "</a>", "T[t]"}},
    {"VoidTagsCloseAtOnce",
     u"<link rel=s><hr><br><img src=i><meta charset=x>t",
     {"<link>", "@rel=s", "</>", "<hr>", "</>", "<br>", "</>", "<img>", "@src=i", "</>", "<meta>",
      "@charset=x", "</>", "T[t]"}},
    {"VoidTagsStayOpenWhenStrict", u"<br><img>t", {"<br>", "<img>", "T[t]"}, true},
    {"UpperCaseVoidTagStaysOpen", u"<BR>t", {"<BR>", "T[t]"}},
    {"ScriptBodyIsOneTextEvent",
     u"<script type=x>if (a < b && c > d) { s = '<p>'; }</script>t",
     {"<script>", "@type=x", "T[if (a < b && c > d) { s = '<p>'; }]", "</>", "T[t]"}},
    {"StyleBodyIsOneTextEvent",
     u"<style>p > a { x: '</p>' }</style>",
     {"<style>", "T[p > a { x: '</p>' }]", "</>"}},
    {"EmptyScriptGivesNoText", u"<script></script><p>", {"<script>", "</>", "<p>"}},
    {"SelfClosedScriptReadsNoBody", u"<script src=a /><p>", {"<script>", "@src=a", "</>", "<p>"}},
    {"UnterminatedScriptTakesTheRest", u"<script>var a = 1; <p>", {"<script>", "T[var a = 1; <p>]", "</>"}},
    {"UpperCaseScriptIsMarkup", u"<SCRIPT>a<b>c</SCRIPT>", {"<SCRIPT>", "T[a]", "<b>", "T[c]", "</SCRIPT>"}},
    {"Comment", u"<!-- a <b> c -->t", {"C[ a <b> c ]", "T[t]"}},
    {"CommentPartsJoined", u"<!-- a -- -- b -- --c-->", {"C[ a -- -- b -- --c]"}},
    {"CommentRestUpToAngle", u"<!--a-- x -->", {"C[ax --]"}},
    {"UnterminatedComment", u"<!-- open <p>", {"C[ open <p>]"}},
    {"EmptyCommentAfterBang", u"<! junk>t<!>u", {"C[]", "T[t]", "C[]", "T[u]"}},
    {"Declaration", u"<!DOCTYPE html><html>", {"<!DOCTYPE html>", "</!DOCTYPE html>", "<html>"}},
    {"SingleDashIsDeclaration", u"<!-x>", {"<!-x>", "</!-x>"}},
    {"ProcessingInstruction",
     u"<?xml version=\"1.0\" encoding='utf-8'?><r>",
     {"<?xml>", "@version=1.0", "@encoding=utf-8", "</>", "<r>"}},
    {"UnterminatedProcessingInstruction", u"<?php", {"<?php>"}},
    {"LoneAngleAtEnd", u"text<", {"T[text]", "<>"}},
    {"TruncatedAttribute", u"<a href=\"http://x", {"<a>", "@href=http://x"}},
    {"TruncatedEndTag", u"<a></a", {"<a>", "</a>"}},
    {"NoEntityDecoding", u"<p>&amp;&lt;</p>", {"<p>", "T[&amp;&lt;]", "</p>"}},
    {"NamesValuesAndTextBeyondAscii",
     u"<\u00E9t\u00E9 \u0161=\"\u20AC \U0001F600\">\u010Dau</\u00E9t\u00E9>",
     {"<\u00E9t\u00E9>", "@\u0161=\u20AC \U0001F600", "T[\u010Dau]", "</\u00E9t\u00E9>"}},
};

INSTANTIATE_TEST_SUITE_P(Html, SAXParserTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SaxCase>& info) {
                           // The row name becomes part of the test name, so it has to be unique in
                           // the table and made of letters and digits.
                           return std::string(info.param.name);
                         });

TEST(SAXParserTextTest, NonAsciiTextAndWideWhiteSpace) {
  RecordingListener listener;
  // IDEOGRAPHIC SPACE before the text is white space; NO-BREAK SPACE is not.
  const std::u16string html = u"<p>\u3000\u00A0\u010Dau</p>";
  tools::U16InputStream in(html.data(), html.size());
  // Overrides only the text event to keep the UTF-16 units; the other events still go to the
  // inherited list.
  struct TextListener : RecordingListener {
    void text(const String& t) override { texts.push_back(t); }
    std::vector<String> texts;
  } texts;
  htmlparser::SAXParser parser;
  parser.registerSAXListener(&texts);
  parser.setInputStream(&in);
  parser.parse();
  // Fatal on a mismatch, because the next line indexes the first text.
  ASSERT_EQ(texts.texts.size(), 1u);
  // U+3000 is skipped as leading white space, while U+00A0 stays as the first unit of the text.
  EXPECT_EQ(texts.texts[0], u"\u00A0\u010Dau");
}

}  // namespace
