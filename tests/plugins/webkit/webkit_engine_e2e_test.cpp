// The real WebKit engine end to end through the engine library: the plugin
// manager starts plugrun with only webkit.so in its plugins folder, a
// Browser is embedded in a GTK window of this test, and pages come from a
// server on 127.0.0.1. One manager, host and browser serve every test of
// this program (WebKit starts slowly); the last test kills the host.
//
// This thread is the GTK thread: every wait pumps the default main context.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Before the windows helpers, whose detail namespace hides the task queue's.
#include "engine/application_settings.h"
#include "engine/browser.h"
#include "engine/browser_content.h"
#include "engine/css_package.h"
#include "engine/embedding_window.h"
#include "engine/engine_initialization.h"
#include "engine/page_script.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/plugins/webkit/process_tree.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/gtk_pump.h"
#include "tests/support/window_capture.h"
#include "tests/support/xdo.h"

#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace {

using namespace std::chrono_literals;
using qv_test::narrow;
using qv_test::pump_until;
using qv_test::recording_listener;

// The layout fixture: html and body without margins, a box with every edge
// different, then a tall block that sets the document's size. The first
// style block holds only the box's colour, so that replacing it leaves the
// layout alone.
const char kLayoutPage[] =
    "<!DOCTYPE html><html><head><title>E2E</title>"
    "<style>#box { color: rgb(0, 0, 255) }</style>"
    "<style>html, body { margin: 0; padding: 0 } "
    "#box { margin: 10px 20px 30px 40px; padding: 5px 6px 7px 8px; border: 3px solid black; "
    "width: 200px; height: 100px } #tall { width: 1234px; height: 2345px }</style></head>"
    "<body><div id=\"box\">box</div><div id=\"tall\"></div>"
    "<script>console.log(\"e2e page line\", 7);</script></body></html>";

class WebKitEngineE2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Saves about 90 MiB per page process; the host inherits it.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // "/slow" is held until a test lets it go.
    server_ = new qv_test::page_server({{"/layout", kLayoutPage},
                                        {"/other", "<!DOCTYPE html><title>Other</title><p>other</p>"},
                                        {"/slow", "<!DOCTYPE html><title>Slow</title><p>slow</p>"}},
                                       std::chrono::minutes(10));
    install_ = new qv_test::install_folder("webkit.so");
    // The page script delivered with the engine.
    ASSERT_TRUE(qvengine::detail::read_page_script(u"" QV_OUTPUT_DIR,
                                                   qvengine::get_global_application_settings().page_script));
    qvengine::plugin_manager_environment environment = qv_test::install_folder::environment();
    environment.content.script_wait = 15s;
    manager_ = new qvengine::IpPluginManager(environment);
    unsigned invalid = 0;
    manager_->LoadPlugins(tools::module_vector<tools::module_wstring>(), &invalid, 1);
    ASSERT_EQ(manager_->browser_plugins().size(), 1u);
    provider_ = manager_->browser_plugins().at(0).get();

    top_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(top_), 400, 300);
    gtk_widget_show_all(top_);
    // Mapped by the window manager, not only asked to be: a page in a window
    // not yet on the screen is laid out with no size.
    ASSERT_TRUE(pump_until([] {
      return gtk_widget_get_mapped(top_) &&
             qv_test::is_viewable(gdk_x11_window_get_xid(gtk_widget_get_window(top_)));
    }));

    listener_ = new std::shared_ptr<recording_listener>(std::make_shared<recording_listener>());
    browser_ = new qvengine::Browser();
    provider_->create_browser(top_, {0, 0, 400, 300}, *listener_, *browser_);
    ASSERT_TRUE(browser_->IsValid());
    ASSERT_TRUE(pump_until([] { return (*listener_)->wait_for("ready window", 1, 0ms); }, 60s));
  }

  static void TearDownTestSuite() {
    if (browser_) browser_->DestroyBrowser();
    if (manager_) manager_->ReleasePlugins();
    if (top_) gtk_widget_destroy(top_);
    pump_until([] { return false; }, 50ms);
    delete browser_;
    delete listener_;
    delete manager_;
    delete install_;
    delete server_;
  }

  void SetUp() override {
    if (browser_ == nullptr || !browser_->IsValid()) GTEST_SKIP() << "no browser";
  }

  static recording_listener& listener() { return **listener_; }

  // Loads the page at path: its navigation, then its completion with the
  // page script ready (a completion before the navigation is another
  // load's).
  static void load(const std::string& path) {
    const std::string url = server_->url(path);
    const auto navigations = [&] {
      return listener().count("navigate " + url + " new") + listener().count("navigate " + url + " same");
    };
    const std::size_t navigated = navigations();
    const std::size_t completions = listener().count("complete");
    browser_->LoadUri(qv_test::wide(url));
    ASSERT_TRUE(pump_until([&] { return listener().count("complete") > completions; })) << url;
    ASSERT_GT(navigations(), navigated) << url << " completed before its navigation; " << calls_from();
  }

  // The listener's calls from `from` on (the last twenty when from is
  // not given), one per line: gtest's printing of the whole list stops
  // after its first thirty-two.
  static std::string calls_from(std::size_t from = std::string::npos) {
    const std::vector<std::string> calls = listener().calls();
    if (from == std::string::npos) from = calls.size() > 20 ? calls.size() - 20 : 0;
    std::string text = "calls from " + std::to_string(from) + ":";
    for (std::size_t i = from; i < calls.size(); ++i) text += "\n  " + std::to_string(i) + " " + calls[i];
    return text;
  }

  static std::string script(const tools::module_wstring& statement) {
    return narrow(browser_->GetContent()->run_script_and_wait(statement));
  }

  static qv_test::page_server* server_;
  static qv_test::install_folder* install_;
  static qvengine::IpPluginManager* manager_;
  static qvengine::PluginProvider* provider_;
  static GtkWidget* top_;
  static std::shared_ptr<recording_listener>* listener_;
  static qvengine::Browser* browser_;
};

