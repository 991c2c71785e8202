// Engine browsers end to end with the real plugrun and the test engine (no
// display): browser requests, host events reaching the listener, the
// browser content's load tracking and page script, the facade, and the
// failure paths.

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/application_settings.h"
#include "engine/browser.h"
#include "engine/browser_content.h"
#include "engine/css_package.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_process.h"
#include "engine/plugin_provider.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/engine/browser_test_support.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using qv_test::install_folder;
using qv_test::recording_listener;
using qvengine::Browser;
using qvengine::IpPluginManager;
using qvengine::PluginProvider;

tools::module_vector<tools::module_wstring> none() {
  return tools::module_vector<tools::module_wstring>();
}

using qv_test::journal;
using qv_test::sync;

class BrowserRequestsTest : public ::testing::Test {
 protected:
  void start(const std::string& entry = "name=Test Engine\n") {
    install_folder::set_entries({entry});
    qvengine::plugin_manager_environment environment = install_folder::environment();
    environment.content = timing_;
    environment.watch.is_being_debugged = [this](pid_t) { return watchdog_held_.load(); };
    manager_ = std::make_unique<IpPluginManager>(environment);
    unsigned invalid = 0;
    manager_->LoadPlugins(none(), &invalid, 1);
    ASSERT_EQ(manager_->browser_plugins().size(), 1u);
    provider_ = manager_->browser_plugins().at(0).get();
  }
  void TearDown() override {
    if (manager_) manager_->ReleasePlugins();
  }

  install_folder install;
  // The periods and waits of the browser contents start() makes.
  qvengine::content_timing timing_;
  // While set, the host's watchdog leaves it alone, as it does a host in a
  // debugger: no pings, and it opens or closes nothing of its channel.
  std::atomic<bool> watchdog_held_{false};
  std::unique_ptr<IpPluginManager> manager_;
  PluginProvider* provider_ = nullptr;
};

// ---------------------------------------------------------------------------
// Provider: requests and events

TEST_F(BrowserRequestsTest, EventsReachTheListenerWithTheirArgumentsInArrivalOrder) {
  start();
  auto listener = std::make_shared<recording_listener>();
  const int id = provider_->create_browser_for(nullptr, {0, 0, 800, 600}, listener);
  EXPECT_EQ(id, 1);
  // Without a display the engine's window is 0.
  ASSERT_TRUE(listener->wait_for("ready null"));

  provider_->load_uri(u"http://a.test/page", id);
  ASSERT_TRUE(listener->wait_for("complete"));
  provider_->load_uri(u"http://b.test/", id);
  ASSERT_TRUE(listener->wait_for("complete", 2));
  const std::vector<std::string> expected = {
      "ready null", "navigate http://a.test/page new", "console testengine: loaded http://a.test/page",
      "complete",   "navigate http://b.test/ new",     "console testengine: loaded http://b.test/",
      "complete"};
  EXPECT_EQ(listener->calls(), expected);
  EXPECT_EQ(journal(*provider_, "CreateBrowser").size(), 1u);
  EXPECT_EQ(journal(*provider_, "LoadUri").size(), 2u);
}

TEST_F(BrowserRequestsTest, EveryRequestReachesThePluginWithItsFields) {
  start();
  auto listener = std::make_shared<recording_listener>();
  const int id = provider_->create_browser_for(nullptr, {0, 0, 800, 600}, listener);
  ASSERT_TRUE(listener->wait_for("ready null"));
  provider_->set_position_and_size({5, 6, 300, 200}, true, id);
  provider_->refresh(true, id);
  provider_->stop(id);
  provider_->set_zoom_level(1.5f, id);
  provider_->clipboard_action(plugin_api::clipboard_action::cut, id);
  provider_->run_javascript(u"document.title", id, false);
  sync(*provider_, id);

  struct row {
    const char* prefix;
    const char* contains;
  };
  const row rows[] = {{"CreateBrowser", "800"},
                      {"SetPositionAndSize", "300"},
                      {"Reload", " 1"},
                      {"Stop", "Stop"},
                      {"SetZoomLevel", "1.5"},
                      {"ClipboardAction", " 2"},
                      {"RunJavaScript", "document.title"}};
  for (const row& r : rows) {
    const auto lines = journal(*provider_, r.prefix);
    ASSERT_FALSE(lines.empty()) << r.prefix;
    EXPECT_NE(lines.front().find(r.contains), std::string::npos) << lines.front();
  }
}

