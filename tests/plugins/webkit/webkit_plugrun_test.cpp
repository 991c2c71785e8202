// The WebKit plugin in a real plugrun, driven over a real channel, against
// pages served on 127.0.0.1. One host and one browser serve every test of
// this program (WebKit starts slowly); each test loads its own page first.

#include <gtest/gtest.h>

#include <memory>

#include "plugin_api/plugin_types.h"

#include "tests/plugins/webkit/page_server.h"
#include "tests/plugins/webkit/webkit_host.h"
#include "tests/support/eventually.h"
#include "tests/support/text.h"
#include "tests/support/window_capture.h"

namespace {

using qv_test::page_server;
using qv_test::webkit_host;
using namespace std::chrono_literals;
namespace event = qvengine::plugin_event;

const std::map<std::string, std::string> pages = {
    {"/plain", "<!DOCTYPE html><title>Fixture</title><p>plain</p>"},
    {"/other", "<!DOCTYPE html><title>Other</title><p>other</p>"},
    {"/console",
     "<!DOCTYPE html><title>Console</title><script>console.log(\"first\", 1, {a: 2}); "
     "console.warn(\"second\");</script><p>console</p>"},
    {"/size",
     "<!DOCTYPE html><style>html, body { margin: 0; padding: 0 } div { width: 1234px; height: 2345px }"
     "</style><script>Math.max = function () { return -1; };</script><div></div>"},
    {"/colour",
     "<!DOCTYPE html><style>html, body { margin: 0; height: 100%; overflow: hidden } "
     "div { width: 100%; height: 100%; background: rgb(0, 160, 80) }</style><div></div>"},
    {"/slow", "<!DOCTYPE html><p>slow</p>"},
};

class WebKitPlugrunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The slow page is held back for longer than any test runs: only a
    // stop ends its load.
    server_ = new page_server(pages, std::chrono::minutes(10));
    host_ = new webkit_host();
  }
  static void TearDownTestSuite() {
    host_->send(qvengine::shutdown_request());
    EXPECT_TRUE(host_->driver().wait_event(event::host_exiting, nullptr, 20s));
    EXPECT_EQ(host_->driver().wait_exit(20s), 0);
    delete host_;
    delete server_;
  }

  static page_server* server_;
  static webkit_host* host_;
};

page_server* WebKitPlugrunTest::server_ = nullptr;
webkit_host* WebKitPlugrunTest::host_ = nullptr;

TEST_F(WebKitPlugrunTest, DescribesItselfAndAnswersEveryQueryKey) {
  auto summary = host_->driver().request(qvengine::make_message(qvengine::get_version_summary_request()));
  ASSERT_TRUE(summary);
  qvengine::PluginVersionSummary s;
  qvengine::read_fields(qv_test::as_message(*summary), s);
  EXPECT_EQ(qv_test::narrow(s.browser_name).rfind("WebKit 2.", 0), 0u) << qv_test::narrow(s.browser_name);
  EXPECT_EQ(qv_test::narrow(s.short_browser_name), "WebKit");
  EXPECT_EQ(qv_test::narrow(s.statistics_name), "webkit");
  EXPECT_EQ(s.icon_id_16, 1516);
  EXPECT_EQ(s.icon_id_32, 1532);
  EXPECT_FALSE(s.mobile);

  struct row {
    std::uint32_t key;
    std::int32_t type;
    bool found;
    double value;
  };
  const row rows[] = {
      {1001, 3, true, 0.0}, {1002, 1, true, 0},  {1002, 3, true, 0.0}, {1003, 1, true, 0},
      {1004, 1, true, 0},   {1006, 1, true, 1},  {1007, 1, true, 1},   {1008, 2, true, 60},
      {1005, 1, false, 0},  {1001, 1, false, 0}, {1008, 1, false, 0},  {4242, 4, false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.key) + " type " + std::to_string(r.type));
    qvengine::query_get_request request;
    request.key = r.key;
    request.type = r.type;
    auto answer = host_->driver().request(qvengine::make_message(request));
    ASSERT_TRUE(answer);
    qvengine::query_get_reply reply;
    reply.value.type = r.type;  // the reader reads the value in the type asked
    qvengine::read_query_get_reply(qv_test::as_message(*answer), reply);
    EXPECT_EQ(reply.found, r.found);
    if (!r.found) continue;
    if (r.type == 1) {
      EXPECT_EQ(reply.value.bool_value, r.value != 0);
    } else if (r.type == 2) {
      EXPECT_EQ(reply.value.int_value, static_cast<int>(r.value));
    } else if (r.type == 3) {
      EXPECT_EQ(reply.value.float_value, static_cast<float>(r.value));
    }
  }
}