qv_test::page_server* WebKitEngineE2eTest::server_ = nullptr;
qv_test::install_folder* WebKitEngineE2eTest::install_ = nullptr;
qvengine::IpPluginManager* WebKitEngineE2eTest::manager_ = nullptr;
qvengine::PluginProvider* WebKitEngineE2eTest::provider_ = nullptr;
GtkWidget* WebKitEngineE2eTest::top_ = nullptr;
std::shared_ptr<recording_listener>* WebKitEngineE2eTest::listener_ = nullptr;
qvengine::Browser* WebKitEngineE2eTest::browser_ = nullptr;

TEST_F(WebKitEngineE2eTest, PageLoadsAndThePageScriptIsInjectedAndAnswersOk) {
  ASSERT_NE(qvengine::get_global_application_settings().page_script.find(u"_QV"),
            tools::module_wstring::npos);
  load("/layout");
  const std::string url = server_->url("/layout");
  const auto calls = listener().calls();
  const auto at = [&](const std::string& line) {
    return std::find(calls.begin(), calls.end(), line) - calls.begin();
  };
  EXPECT_LT(at("navigate " + url + " new"), at("load_started"));
  EXPECT_LT(at("load_started"), at("complete"));
  // Completion is reported once the injection phase ended with "OK".
  EXPECT_TRUE(browser_->IsJsReady());
  ASSERT_TRUE(pump_until([] { return browser_->GetLoadProgress() == 100; }));
  EXPECT_EQ(script(u"return document.title;"), "E2E");
  // Injecting again keeps the installed object and answers "OK" again.
  EXPECT_EQ(script(qvengine::get_global_application_settings().page_script), "OK");
  EXPECT_EQ(script(u"return String(_QV.version);"), "1");
}

TEST_F(WebKitEngineE2eTest, ConsoleLineOfThePageArrivesOnce) {
  const std::string line = "console e2e page line 7";
  const std::size_t before = listener().count(line);
  load("/layout");
  ASSERT_TRUE(pump_until([&] { return listener().count(line) > before; })) << calls_from();
  // A later line, written after the page's, arrives after it: by then every
  // copy of the page's line that was on its way has arrived too.
  browser_->GetContent()->run_script(u"console.log('e2e marker');");
  ASSERT_TRUE(pump_until([&] { return listener().count("console e2e marker") == 1u; }));
  EXPECT_EQ(listener().count(line), before + 1);
  // The page script captured nothing that its console poll could deliver a
  // second time.
  EXPECT_EQ(script(qvengine::page_script::kConsolePoll), "");
  // A second marker, written after that check, arrives after any copy of the
  // first that was still on its way.
  browser_->GetContent()->run_script(u"console.log('e2e marker 2');");
  ASSERT_TRUE(pump_until([&] { return listener().count("console e2e marker 2") == 1u; }));
  EXPECT_EQ(listener().count("console e2e marker"), 1u);
}