TEST_F(BrowserRequestsTest, DestroyedBrowserHearsNothingMoreAndIdsAreNeverReused) {
  start();
  auto first = std::make_shared<recording_listener>();
  const int id = provider_->create_browser_for(nullptr, {0, 0, 100, 100}, first);
  ASSERT_TRUE(first->wait_for("ready null"));
  provider_->load_uri(u"http://a.test/", id);
  provider_->destroy_browser(id);
  // Event 1002 forgets the record.
  ASSERT_TRUE(qv_test::eventually([&] { return !provider_->has_browser(id); }));
  EXPECT_EQ(journal(*provider_, "DestroyBrowser").size(), 1u);
  // Nothing after the destruction reached the listener, not even the
  // destruction itself.
  for (const auto& call : first->calls()) EXPECT_NE(call, "destroyed");

  auto second = std::make_shared<recording_listener>();
  EXPECT_EQ(provider_->create_browser_for(nullptr, {0, 0, 100, 100}, second), 2);
  ASSERT_TRUE(second->wait_for("ready null"));
  EXPECT_EQ(first->starting_with("ready").size(), 1u);
}

TEST_F(BrowserRequestsTest, DestroyRightAfterCreateLeavesNoBrowserInTheHost) {
  start();
  // Whether the creation had gone out before the destruction or not, the
  // host ends with no browser and the provider with no record.
  std::vector<int> ids;
  for (int i = 0; i < 20; ++i) {
    const int id =
        provider_->create_browser_for(nullptr, {0, 0, 10, 10}, std::make_shared<recording_listener>());
    provider_->destroy_browser(id);
    ids.push_back(id);
  }
  for (int id : ids) ASSERT_TRUE(qv_test::eventually([&] { return !provider_->has_browser(id); })) << id;
  // Every browser the host made, it also destroyed.
  ASSERT_TRUE(qv_test::eventually([&] {
    return journal(*provider_, "CreateBrowser").size() == journal(*provider_, "DestroyBrowser").size();
  }));
}

TEST_F(BrowserRequestsTest, RepaintRequestsCoalesceToOneInFlight) {
  // The engine takes its time over every redraw, so the three wishes below
  // all come while the first is in flight: a host that answers at once
  // could otherwise reply between two of them.
  start("name=T\nhang=Redraw\nhang_ms=500\n");
  auto listener = std::make_shared<recording_listener>();
  const int id = provider_->create_browser_for(nullptr, {0, 0, 100, 100}, listener);
  ASSERT_TRUE(listener->wait_for("ready null"));
  bool found = false;
  provider_->q_set_string(9001, u"", &found);
  provider_->force_repaint(id);
  provider_->force_repaint(id);
  provider_->force_repaint(id);
  // One at once, one more when the first reply came; then quiet.
  ASSERT_TRUE(qv_test::eventually([&] { return journal(*provider_, "Redraw").size() >= 2; }));
  sync(*provider_, id);
  sync(*provider_, id);
  EXPECT_EQ(journal(*provider_, "Redraw").size(), 2u);
  // The second reply cleared the flight: a new wish sends again.
  provider_->force_repaint(id);
  ASSERT_TRUE(qv_test::eventually([&] { return journal(*provider_, "Redraw").size() == 3; }));
}

// ---------------------------------------------------------------------------
// Failure paths

TEST_F(BrowserRequestsTest, DeadHostAnswersAtOnceOnTheCallersThread) {
  start();
  auto listener = std::make_shared<recording_listener>();
  const int id = provider_->create_browser_for(nullptr, {0, 0, 100, 100}, listener);
  ASSERT_TRUE(listener->wait_for("ready null"));
  ASSERT_EQ(::kill(provider_->host_pid(), SIGKILL), 0);
  ASSERT_TRUE(qv_test::eventually(
      [&] { return qvengine::process_status::is_process_gone(provider_->process_status()); }));

  // The load that cannot be sent reports itself, before load_uri returns.
  provider_->load_uri(u"http://gone.test/", id);
  const std::vector<std::string> calls = listener->calls();
  ASSERT_GE(calls.size(), 2u);
  const std::vector<std::string> tail(calls.end() - 2, calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"navigate http://gone.test/ new", "complete"}));

  // A script with an answer gets exactly one, empty, at once.
  int answers = 0;
  tools::module_wstring answer = u"unset";
  provider_->run_javascript(u"return 1;",
                            tools::ipc::make_cancellable_response_handler([&](tools::ipc::imessage m) {
                              ++answers;
                              answer.clear();
                              m.read_wstring(answer);
                            }),
                            id, false);
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(answer.empty());
  EXPECT_FALSE(provider_->query_page_size(tools::ipc::cancellable_response_handler(), id));
}

TEST_F(BrowserRequestsTest, CreationInACrashedHostReportsAFailedBrowser) {
  start();
  ASSERT_EQ(::kill(provider_->host_pid(), SIGKILL), 0);
  ASSERT_TRUE(qv_test::eventually(
      [&] { return qvengine::process_status::is_process_gone(provider_->process_status()); }));
  auto listener = std::make_shared<recording_listener>();
  provider_->create_browser_for(nullptr, {0, 0, 100, 100}, listener);
  ASSERT_TRUE(listener->wait_for("ready null"));
}