TEST_F(WebKitPlugrunTest, NavigationIsReportedWhenTheNewDocumentIsCommitted) {
  host_->load(server_->url("/plain"));
  host_->forget_events();
  const std::string url = server_->url("/other");
  host_->send_load(url);
  ASSERT_TRUE(host_->wait_navigation(url));
  // Sent right after the report, before completion: it runs in the new
  // document, never in the old one.
  EXPECT_EQ(host_->script(u"return location.pathname;"), u"/other");
  EXPECT_TRUE(host_->take(event::document_complete));
  EXPECT_EQ(host_->script(u"return document.title;"), u"Other");
}

TEST_F(WebKitPlugrunTest, ReloadAndStopStillReportCompletion) {
  const std::string url = server_->url("/plain");
  host_->load(url);
  for (bool useCache : {true, false}) {
    SCOPED_TRACE(useCache ? "reload" : "reload without cache");
    host_->forget_events();
    qvengine::refresh_request reload;
    reload.browser_id = webkit_host::browser_id;
    reload.flag = useCache;
    host_->send(reload);
    EXPECT_TRUE(host_->wait_navigation(url));
    EXPECT_TRUE(host_->take(event::document_complete));
  }

  // The slow page is never answered while the test runs: the completion
  // can come from the stop alone.
  host_->forget_events();
  host_->send_load(server_->url("/slow"));
  host_->driver().request(host_->script_message(u"return 1;"));  // the load has started
  ASSERT_TRUE(qv_test::eventually([] { return server_->count("/slow") == 1; }));
  qvengine::stop_request stop;
  stop.browser_id = webkit_host::browser_id;
  host_->send(stop);
  EXPECT_TRUE(host_->take(event::document_complete, nullptr, 60s));
  EXPECT_TRUE(qv_test::eventually([] { return server_->cancelled().size() == 1; }))
      << "the stopped load keeps its request open";
}

TEST_F(WebKitPlugrunTest, AFailedLoadStillReportsCompletion) {
  host_->load(server_->url("/plain"));
  host_->forget_events();
  const std::string refused = "http://127.0.0.1:" + std::to_string(page_server::closed_port()) + "/";
  host_->send_load(refused);
  EXPECT_TRUE(host_->take(event::document_complete));
  // The engine then shows its error page for the address: a load of its own,
  // reported like any other. Waiting for it leaves no load running behind
  // the next test.
  EXPECT_TRUE(host_->wait_navigation(refused));
  EXPECT_TRUE(host_->take(event::document_complete));
}

TEST_F(WebKitPlugrunTest, ScriptsAnswerTheirValueAsText) {
  host_->load(server_->url("/plain"));
  struct row {
    const char16_t* statement;
    const char16_t* answer;
  };
  const row rows[] = {
      {u"return 6 * 7;", u"42"},
      {u"return 'text';", u"text"},
      {u"return '\u00e9\u4e2d\U0001F600';", u"\u00e9\u4e2d\U0001F600"},
      {u"return [1, 2].length;", u"2"},
      {u"return true;", u"true"},
      {u"return document.title;", u"Fixture"},
      {u"return 'a' + // a trailing comment\n 'b';", u"ab"},
      {u"return null;", u""},
      {u"return undefined;", u""},
      {u"1 + 2", u"3"},
      {u"var a = 5; a * 2", u"10"},
      {u"document.title", u"Fixture"},
      {u"null", u""},
      {u"undefined", u""},
      {u"window.qvSeen = 'kept'; 'set'", u"set"},
      {u"return window.qvSeen;", u"kept"},
  };
  for (const row& r : rows) {
    const std::u16string statement = r.statement;
    SCOPED_TRACE(qv_test::narrow(statement));
    EXPECT_EQ(host_->script(statement), r.answer);
  }
}