TEST_F(WebKitEngineE2eTest, PageSizeAndBoxModelMatchTheFixturesLayout) {
  load("/layout");
  browser_->RequestPageDimensions();
  // 1234 wide (the tall block); 10 + 3 + 5 + 100 + 7 + 3 + 30 above the
  // tall block's 2345.
  ASSERT_TRUE(pump_until([] { return listener().count("size 1234 2503") >= 1; }))
      << ::testing::PrintToString(listener().starting_with("size"));

  // The point (100, 60) lies inside the box.
  const std::string route = script(qvengine::page_script::find_element_on_point(100, 60));
  EXPECT_EQ(route, "/html:0/body:1/div:0");
  // Left of the box, in its margin, is the body.
  EXPECT_EQ(script(qvengine::page_script::find_element_on_point(20, 60)), "/html:0/body:1");

  qvengine::box_model box;
  ASSERT_TRUE(qvengine::page_script::read_box_model(
      browser_->GetContent()->run_script_and_wait(qvengine::page_script::box_model_of(qv_test::wide(route))),
      box));
  EXPECT_EQ(box.content_width, 200);
  EXPECT_EQ(box.content_height, 100);
  EXPECT_EQ(box.offset_left, 40);
  EXPECT_EQ(box.offset_top, 10);
  struct row {
    const char* name;
    qvengine::box_edges got;
    qvengine::box_edges want;  // top, bottom, left, right
  };
  const row rows[] = {{"margin", box.margin, {10, 30, 40, 20}},
                      {"padding", box.padding, {5, 7, 8, 6}},
                      {"border", box.border, {3, 3, 3, 3}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.got.top, r.want.top);
    EXPECT_EQ(r.got.bottom, r.want.bottom);
    EXPECT_EQ(r.got.left, r.want.left);
    EXPECT_EQ(r.got.right, r.want.right);
  }
}

TEST_F(WebKitEngineE2eTest, CssPackageChangesTheComputedColourOfAnElement) {
  load("/layout");
  const tools::module_wstring colour = u"return getComputedStyle(document.getElementById('box')).color;";
  const tools::module_wstring background =
      u"return getComputedStyle(document.getElementById('tall')).backgroundColor;";
  ASSERT_EQ(script(colour), "rgb(0, 0, 255)");
  css::css_package package(css::CssStyleSheetAddress::inline_page_style(u"", 0),
                           u"#box { color: rgb(255, 0, 0) }");
  // A sheet the page does not link: its text is added to the page.
  package += css::css_package(css::CssStyleSheetAddress(qv_test::wide(server_->url("/extra.css"))),
                              u"#tall { background-color: rgb(0, 128, 0) }");
  browser_->UpdateCss(package);
  EXPECT_EQ(script(colour), "rgb(255, 0, 0)");
  EXPECT_EQ(script(background), "rgb(0, 128, 0)");
  // The layout block was left alone.
  EXPECT_EQ(script(u"return String(document.getElementById('box').offsetWidth);"), "220");
}

TEST_F(WebKitEngineE2eTest, AlertDoesNotBlockALaterScript) {
  load("/other");
  browser_->GetContent()->run_script(u"alert('nobody answers this');");
  EXPECT_EQ(script(u"alert('again'); 'after alert'"), "after alert");
  EXPECT_EQ(script(u"return String(alert('and again')) + ' after alert';"), "undefined after alert");
  EXPECT_EQ(script(u"return 'later script';"), "later script");
}

// The element at a point of the engine's pixels: WebKit zooms the page
// itself, and the page script finds the element under the same pixel at
// any zoom, also in a document loaded after the zoom changed.
TEST_F(WebKitEngineE2eTest, TheElementAtAPointIsTheOneUnderThatPixelAtAnyZoom) {
  load("/layout");
  // The box: 40 pixels from the left, 10 from the top, 214 x 115 with its
  // padding and border; the tall block starts 30 pixels below it.
  const char16_t kBox[] = u"return _QV.env.findElementOnPoint(%X, %Y);";
  auto at = [&](int x, int y) {
    std::u16string statement = kBox;
    statement.replace(statement.find(u"%X"), 2, qv_test::wide(std::to_string(x)).c_str());
    statement.replace(statement.find(u"%Y"), 2, qv_test::wide(std::to_string(y)).c_str());
    return script(tools::module_wstring(statement.c_str()));
  };
  EXPECT_EQ(at(100, 50), "/html:0/body:1/div:0");
  EXPECT_EQ(at(200, 140), "/html:0/body:1");
  browser_->SetZoomLevel(2.0f);
  EXPECT_EQ(at(200, 140), "/html:0/body:1/div:0");
  EXPECT_EQ(at(200, 280), "/html:0/body:1");
  load("/other");
  load("/layout");
  EXPECT_EQ(at(200, 140), "/html:0/body:1/div:0");
  browser_->SetZoomLevel(1.0f);
  EXPECT_EQ(at(200, 140), "/html:0/body:1");
}