// ---------------------------------------------------------------------------
// Content and facade

class BrowserContentTest : public BrowserRequestsTest {
 protected:
  void SetUp() override {
    qvengine::get_global_application_settings().page_script = u"/* page script */ 'OK';";
  }
  void TearDown() override {
    qvengine::get_global_application_settings().page_script.clear();
    browser_.DestroyBrowser();
    BrowserRequestsTest::TearDown();
  }
  void create() {
    listener_ = std::make_shared<recording_listener>();
    provider_->create_browser(nullptr, {0, 0, 640, 480}, listener_, browser_);
    ASSERT_TRUE(browser_.IsValid());
    ASSERT_TRUE(listener_->wait_for("ready null"));
  }
  // An engine whose reports wait while the file hold exists and that gives
  // up loads of gone.test, with a browser showing http://a.test/ complete;
  // options adds to the engine's parameters.
  void show_first_page_holding_on(const std::string& hold, const std::string& options = "") {
    start("name=T\npageless=gone\nhold_file=" + hold + "\n" + options);
    create();
    browser_.LoadUri(u"http://a.test/");
    ASSERT_TRUE(listener_->wait_for("complete"));
    ASSERT_TRUE(qv_test::eventually([&] { return browser_.GetLoadProgress() == 100; }));
  }
  // Ends the browser and its engine, for a case that starts another.
  void finish() {
    browser_.DestroyBrowser();
    manager_->ReleasePlugins();
    manager_.reset();
  }
  std::shared_ptr<recording_listener> listener_;
  Browser browser_;
};

// The engines a case that ends loads without a page runs with: one that
// numbers its loads, and one built before the numbers.
const char* const kNumberings[] = {"", "unnumbered=1\n"};

TEST_F(BrowserContentTest, LoadReportsNavigationThenLoadStartThenCompletionAndTheScriptIsReady) {
  start();
  create();
  EXPECT_EQ(browser_.browser_id(), 1);
  browser_.LoadUri(u"http://a.test/");
  ASSERT_TRUE(listener_->wait_for("complete"));
  const auto calls = listener_->calls();
  const auto at = [&](const std::string& line) {
    return std::find(calls.begin(), calls.end(), line) - calls.begin();
  };
  EXPECT_LT(at("navigate http://a.test/ new"), at("load_started"));
  EXPECT_LT(at("load_started"), at("complete"));
  EXPECT_TRUE(browser_.IsJsReady());
  // The line the engine reported while the page script was being injected
  // reaches the view once, after the page's load start.
  const std::string loaded = "console testengine: loaded http://a.test/";
  ASSERT_TRUE(listener_->wait_for(loaded));
  const auto later = listener_->calls();
  EXPECT_EQ(std::count(later.begin(), later.end(), loaded), 1);
  EXPECT_GT(std::find(later.begin(), later.end(), loaded) - later.begin(),
            std::find(later.begin(), later.end(), "load_started") - later.begin());
  ASSERT_TRUE(qv_test::eventually([&] { return browser_.GetLoadProgress() == 100; }));

  // The same address again: the navigation says so.
  browser_.Reload(false);
  EXPECT_EQ(browser_.GetLoadProgress(), 0);
  ASSERT_TRUE(listener_->wait_for("navigate http://a.test/ same"));
}