// A statement that throws or does not parse fails with WebKit's message of
// the error, without the position WebKit puts before it; a statement of
// several lines keeps its line. A value WebKit cannot hand back is no
// failure: the statement ran. (WebKit's own wording is checked by the
// parts that name the error.)
TEST_F(WebKitPlugrunTest, AStatementThatThrowsOrDoesNotParseFailsWithTheErrorsMessage) {
  host_->load(server_->url("/plain"));
  struct row {
    const char16_t* statement;
    const char16_t* begins;  // the answer begins with this
    const char16_t* names;   // and names this
  };
  const row rows[] = {
      {u"nosuchfn(1)", u"failed: ReferenceError: ", u"nosuchfn"},
      {u"throw new Error(\"boom\")", u"failed: Error: boom", u""},
      {u"var x = ;", u"failed: SyntaxError: ", u";"},
      {u"throw 'plain'", u"failed: plain", u""},
      {u"return missing.call();", u"failed: ReferenceError: ", u"missing"},
      {u"return (", u"failed: SyntaxError: ", u""},
      {u"return 1; } (function () {", u"failed: SyntaxError: ", u""},
      {u"var a = 1;\nthrow new Error('two');", u"failed: Error: two (line 2)", u""},
      {u"return 1 +\n\nnope;", u"failed: ReferenceError: ", u"nope (line 3)"},
  };
  for (const row& r : rows) {
    const std::u16string statement = r.statement;
    SCOPED_TRACE(qv_test::narrow(statement));
    const std::u16string answer = host_->script(statement);
    EXPECT_EQ(answer.compare(0, std::char_traits<char16_t>::length(r.begins), r.begins), 0)
        << qv_test::narrow(answer);
    EXPECT_NE(answer.find(r.names), std::u16string::npos) << qv_test::narrow(answer);
    EXPECT_EQ(answer.find(u"about:"), std::u16string::npos) << qv_test::narrow(answer);
  }
  // A node is no text WebKit hands back, and no failure either.
  EXPECT_EQ(host_->script(u"document.body"), u"");
  // The page goes on answering.
  EXPECT_EQ(host_->script(u"return document.title;"), u"Fixture");
}

TEST_F(WebKitPlugrunTest, DialogsAreAnsweredWithoutAPerson) {
  host_->load(server_->url("/plain"));
  EXPECT_EQ(host_->script(u"return String(alert('hello')) + ' after alert';"), u"undefined after alert");
  EXPECT_EQ(host_->script(u"alert('hello'); 'after a plain alert'"), u"after a plain alert");
  EXPECT_EQ(host_->script(u"return String(confirm('sure?'));"), u"false");
  EXPECT_EQ(host_->script(u"return String(prompt('name?', 'default'));"), u"null");
  EXPECT_EQ(host_->script(u"return 'later script';"), u"later script");
}

TEST_F(WebKitPlugrunTest, ClipboardActionsCopyAndPasteThePagesSelection) {
  host_->load(server_->url("/plain"));
  EXPECT_EQ(host_->script(
                u"document.body.innerHTML = '<p id=s>copied words</p><textarea id=t></textarea>';"
                u"var r = document.createRange(); r.selectNodeContents(document.getElementById('s'));"
                u"getSelection().removeAllRanges(); getSelection().addRange(r); getSelection().toString()"),
            u"copied words");
  qvengine::clipboard_action_request action;
  action.browser_id = webkit_host::browser_id;
  action.command = plugin_api::clipboard_action::copy;
  host_->send(action);
  EXPECT_EQ(host_->script(u"document.getElementById('t').focus(); document.activeElement.id"), u"t");
  action.command = plugin_api::clipboard_action::paste;
  host_->send(action);
  std::u16string pasted;
  qv_test::eventually(
      [&] {
        return (pasted = host_->script(u"return document.getElementById('t').value;")) == u"copied words";
      },
      10s, [] {});
  EXPECT_EQ(pasted, u"copied words");
}

