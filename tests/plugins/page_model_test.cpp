/*
 * Drives the test engine's page_model directly, with no host or browser: each page test navigates
 * a page, passes it statements as text and compares the answers. PageModelTest hands its tests a
 * page already navigated and injected, so _QV calls answer at once. The injection test builds its
 * own pages, because it must choose the injection answer before the page sees a statement. All
 * state lives in the page, so the order of run() calls within a test matters. The last test needs
 * no page: it reads engine_options from key=value text.
 */
#include "plugins/testengine/page_model.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "plugins/testengine/engine_options.h"

namespace {

using testengine::page_model;

class PageModelTest : public ::testing::Test {
 protected:
  // Navigation comes first because it drops an injected script. The check is an EXPECT because an
  // ASSERT returns from its function, which a constructor does not allow; a failed injection is
  // therefore reported, but the test body still runs.
  PageModelTest() {
    page_.navigate(u"http://example.test/");
    EXPECT_EQ(page_.run(u"(function(){ window._QV = {}; })();"), u"OK");
  }
  page_model page_;
};

TEST_F(PageModelTest, QvCallsBeforeInjectionAnswerEmptyAndNavigationResetsIt) {
  // The fixture's page is already injected, so the state before injection needs a page of its own.
  page_model fresh;
  fresh.navigate(u"http://a/");
  EXPECT_EQ(fresh.run(u"return _QV.env.documentSizeStr();"), u"");
  EXPECT_FALSE(fresh.injected());
  EXPECT_EQ(fresh.run(u"var _QV = {};"), u"OK");
  EXPECT_EQ(fresh.run(u"return _QV.env.documentSizeStr();"), u"1024,2048");
  // The script belongs to the page it was injected into: after a navigation the same call answers
  // empty until the next injection.
  fresh.navigate(u"http://b/");
  EXPECT_FALSE(fresh.injected());
  EXPECT_EQ(fresh.run(u"return _QV.env.documentSizeStr();"), u"");
}

TEST_F(PageModelTest, StatementsAnswerFromTheModel) {
  struct row {
    const char16_t* statement;
    const char16_t* answer;
  };
  // The rows describe one page and agree with each other. The box model row puts the paragraph at
  // offset 20,120 with size 600 by 40, so it spans x 20 to 620 and y 120 to 160, and the point
  // 30,130 hits it. The point 5000,50 lies beyond the document's width of 1024 and finds nothing.
  const row rows[] = {
      {u"return _QV.env.documentSizeStr();", u"1024,2048"},
      {u"return _QV.env.findElementOnPoint(30, 130);", u"/html:0/body:1/div:1/p:0"},
      {u"return _QV.env.findElementOnPoint(900, 50);", u"/html:0/body:1/div:0"},
      {u"return _QV.env.findElementOnPoint(5000, 50);", u""},
      {u"return _QV.env.findElementOnPoint(a, b);", u""},
      {u"return _QV.css.getBoxModelStr(\"/html:0/body:1/div:1/p:0\");",
       u"size: 600 40 offset: 20 120 margin: 8 0 8 0 padding: 4 6 4 6 border: 1 1 1 1"},
      {u"return _QV.css.getBoxModelStr(\"no/such\");", u""},
      {u"_QV.inspector.start();", u""},
      {u"return _QV.unknown.call();", u""},
      {u"return _QV.env.documentSizeStr(", u""},  // malformed: throws, answers empty
      {u"var html = document.getElementsByTagName(\"html\")[0], width, height; width = "
       u"Math.max(document.body."
       u"scrollWidth * 1, html.scrollWidth * 1); height = Math.max(document.body.scrollHeight * 1, "
       u"html.scrollHeight * 1); return [width, height].join(\",\");",
       u"1024,2048"},
      {u"return 6 * 7;", u""},  // evaluated by no one: not an injection
  };
  for (const row& r : rows) {
    EXPECT_EQ(page_.run(r.statement), r.answer) << std::string(r.statement, r.statement + 40);
  }
}

// A thrown value fails with the message an engine gives it; the page stays
// injected and nothing thrown counts as an injection.
TEST_F(PageModelTest, AThrowFailsWithTheThrownValuesMessage) {
  struct row {
    const char16_t* statement;
    const char16_t* message;
  };
  // An error built with a text gives its name, a colon and the text; without a text it gives the
  // name alone. A plain string or number gives its value. Other expressions are not evaluated, so
  // their source comes back as written: 'a' + 'b' keeps its quotes and plus sign.
  const row rows[] = {
      {u"throw new Error(\"boom\");", u"Error: boom"},
      {u"throw new TypeError('not a function')", u"TypeError: not a function"},
      {u"throw RangeError(\"a, b\")", u"RangeError: a, b"},
      {u"throw new Error()", u"Error"},
      {u"throw 'plain';", u"plain"},
      {u"throw 42", u"42"},
      {u"throw new Thing(\"x\")", u"new Thing(\"x\")"},
      {u"throw 'a' + 'b'", u"'a' + 'b'"},
  };
  // The fixture has already injected once, so the count is compared with this value and not with
  // zero.
  const int injections = page_.injections();
  for (const row& r : rows) {
    const std::u16string statement = r.statement;
    SCOPED_TRACE(std::string(statement.begin(), statement.end()));
    // Each statement runs twice, because answer() tells a failure from a result and carries the
    // message, while run() shows a failure only as an empty text.
    const testengine::page_model::answer_text answer = page_.answer(statement);
    EXPECT_TRUE(answer.failed);
    EXPECT_EQ(answer.text, r.message);
    EXPECT_EQ(page_.run(statement), u"") << "the result of a failure is empty";
  }
  EXPECT_EQ(page_.injections(), injections);
  EXPECT_FALSE(page_.answer(u"return _QV.env.documentSizeStr();").failed);
  EXPECT_EQ(page_.run(u"return _QV.env.documentSizeStr();"), u"1024,2048");
}

// Sizes are multiplied by the zoom: 1024 by 2048 at 1.5 gives 1536 by 3072. Points are divided by
// it: 45,195 becomes 30,130, which lies in the same paragraph as without zoom.
TEST_F(PageModelTest, ZoomScalesSizeAndPoints) {
  page_.set_zoom(1.5f);
  EXPECT_EQ(page_.run(u"return _QV.env.documentSizeStr();"), u"1536,3072");
  EXPECT_EQ(page_.run(u"return _QV.env.findElementOnPoint(45, 195);"), u"/html:0/body:1/div:1/p:0");
}

// An entry is kind, number and text joined by "::", and entries are joined by ":||:". The text may
// itself contain "::", as the second one does, so only the first two separators of an entry divide
// fields. Reading takes the entries away, hence the empty second answer.
TEST_F(PageModelTest, ConsoleCaptureDrainsInEntryFormat) {
  EXPECT_EQ(page_.run(u"console.log(\"first\");"), u"");
  EXPECT_EQ(page_.run(u"console.log('a::b');"), u"");
  EXPECT_EQ(page_.run(u"return _QV.console.getConsoleLogStr();"), u"log::1::first:||:log::2::a::b");
  EXPECT_EQ(page_.run(u"return _QV.console.getConsoleLogStr();"), u"");
}

TEST_F(PageModelTest, SelectionIsAnsweredOnceWhileMarking) {
  page_.run(u"_QV.test.select(\"#/html:0/body:1/div:2\");");
  EXPECT_EQ(page_.run(u"return _QV.inspector.getLastSelectedElement();"), u"");  // not marking
  page_.run(u"_QV.inspector.start();");
  // The selection made before start() was dropped, not kept for later, so it has to be made again
  // now that the page is marking.
  page_.run(u"_QV.test.select(\"#/html:0/body:1/div:2\");");
  EXPECT_EQ(page_.run(u"return _QV.inspector.getLastSelectedElement();"), u"#/html:0/body:1/div:2");
  EXPECT_EQ(page_.run(u"return _QV.inspector.getLastSelectedElement();"), u"");
  page_.run(u"_QV.inspector.drawOutline(\"/html:0/body:1\")");
  EXPECT_EQ(page_.outlined(), u"/html:0/body:1");
  page_.run(u"_QV.inspector.hideOutline('inspect', true);");
  EXPECT_EQ(page_.outlined(), u"");
  EXPECT_FALSE(page_.take_close_request());
  page_.run(u"_QV.test.close();");
  // Taking the request also clears it, so one close is seen exactly once.
  EXPECT_TRUE(page_.take_close_request());
  EXPECT_FALSE(page_.take_close_request());
}

// A change is recorded as the function's name and its arguments joined by "|". Escaped quotes in
// the statement arrive as plain quotes, and the leading space of a style text is kept.
TEST_F(PageModelTest, StyleChangesAreRecordedWithUnescapedArguments) {
  page_.run(u"_QV.css.changeStyleBlock(0, \" p { color: red }\");");
  page_.run(u"_QV.css.changeStyleSheet(\"http://a/s.css\", \" a { content: \\\"x\\\" }\");");
  page_.run(u"_QV.css.changeInline(\"/html:0/body:1\", \"margin: 0\");");
  ASSERT_EQ(page_.style_changes().size(), 3u);
  EXPECT_EQ(page_.style_changes()[0], u"changeStyleBlock|0| p { color: red }");
  EXPECT_EQ(page_.style_changes()[1], u"changeStyleSheet|http://a/s.css| a { content: \"x\" }");
  EXPECT_EQ(page_.style_changes()[2], u"changeInline|/html:0/body:1|margin: 0");
}

// fail_first is how many injections on a page answer empty before the set answer is given. With
// "ok" and 2, three injections give empty, empty, "ok", and the page ends up injected, since the
// case of OK does not matter. Any other answer is passed on but leaves the script unusable.
TEST(PageModelInjectionTest, InjectionsAnswerAsSetAndOnlyOkMakesTheScriptUsable) {
  struct row {
    const char16_t* answer;
    int fail_first;
    std::vector<std::u16string> answers;  // of three injections in a row
    bool injected;
  };
  const row rows[] = {
      {u"OK", 0, {u"OK", u"OK", u"OK"}, true},
      {u"ok", 2, {u"", u"", u"ok"}, true},
      {u"ERR", 0, {u"ERR", u"ERR", u"ERR"}, false},
      {u"later", 1, {u"", u"later", u"later"}, false},
      {u"", 0, {u"", u"", u""}, false},
  };
  for (const row& r : rows) {
    page_model page;
    page.set_injection(r.answer, r.fail_first);
    page.navigate(u"http://a/");
    std::vector<std::u16string> answers;
    for (int i = 0; i < 3; ++i) answers.push_back(page.run(u"/* page script */"));
    EXPECT_EQ(answers, r.answers) << r.fail_first;
    // Injections that fail are counted as well, so the count is 3 in each row.
    EXPECT_EQ(page.injections(), 3);
    EXPECT_EQ(page.injected(), r.injected);
    EXPECT_EQ(page.run(u"return _QV.env.documentSizeStr();").empty(), !r.injected);
    // Ordinary scripts are no injections; a new page counts (and fails) anew.
    page.run(u"return 1;");
    EXPECT_EQ(page.injections(), 3);
    // Navigation restarts both the count and the failures: the row with 2 failures answers empty
    // again here, although its third injection had succeeded.
    page.navigate(u"http://b/");
    EXPECT_EQ(page.injections(), 0);
    EXPECT_EQ(page.run(u"/* page script */"), r.answers[0]);
  }
}

TEST(EngineOptionsTest, ReadsEveryKeyAndIgnoresUnknownOnes) {
  // The first line ends in "\r\n" and the name must come out without the carriage return. Values
  // keep their inner spaces, as the error text and the journal path show.
  std::istringstream text(
      "name=My Engine\r\nmobile=1\nhook_click=none\npage_size_query=0\npage_size=800,600\nping_miss_limit=5\n"
      "delay_ms=20\nnever_ready=1\nno_answer=1\nfail_init=bad things\nhang=LoadUri\nhang_ms=7\ncrash=Stop\n"
      "throw=Redraw\ninject_answer=ERR\ninject_fail=3\nwait_for_document=1\nie_version=8.5\ncomplete_after_"
      "injections=2\njournal_file=/tmp/a b/journal.txt\nwhatever=1\n");
  testengine::engine_options o = testengine::read_engine_options(text);
  EXPECT_EQ(o.name, "My Engine");
  EXPECT_TRUE(o.mobile);
  // "none" is a third state beside 0 and 1, stored as -1; without the key the value is 1, as
  // checked below.
  EXPECT_EQ(o.hook_click, -1);
  EXPECT_FALSE(o.page_size_query);
  EXPECT_EQ(o.page_width, 800);
  EXPECT_EQ(o.page_height, 600);
  EXPECT_EQ(o.ping_miss_limit, 5);
  EXPECT_EQ(o.delay_ms, 20);
  EXPECT_TRUE(o.never_ready);
  EXPECT_TRUE(o.no_answer);
  // One key sets two fields: its presence makes initialisation fail, and its value becomes the
  // error text.
  EXPECT_TRUE(o.fail_init);
  EXPECT_EQ(o.fail_text, "bad things");
  EXPECT_EQ(o.hang, "LoadUri");
  EXPECT_EQ(o.hang_ms, 7);
  EXPECT_EQ(o.crash, "Stop");
  EXPECT_EQ(o.throw_in, "Redraw");
  EXPECT_EQ(o.inject_answer, u"ERR");
  EXPECT_EQ(o.inject_fail, 3);
  EXPECT_TRUE(o.wait_for_document);
  EXPECT_FLOAT_EQ(o.ie_version, 8.5f);
  EXPECT_EQ(o.complete_after_injections, 2);
  EXPECT_EQ(o.journal_file, "/tmp/a b/journal.txt");

  std::istringstream empty("");
  testengine::engine_options d = testengine::read_engine_options(empty);
  EXPECT_EQ(d.hook_click, 1);
  EXPECT_TRUE(d.page_size_query);
  EXPECT_FALSE(d.fail_init);
  EXPECT_EQ(d.inject_answer, u"OK");
  EXPECT_EQ(d.inject_fail, 0);
  EXPECT_FALSE(d.wait_for_document);
  EXPECT_FLOAT_EQ(d.ie_version, 0.0f);
  EXPECT_EQ(d.complete_after_injections, 0);
  EXPECT_EQ(d.journal_file, "");
}

}  // namespace