// The worker reports what the host's events bring as they arrive, not at
// its next period: with every period longer than any test run, the load
// start, the completion and the page's console line still come, and the
// page script was injected.
TEST_F(BrowserContentTest, ReportsFollowTheHostsEventsWithoutWaitingForAPeriod) {
  timing_.worker_period = std::chrono::hours(1);
  timing_.load_status_poll = std::chrono::hours(1);
  timing_.console_poll = std::chrono::hours(1);
  timing_.selection_poll = std::chrono::hours(1);
  struct row {
    const char* options;
    const char* why;
  };
  const row rows[] = {
      {"name=T\n", "injected at the navigation"},
      {"name=T\nwait_for_document=1\n", "injected at the completion"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    start(r.options);
    create();
    browser_.LoadUri(u"http://a.test/");
    ASSERT_TRUE(listener_->wait_for("complete"));
    EXPECT_TRUE(browser_.IsJsReady());
    ASSERT_TRUE(listener_->wait_for("console testengine: loaded http://a.test/"));
    const auto calls = listener_->calls();
    const auto at = [&](const std::string& line) {
      return std::find(calls.begin(), calls.end(), line) - calls.begin();
    };
    EXPECT_LT(at("navigate http://a.test/ new"), at("load_started"));
    EXPECT_LT(at("load_started"), at("complete"));
    browser_.DestroyBrowser();
    manager_->ReleasePlugins();
    manager_.reset();
  }
}

TEST_F(BrowserContentTest, FacadeStatementsReachThePageExactly) {
  start();
  create();
  browser_.LoadUri(u"http://a.test/");
  ASSERT_TRUE(qv_test::eventually([&] { return browser_.IsJsReady(); }));
  bool found = false;
  provider_->q_set_string(9001, u"", &found);

  struct row {
    std::function<void()> call;
    std::string statement;
  };
  const std::vector<row> rows = {
      {[&] { browser_.HideInspectorMark(); }, "_QV.inspector.hideOutline('inspect', true);"},
      {[&] { browser_.MarkHtmlElement(nullptr, false); }, "_QV.inspector.hideOutline();"},
      {[&] { browser_.StopElementMarkingListening(); }, "_QV.inspector.stop();"},
      {[&] { browser_.SelectElementAt(-5, 12); }, "return _QV.env.findElementOnPoint(-5, 12);"},
  };
  for (const row& r : rows) {
    provider_->q_set_string(9001, u"", &found);
    r.call();
    sync(*provider_, browser_.browser_id());
    const auto lines = journal(*provider_, "RunJavaScript");
    ASSERT_GE(lines.size(), 2u) << r.statement;
    EXPECT_EQ(lines.front(), "RunJavaScript 101 " + r.statement);
  }
  // A flag set: nothing at all.
  provider_->q_set_string(9001, u"", &found);
  browser_.MarkHtmlElement(nullptr, true);
  sync(*provider_, browser_.browser_id());
  EXPECT_EQ(journal(*provider_, "RunJavaScript").size(), 1u);
}

TEST_F(BrowserContentTest, PageSizeComesFromThePluginOrFromThePageScriptAtTheZoom) {
  start("name=T\npage_size=800,900\n");
  create();
  browser_.LoadUri(u"http://a.test/");
  ASSERT_TRUE(qv_test::eventually([&] { return browser_.IsJsReady(); }));
  browser_.RequestPageDimensions();
  ASSERT_TRUE(listener_->wait_for("size 800 900"));
  // The page script measures the same page, and reports its height with
  // the margin the engine adds.
  browser_.GetContent()->request_page_size(true);
  ASSERT_TRUE(listener_->wait_for("size 800 905"));

  // Zoomed, both measure the zoomed page.
  browser_.SetZoomLevel(1.5f);
  browser_.RequestPageDimensions();
  ASSERT_TRUE(listener_->wait_for("size 1200 1350"));
  browser_.GetContent()->request_page_size(true);
  ASSERT_TRUE(listener_->wait_for("size 1200 1355"));
  // Each answer reported once, after the preliminary empty ones of the
  // script path.
  const auto sizes = listener_->starting_with("size");
  EXPECT_EQ(sizes, (std::vector<std::string>{"size 800 900", "size 0 0", "size 0 5", "size 800 905",
                                             "size 1200 1350", "size 0 0", "size 0 5", "size 1200 1355"}));
}

TEST_F(BrowserContentTest, FacadeThatLetGoIsNotValidAndSendsNothing) {
  Browser empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.GetLoadProgress(), 0);
  EXPECT_EQ(empty.getListener(), nullptr);
  EXPECT_EQ(empty.GetContent(), nullptr);
  EXPECT_EQ(empty.GetBrowserPlugin(), nullptr);
  EXPECT_FALSE(empty.EnablePluginScript(true));
  EXPECT_TRUE(empty.DebugGetUniqueIdentifier().empty());
  empty.LoadUri(u"http://a.test/");
  empty.SelectElementAt(1, 2);
  EXPECT_NO_THROW(empty.RequestLayoutInfo(nullptr));

  start();
  create();
  Browser copy = browser_;
  browser_.DestroyBrowser();
  EXPECT_FALSE(browser_.IsValid());
  // The copy still holds the browser.
  EXPECT_TRUE(copy.IsValid());
  EXPECT_TRUE(provider_->has_browser(1));
  EXPECT_THROW(copy.RequestLayoutInfo(nullptr), std::invalid_argument);
  copy.DestroyBrowser();
  ASSERT_TRUE(qv_test::eventually([&] { return !provider_->has_browser(1); }));
  EXPECT_EQ(journal(*provider_, "DestroyBrowser").size(), 1u);
}

TEST_F(BrowserContentTest, ScriptThatNeverAnswersLeavesThePageWithoutScriptButReported) {
  timing_.script_wait = std::chrono::milliseconds(50);
  start("name=T\nno_answer=1\n");
  create();
  browser_.LoadUri(u"http://a.test/");
  ASSERT_TRUE(listener_->wait_for("complete", 1, std::chrono::milliseconds(30000)));
  EXPECT_FALSE(browser_.IsJsReady());
  EXPECT_EQ(listener_->starting_with("load_started").size(), 1u);
}