// Right clicks open no menu of WebKit's own, also a quick second one that
// the toolkit reports as a double click: the program shows its own context
// menu for them, which can open only while no other client holds the
// pointer and the keyboard.
TEST_F(WebKitEngineE2eTest, RightClicksOpenNoMenuOfWebKitsOwn) {
  load("/other");
  int left = 0, top = 0;
  gdk_window_get_origin(gtk_widget_get_window(top_), &left, &top);
  auto releases = [] {
    std::size_t n = 0;
    for (const std::string& call : listener().calls()) n += call.rfind("button 1 1 ", 0) == 0 ? 1 : 0;
    return n;
  };
  const std::size_t before = releases();
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(left + 60, top + 40) + " click --repeat 2 --delay 80 3"));
  ASSERT_TRUE(pump_until([&] { return releases() == before + 2; }));
  // WebKit has dealt with the clicks: a menu it opened for them is up by
  // the time a later script of the page answers.
  EXPECT_EQ(script(u"return 'after the clicks';"), "after the clicks");
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  const GdkGrabStatus status = gdk_seat_grab(seat, gtk_widget_get_window(top_), GDK_SEAT_CAPABILITY_ALL, TRUE,
                                             nullptr, nullptr, nullptr, nullptr);
  if (status == GDK_GRAB_SUCCESS) gdk_seat_ungrab(seat);
  EXPECT_EQ(status, GDK_GRAB_SUCCESS) << "another client holds the pointer or the keyboard";
}

// An address typed without its scheme, as the address bar hands it on,
// loads the page from the server.
TEST_F(WebKitEngineE2eTest, AnAddressWithoutItsSchemeLoadsThePageOverHttp) {
  load("/layout");
  const std::string url = server_->url("/other");
  const std::string typed = url.substr(std::string("http://").size());
  ASSERT_EQ(typed.rfind("127.0.0.1:", 0), 0u);
  const std::size_t asked = server_->count("/other");
  const std::size_t completions = listener().count("complete");
  const std::size_t navigations = listener().count("navigate " + url + " new");
  browser_->LoadUri(qv_test::wide(typed));
  ASSERT_TRUE(pump_until([&] { return listener().count("complete") > completions; })) << calls_from();
  EXPECT_EQ(server_->count("/other"), asked + 1) << ::testing::PrintToString(server_->requests());
  EXPECT_EQ(listener().count("navigate " + url + " new"), navigations + 1) << calls_from();
  EXPECT_EQ(script(u"return document.title;"), "Other");
}

// Stop before the page asked for has come: the load ends at once, and the
// page shown stays with its script.
TEST_F(WebKitEngineE2eTest, StopEndsALoadHeldBackBeforeItsNavigation) {
  load("/other");
  ASSERT_TRUE(pump_until([] { return browser_->GetLoadProgress() == 100; }));
  const std::string slow = server_->url("/slow");
  browser_->LoadUri(qv_test::wide(slow));
  ASSERT_TRUE(pump_until([] { return server_->count("/slow") == 1u; }));
  EXPECT_LT(browser_->GetLoadProgress(), 100) << "the held page loads";
  browser_->Stop();
  EXPECT_EQ(browser_->GetLoadProgress(), 100) << "the stopped load's progress";
  EXPECT_TRUE(browser_->IsJsReady()) << "the page shown keeps its script";
  EXPECT_EQ(script(u"return document.title;"), "Other");
  // Nothing more comes of the stopped load, also once the server answers.
  server_->release_held();
  load("/layout");
  EXPECT_EQ(listener().count("navigate " + slow + " new"), 0u) << calls_from();
}