std::vector<std::string> console_lines(qv_test::host_driver& driver, std::size_t count,
                                       std::chrono::milliseconds bound) {
  std::vector<std::string> lines;
  qv_test::bytes payload;
  while (lines.size() < count && driver.wait_event(event::console_message, &payload, bound)) {
    lines.push_back(webkit_host::navigated_url(payload));  // same layout: id, text
  }
  return lines;
}

TEST_F(WebKitPlugrunTest, ConsoleLinesArriveOnceInOrderFromTheDocumentStart) {
  host_->load(server_->url("/console"));
  EXPECT_EQ(console_lines(host_->driver(), 2, 10s),
            (std::vector<std::string>{"first 1 {\"a\":2}", "second"}));
  EXPECT_EQ(host_->script(u"console.error('third', null, undefined); 'done'"), u"done");
  EXPECT_EQ(console_lines(host_->driver(), 1, 10s), std::vector<std::string>{"third null undefined"});
  // Everything the page wrote has arrived (a script round trip later), and
  // nothing twice.
  EXPECT_EQ(host_->script(u"return 'flush';"), u"flush");
  EXPECT_TRUE(console_lines(host_->driver(), 1, 0ms).empty());
  // The page script finds the marker that leaves console capture to the
  // plugin.
  EXPECT_EQ(host_->script(u"return String(window.__qvConsoleForwarded) + "
                          u"Object.keys(window).indexOf('__qvConsoleForwarded');"),
            u"true-1");
}

TEST_F(WebKitPlugrunTest, PageSizeIsTheDocumentsSizeInCssPixels) {
  host_->load(server_->url("/size"));
  EXPECT_EQ(host_->page_size(), std::make_pair(1234, 2345));
  // Measured at the size last asked for, even when WebKit has not laid the
  // page out at it yet: a browser made taller than its page and shrunk
  // again at once measures its page, not the height it had.
  const auto place = [](int height) {
    qvengine::set_position_and_size_request rect;
    rect.browser_id = webkit_host::browser_id;
    rect.width = webkit_host::width;
    rect.height = height;
    host_->send(rect);
  };
  for (int round = 0; round < 3; ++round) {
    place(6000);
    EXPECT_EQ(host_->page_size(), std::make_pair(1234, 6000)) << round;
    place(webkit_host::height);
    EXPECT_EQ(host_->page_size(), std::make_pair(1234, 2345)) << round;
  }
  qvengine::set_zoom_level_request zoom;
  zoom.browser_id = webkit_host::browser_id;
  zoom.zoom = 2.0f;
  host_->send(zoom);
  // The layout viewport in CSS pixels is half the browser's width now.
  EXPECT_EQ(host_->script(u"return String(window.innerWidth);"), u"200");
  EXPECT_EQ(host_->page_size(), std::make_pair(1234, 2345));
  zoom.zoom = 1.0f;
  host_->send(zoom);
  EXPECT_EQ(host_->script(u"return String(window.innerWidth);"), u"400");
}

TEST_F(WebKitPlugrunTest, TheBrowsersWindowShowsThePage) {
  ASSERT_NE(host_->window(), 0);
  host_->load(server_->url("/plain"));
  EXPECT_LT(qv_test::colour_share(host_->window(), 0, 160, 80), 0.5);
  host_->load(server_->url("/colour"));
  // Painting follows completion; wait for it with a bound.
  double share = 0;
  qv_test::eventually([&] { return (share = qv_test::colour_share(host_->window(), 0, 160, 80)) >= 0.9; },
                      10s, [] { std::this_thread::sleep_for(50ms); });
  EXPECT_GE(share, 0.9);
}

}  // namespace