TEST_F(BrowserContentTest, StartedStatementsAreOutBeforeAnyAnswerIsAwaited) {
  start();
  create();
  qvengine::detail2::BrowserContent* content = browser_.GetContent();
  ASSERT_NE(content, nullptr);
  // The host is stopped: nothing can be answered until it goes on. Its
  // watchdog leaves it alone meanwhile (on a loaded machine it could find
  // the stopped host not responding and close its channel, which answers
  // every statement at once, empty).
  const pid_t host = provider_->host_pid();
  watchdog_held_ = true;
  ASSERT_EQ(::kill(host, SIGSTOP), 0);
  const auto before = std::chrono::steady_clock::now();
  // The test engine answers it with the page size, page script or not.
  const tools::module_wstring size =
      u"var html = document.getElementsByTagName(\"html\")[0], width, height; return 1;";
  qvengine::detail2::pending_answer first = content->start_script(size);
  qvengine::detail2::pending_answer second = content->start_script(size);
  const auto after = std::chrono::steady_clock::now();
  EXPECT_FALSE(first.answered());
  EXPECT_FALSE(second.answered());
  // Each deadline counts from its own start.
  EXPECT_GE(second.deadline(), before + timing_.script_wait);
  EXPECT_LE(second.deadline(), after + timing_.script_wait);
  ASSERT_EQ(::kill(host, SIGCONT), 0);
  watchdog_held_ = false;
  // Collected in any order.
  EXPECT_EQ(qv_test::narrow(second.wait()), "1024,2048");
  EXPECT_TRUE(first.answered());
  EXPECT_EQ(qv_test::narrow(first.wait()), "1024,2048");
  EXPECT_EQ(journal(*provider_, "RunJavaScript 101 var html").size(), 2u);

  // Nothing sent: answered, empty.
  const qvengine::detail2::pending_answer none;
  EXPECT_TRUE(none.answered());
  EXPECT_TRUE(none.wait().empty());
}

TEST_F(BrowserContentTest, WaitsEndAsSoonAsTheHostIsGone) {
  // A wait that would outlast the test run if it were waited out.
  timing_.script_wait = std::chrono::minutes(30);
  start("name=T\nno_answer=1\n");
  create();
  // A waited script that the engine never answers, then the host dies.
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    browser_.GetContent()->run_script_and_wait(u"return 1;");
    returned = true;
  });
  ASSERT_TRUE(qv_test::eventually([&] { return !journal(*provider_, "RunJavaScript").empty(); }));
  ASSERT_EQ(::kill(provider_->host_pid(), SIGKILL), 0);
  ASSERT_TRUE(qv_test::eventually([&] { return returned.load(); }));
  waiter.join();

  // A load that cannot be sent still ends in a completion report.
  ASSERT_TRUE(qv_test::eventually(
      [&] { return qvengine::process_status::is_process_gone(provider_->process_status()); }));
  browser_.LoadUri(u"http://a.test/");
  ASSERT_TRUE(listener_->wait_for("complete"));
}

// A load that cannot be sent yet (the watchdog has closed the send side of
// a host that looked not responding, and the host still runs) is not
// reported as done, which would lose it while the engine goes on showing
// its old page: it goes out once the host takes requests again, and the
// engine's own navigation and completion follow, with the page script in
// the new page.
TEST_F(BrowserContentTest, ALoadThatCannotBeSentYetGoesOutOnceTheHostTakesRequestsAgain) {
  start();
  create();
  browser_.LoadUri(u"http://a.test/");
  ASSERT_TRUE(listener_->wait_for("complete"));
  ASSERT_TRUE(browser_.IsJsReady());
  // The test engine notes each injection of the page script.
  const auto injections = [&] { return journal(*provider_, "Inject").size(); };
  ASSERT_EQ(injections(), 1u);

  // The side is closed and opened here as the watchdog does it; the
  // watchdog itself is held meanwhile, so that its own ping (which opens a
  // closed side for one try and closes it again) cannot close it again
  // after this case opened it.
  watchdog_held_ = true;
  tools::ipc::binary_message_queue& queue = provider_->ipc_channel().queue();
  queue.set_closed_flags(tools::ipc::binary_message_queue::send_side_closed);
  browser_.LoadUri(u"http://b.test/");
  EXPECT_TRUE(listener_->starting_with("navigate http://b.test/").empty()) << "reported before it was sent";
  EXPECT_FALSE(listener_->wait_for("complete", 2, std::chrono::milliseconds(300)));
  queue.set_closed_flags(0);
  watchdog_held_ = false;

  ASSERT_TRUE(listener_->wait_for("complete", 2));
  EXPECT_EQ(listener_->starting_with("navigate http://b.test/").size(), 1u);
  EXPECT_EQ(journal(*provider_, "LoadUri").size(), 2u);
  ASSERT_TRUE(qv_test::eventually([&] { return browser_.IsJsReady(); }));
  EXPECT_EQ(injections(), 2u);
  ASSERT_TRUE(qv_test::eventually([&] { return browser_.GetLoadProgress() == 100; }));
}