// A load asked for while another is under way: WebKit ends the first with a
// completion of its own, which is not taken for the second's.
TEST_F(WebKitEngineE2eTest, TheCompletionOfAReplacedLoadIsNotTheNewLoads) {
  load("/other");
  const std::string slow = server_->url("/slow");
  const std::size_t asked = server_->count("/slow");
  browser_->LoadUri(qv_test::wide(slow));
  ASSERT_TRUE(pump_until([&] { return server_->count("/slow") == asked + 1; }));
  const std::size_t mark = listener().calls().size();
  load("/layout");
  const std::vector<std::string> calls = listener().calls();
  const std::string navigation = "navigate " + server_->url("/layout") + " new";
  const auto first = [&](const std::string& line) {
    return std::find(calls.begin() + mark, calls.end(), line) - calls.begin();
  };
  EXPECT_LT(first(navigation), first("complete")) << calls_from(mark);
  EXPECT_EQ(listener().count("navigate " + slow + " new"), 0u);
  server_->release_held();
}

// A script address asked for while a page is held back: WebKit gives up
// that load for it, and the load ends without a page.
TEST_F(WebKitEngineE2eTest, AScriptAddressThatEndsAHeldLoadEndsItsProgress) {
  load("/other");
  const std::string slow = server_->url("/slow");
  const std::size_t asked = server_->count("/slow");
  browser_->LoadUri(qv_test::wide(slow));
  ASSERT_TRUE(pump_until([&] { return server_->count("/slow") == asked + 1; }));
  const std::size_t completions = listener().count("complete");
  browser_->LoadUri(u"javascript:void(document.title = 'held')");
  ASSERT_TRUE(pump_until([&] { return listener().count("complete") > completions; })) << calls_from();
  ASSERT_TRUE(pump_until([] { return browser_->GetLoadProgress() == 100; }));
  EXPECT_TRUE(browser_->IsJsReady()) << "the page shown keeps its script";
  // The script runs in the page shown, on WebKit's time: the load's end
  // may come first on a busy machine.
  EXPECT_TRUE(pump_until([] { return script(u"return document.title;") == "held"; }))
      << script(u"return document.title;");
  server_->release_held();
}

// A script address runs in the page shown: no navigation and no completion
// come, and the page stays loaded with its script.
TEST_F(WebKitEngineE2eTest, AScriptAddressRunsInThePageShownAndLeavesItsLoadComplete) {
  load("/other");
  ASSERT_TRUE(pump_until([] { return browser_->GetLoadProgress() == 100; }));
  const std::size_t navigations = listener().calls().size();
  browser_->LoadUri(u"javascript:void(document.title = 'ran')");
  EXPECT_EQ(browser_->GetLoadProgress(), 100);
  EXPECT_TRUE(browser_->IsJsReady());
  ASSERT_TRUE(pump_until([] { return script(u"return document.title;") == "ran"; }));
  EXPECT_EQ(browser_->GetLoadProgress(), 100);
  const std::vector<std::string> calls = listener().calls();
  for (std::size_t i = navigations; i < calls.size(); ++i)
    EXPECT_NE(calls[i].rfind("navigate ", 0), 0u) << calls[i];
}

// Last: the host ends here.
TEST_F(WebKitEngineE2eTest, KilledHostShowsTheCrashTextAndLeavesNoWebKitProcess) {
  load("/other");
  const pid_t host = provider_->host_pid();
  std::vector<pid_t> helpers;
  for (const auto& [pid, name] : qv_test::descendants(host))
    if (name.rfind("WebKit", 0) == 0) helpers.push_back(pid);
  ASSERT_FALSE(helpers.empty());
  auto window = provider_->embedding_window_of(browser_->browser_id());
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->status_text().empty());

  ASSERT_EQ(::kill(host, SIGKILL), 0);
  ASSERT_TRUE(pump_until([] { return provider_->process_status() == qvengine::process_status::crashed; }));
  gtk_widget_queue_draw(window->widget());
  ASSERT_TRUE(pump_until([&] { return !window->status_text().empty(); }));
  EXPECT_EQ(window->status_text(), tools::module_wstring(qvengine::IpEmbeddingWindow::kCrashedText));

  EXPECT_TRUE(pump_until(
      [&] {
        for (pid_t pid : helpers)
          if (!qv_test::process_ended(pid)) return false;
        return true;
      },
      10s));
  EXPECT_TRUE(qv_test::descendants(host).empty());
  window.reset();
}

}  // namespace