// Loads that end without a page of their own: a script address runs in the
// page shown, a load the engine gives up reports only its completion, and
// Stop ends a load whose page has not come. Each leaves the page shown
// complete, with its script, whether the engine numbers its loads or not.
TEST_F(BrowserContentTest, LoadsThatEndWithoutAPageLeaveThePageShownCompleteWithItsScript) {
  for (const char* numbering : kNumberings) {
    SCOPED_TRACE(numbering);
    qv_test::temp_dir dir;
    const std::string hold = dir.file("hold");
    ASSERT_NO_FATAL_FAILURE(show_first_page_holding_on(hold, numbering));
    ASSERT_TRUE(browser_.IsJsReady());

    browser_.LoadUri(u"javascript:void(0)");
    EXPECT_EQ(browser_.GetLoadProgress(), 100) << "a script address";
    EXPECT_TRUE(browser_.IsJsReady()) << "a script address";

    browser_.LoadUri(u"http://gone.test/");
    ASSERT_TRUE(listener_->wait_for("complete", 2)) << ::testing::PrintToString(listener_->calls());
    EXPECT_TRUE(qv_test::eventually([&] { return browser_.GetLoadProgress() == 100; })) << "a load given up";
    EXPECT_TRUE(browser_.IsJsReady()) << "a load given up";
    EXPECT_TRUE(listener_->starting_with("navigate http://gone.test/").empty());

    // The engine's reports wait while the hold file exists.
    std::ofstream(hold).put('1');
    browser_.LoadUri(u"http://b.test/");
    EXPECT_EQ(browser_.GetLoadProgress(), 0) << "a load under way";
    EXPECT_FALSE(browser_.IsJsReady()) << "a load under way";
    browser_.Stop();
    EXPECT_EQ(browser_.GetLoadProgress(), 100) << "a load stopped";
    EXPECT_TRUE(browser_.IsJsReady()) << "a load stopped";
    EXPECT_TRUE(listener_->starting_with("navigate http://b.test/").empty());
    // The test engine does not stop: its page comes after all, as a load.
    std::remove(hold.c_str());
    ASSERT_TRUE(listener_->wait_for("complete", 3));
    EXPECT_EQ(listener_->starting_with("navigate http://b.test/").size(), 1u);
    EXPECT_TRUE(qv_test::eventually([&] { return browser_.IsJsReady(); }));
    finish();
  }
}

// A load stopped before its page came still ends with a completion of its
// own from the engine, which may reach the content only after the next load
// was asked for: that load's completion is the one after its navigation,
// whether the engine numbers its loads or not.
TEST_F(BrowserContentTest, TheCompletionOfAStoppedLoadIsNotTheNextLoads) {
  for (const char* numbering : kNumberings) {
    SCOPED_TRACE(numbering);
    qv_test::temp_dir dir;
    const std::string hold = dir.file("hold");
    ASSERT_NO_FATAL_FAILURE(show_first_page_holding_on(hold, numbering));

    // The engine's reports wait while the hold file exists: the stopped
    // load's completion comes after the next load was asked for.
    std::ofstream(hold).put('1');
    browser_.LoadUri(u"http://gone.test/");
    browser_.Stop();
    EXPECT_EQ(browser_.GetLoadProgress(), 100) << "a load stopped";
    const std::size_t mark = listener_->calls().size();
    browser_.LoadUri(u"http://b.test/");
    std::remove(hold.c_str());
    ASSERT_TRUE(listener_->wait_for("complete", 2)) << ::testing::PrintToString(listener_->calls());
    const auto calls = listener_->calls();
    const auto first = [&](const std::string& line) {
      return std::find(calls.begin() + mark, calls.end(), line) - calls.begin();
    };
    EXPECT_LT(first("navigate http://b.test/ new"), first("complete")) << ::testing::PrintToString(calls);
    EXPECT_TRUE(qv_test::eventually([&] { return browser_.IsJsReady(); }));
    EXPECT_TRUE(qv_test::eventually([&] { return browser_.GetLoadProgress() == 100; }));
    finish();
  }
}

// An engine may end a load that another replaced only after that other's
// navigation: the end belongs to the replaced page and completes nothing of
// the page shown, which completes with its own end. The test engine ends
// each slow page only after the next load's navigation.
TEST_F(BrowserContentTest, ALateEndOfAReplacedLoadIsNotTheCompletionOfThePageAfterIt) {
  start("name=T\nlate_completion=slow\n");
  create();
  browser_.LoadUri(u"http://slow1.test/");
  ASSERT_TRUE(listener_->wait_for("console testengine: loaded http://slow1.test/"));
  // slow2's navigation comes with slow1's end after it, then its console
  // line: once that line is in, slow1's end has been handled.
  browser_.LoadUri(u"http://slow2.test/");
  ASSERT_TRUE(listener_->wait_for("console testengine: loaded http://slow2.test/"));
  const auto state = browser_.GetContent()->load_state();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(qv_test::narrow(state->url), "http://slow2.test/");
  EXPECT_FALSE(state->document_complete) << "slow1's end was taken for slow2's";

  const std::size_t mark = listener_->calls().size();
  browser_.LoadUri(u"http://b.test/");
  ASSERT_TRUE(listener_->wait_for("complete")) << ::testing::PrintToString(listener_->calls());
  const auto calls = listener_->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "complete"), 1) << ::testing::PrintToString(calls);
  const auto b = std::find(calls.begin() + mark, calls.end(), "navigate http://b.test/ new");
  EXPECT_LT(b, std::find(calls.begin(), calls.end(), "complete")) << "only b's own end completes a page";
  EXPECT_TRUE(qv_test::eventually([&] { return browser_.IsJsReady(); }));
  EXPECT_TRUE(qv_test::eventually([&] { return browser_.GetLoadProgress() == 100; }));
}

// A listener whose first "spam" console line blocks the content's worker
// until the test lets it go.
class blocking_listener : public recording_listener {
 public:
  void OnConsoleMessage(const char16_t* text) override {
    recording_listener::OnConsoleMessage(text);
    if (std::u16string(text).rfind(u"spam", 0) != 0) return;
    std::unique_lock<std::mutex> g(lock_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(g, [this] { return released_; });
  }
  void wait_entered() {
    std::unique_lock<std::mutex> g(lock_);
    ASSERT_TRUE(changed_.wait_for(g, std::chrono::seconds(20), [this] { return entered_; }));
  }
  void release() {
    std::lock_guard<std::mutex> g(lock_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

TEST_F(BrowserContentTest, ConsoleFloodKeepsTheNewestLinesAndDeliversThemAll) {
  start();
  auto listener = std::make_shared<blocking_listener>();
  provider_->create_browser(nullptr, {0, 0, 100, 100}, listener, browser_);
  ASSERT_TRUE(listener->wait_for("ready null"));
  browser_.LoadUri(u"http://a.test/");
  ASSERT_TRUE(listener->wait_for("complete"));

  // One line holds the worker; a flood comes meanwhile.
  auto spam = [&](std::int32_t count) {
    tools::ipc::omessage message = qvengine::make_message(qvengine::test_command_request{u"spam_console"});
    message.append_wstring(tools::module_wstring(u"amount"));
    message.append<std::int32_t>(count);
    message.append<std::uint8_t>(0);
    ASSERT_TRUE(provider_->ipc_channel().send(message));
  };
  spam(1);
  listener->wait_entered();
  spam(45);
  sync(*provider_, browser_.browser_id());
  // Every event task has run once a task posted after them has.
  provider_->dispatch_asynchronously([] {}).wait_for(boost::chrono::seconds(20));
  listener->release();

  // The first line, then only the newest 30 of those that came meanwhile.
  ASSERT_TRUE(listener->wait_for("console spam message......", 31))
      << listener->starting_with("console").size();
  browser_.LoadUri(u"http://b.test/");
  ASSERT_TRUE(listener->wait_for("load_started", 2));
  EXPECT_EQ(listener->starting_with("console spam").size(), 31u);
}

TEST_F(BrowserContentTest, CssPackageGivesOneStatementPerEntryInOrder) {
  start();
  create();
  browser_.LoadUri(u"http://a.test/");
  ASSERT_TRUE(qv_test::eventually([&] { return browser_.IsJsReady(); }));
  css::css_package package(css::CssStyleSheetAddress::inline_page_style(u"", 0), u"p { color: red }");
  package += css::css_package(css::CssStyleSheetAddress(u"http://a.test/s.css"), u"a { content: \"\\\"\" }");
  bool found = false;
  provider_->q_set_string(9001, u"", &found);
  browser_.UpdateCss(package);
  sync(*provider_, browser_.browser_id());
  const auto lines = journal(*provider_, "RunJavaScript");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "RunJavaScript 101 _QV.css.changeStyleBlock(0, \" p { color: red }\");");
  EXPECT_EQ(lines[1],
            "RunJavaScript 101 _QV.css.changeStyleSheet(\"http://a.test/s.css\", \" a { content: "
            "\\\"\\\\\\\"\\\" }\");");
}

// How the page script's injection ends. Injections into a document that is
// not complete yet are not counted as tries.
struct injection_case {
  const char* name;
  const char* options;
  std::vector<std::string> injections;  // the engine's journal, in order
  int tries;
  bool ready;
  // How often the content looks at the load status, in milliseconds. Cases
  // that count injections before the document completes leave the
  // completion event time to arrive between two looks.
  int poll_ms;
};

void PrintTo(const injection_case& c, std::ostream* out) {
  *out << '"' << c.options << '"';
}

// The content's load status is looked at as often as the case says in place
// of every half second, so the test takes the injections' own time, not the
// design's period.
class InjectionTest : public BrowserContentTest, public ::testing::WithParamInterface<injection_case> {
 protected:
  void SetUp() override {
    BrowserContentTest::SetUp();
    timing_.load_status_poll = std::chrono::milliseconds(GetParam().poll_ms);
    timing_.worker_period = std::chrono::milliseconds(1);
  }
};

TEST_P(InjectionTest, EndsAsTheAnswersSayAndTheLoadIsReportedOnce) {
  const injection_case& c = GetParam();
  start(std::string("name=T\npage_size_query=0\n") + c.options);
  create();
  bool found = false;
  provider_->q_set_string(9001, u"", &found);
  browser_.LoadUri(u"http://a.test/");
  ASSERT_TRUE(listener_->wait_for("complete"));

  // The injection phase is over once the load start is reported: the tries
  // made so far are all there will be.
  EXPECT_EQ(journal(*provider_, "Inject"), c.injections);
  const auto state = browser_.GetContent()->load_state();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->injection_tries.load(), c.tries);
  EXPECT_FALSE(state->injection_pending.load());
  EXPECT_EQ(browser_.IsJsReady(), c.ready);
  const std::vector<std::string> reports = {"navigate http://a.test/ new", "load_started", "complete"};
  std::vector<std::string> seen;
  for (const auto& call : listener_->calls())
    if (call.rfind("navigate", 0) == 0 || call == "load_started" || call == "complete") seen.push_back(call);
  EXPECT_EQ(seen, reports);

  // Page-script calls go out only when the script answered "OK".
  provider_->q_set_string(9001, u"", &found);
  browser_.HideInspectorMark();
  browser_.StartElementMarkingListening();
  browser_.UpdateCss(
      css::css_package(css::CssStyleSheetAddress::inline_page_style(u"", 0), u"p { margin: 0 }"));
  browser_.RequestPageDimensions();
  sync(*provider_, browser_.browser_id());
  std::vector<std::string> sent = journal(*provider_, "RunJavaScript");
  if (!c.ready) {
    EXPECT_EQ(sent, std::vector<std::string>{"RunJavaScript 101 return 1;"});
    EXPECT_TRUE(listener_->starting_with("size").empty());
    return;
  }
  for (const char* statement :
       {"_QV.inspector.hideOutline('inspect', true);", "_QV.inspector.hideOutline();",
        "_QV.inspector.start();", "_QV.css.changeStyleBlock(0, \" p { margin: 0 }\");",
        "return _QV.env.documentSizeStr();"}) {
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::string("RunJavaScript 101 ") + statement), sent.end())
        << statement;
  }
  ASSERT_TRUE(listener_->wait_for("size 1024 2053"));
}

const injection_case injection_cases[] = {
    // An engine that injects only into complete documents: every injection
    // is a try. "ERR" ends the injection at once.
    {"ErrEndsTheInjectionAtOnce",
     "wait_for_document=1\ninject_answer=ERR\n",
     {"Inject 101 ERR"},
     1,
     false,
     1},
    // Accepted in any case, on the third try.
    {"OkInAnyCaseOnTheThirdTry",
     "wait_for_document=1\ninject_fail=2\ninject_answer=ok\n",
     {"Inject 101 ", "Inject 101 ", "Inject 101 ok"},
     3,
     true,
     1},
    // Neither: seven tries, then the page stays without script.
    {"SevenTriesThenNoScript", "wait_for_document=1\ninject_answer=later\n",
     std::vector<std::string>(7, "Inject 101 later"), 7, false, 1},
    // Before the document is complete, "ERR" changes nothing and counts as
    // no try; the first try after completion ends it.
    {"ErrBeforeCompletionIsNoTry", "complete_after_injections=3\ninject_answer=ERR\n",
     std::vector<std::string>(4, "Inject 101 ERR"), 1, false, 200},
    // Before completion, an "OK" makes the script ready without a try.
    {"OkBeforeCompletionNeedsNoTry", "complete_after_injections=1\n", {"Inject 101 OK"}, 0, true, 200},
};

INSTANTIATE_TEST_SUITE_P(Answers, InjectionTest, ::testing::ValuesIn(injection_cases),
                         [](const ::testing::TestParamInfo<injection_case>& info) {
                           return info.param.name;
                         });

TEST_F(BrowserContentTest, AboutBlankIsNotInjected) {
  start();
  create();
  bool found = false;
  provider_->q_set_string(9001, u"", &found);
  browser_.LoadUri(u"ABOUT:blank");
  ASSERT_TRUE(listener_->wait_for("complete"));
  EXPECT_FALSE(browser_.IsJsReady());
  EXPECT_TRUE(journal(*provider_, "RunJavaScript").empty());
  ASSERT_TRUE(qv_test::eventually([&] { return browser_.GetLoadProgress() == 100; }));
}

}  // namespace
