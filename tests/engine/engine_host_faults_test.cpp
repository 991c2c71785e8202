// Engine hosts under faults, with the real plugrun and the test engine (no
// display): a released host is reaped as soon as it ends, with no manager
// left, a host that reads nothing holds no call of the user-interface
// thread beyond the script wait, and a load asked of a host that does not
// answer waits for it instead of being lost.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/application_settings.h"
#include "engine/browser.h"
#include "engine/catalogue/catalogue_messages.h"
#include "engine/child_process.h"
#include "engine/css_package.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/engine/browser_test_support.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/process_state.h"

namespace {

using qv_test::install_folder;
using qvengine::IpPluginManager;
using std::chrono::steady_clock;

tools::module_vector<tools::module_wstring> none() {
  return tools::module_vector<tools::module_wstring>();
}

// Whether pid is a child of ours not yet reaped; reaps nothing.
bool still_ours(pid_t pid) {
  siginfo_t info = {};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

class EngineHostFaultsTest : public ::testing::Test {
 protected:
  install_folder install;
};

TEST_F(EngineHostFaultsTest, AReleasedHostIsReapedOnceItEndsWithNoManagerLeft) {
  // A child of the program's own that has ended: the library never reaps it.
  std::string why;
  const pid_t other = qvengine::detail::spawn_process("/bin/true", {"/bin/true"}, &why);
  ASSERT_GT(other, 0) << why;
  siginfo_t info = {};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(other), &info, WEXITED | WNOWAIT), 0);

  install_folder::set_entries({""});
  pid_t host = -1;
  {
    IpPluginManager manager(install_folder::environment());
    manager.LoadPlugins(none(), nullptr, 1);
    ASSERT_EQ(manager.browser_plugins().size(), 1u);
    host = manager.browser_plugins().at(0)->host_pid();
    ASSERT_GT(host, 0);
    manager.ReleasePlugins();
  }
  // The host ends by itself after its shut-down request; nothing of the
  // library is asked to look after that, so only a reaper that waits on
  // the host's end itself takes it away (no later call of the library
  // comes to do it).
  const bool gone = qv_test::eventually([&] { return qv_test::process_state(host) == 0; });
  ASSERT_TRUE(gone) << "the host is still there, state " << qv_test::process_state(host);

  EXPECT_TRUE(still_ours(other));
  EXPECT_EQ(qvengine::detail::poll_child(other), qvengine::detail::child_state::ended);
}

// A stylesheet of about 256 KiB (twice that as UTF-16 on the wire): far more
// chunks than the queue holds.
std::u16string large_sheet(const std::u16string& rule) {
  std::u16string sheet;
  while (sheet.size() < 256 * 1024) sheet += rule;
  return sheet;
}

css::css_package page_style(const std::u16string& sheet) {
  return css::css_package(css::CssStyleSheetAddress::inline_page_style(u"", 0),
                          tools::module_wstring(sheet.begin(), sheet.end()));
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

class StoppedHostTest : public EngineHostFaultsTest {
 protected:
  static constexpr std::chrono::milliseconds kScriptWait{2000};
  static constexpr std::chrono::seconds kWithinTheScriptWait{20};

  void SetUp() override {
    qvengine::get_global_application_settings().page_script = u"/* page script */ 'OK';";
  }
  void TearDown() override {
    if (host_ > 0) ::kill(host_, SIGCONT);
    browser_.DestroyBrowser();
    if (manager_) manager_->ReleasePlugins();
    qvengine::get_global_application_settings().page_script.clear();
  }

  // A manager of the test engine with the watch and content settings given
  // (no console or selection polls: each would take a queue place), a
  // browser, and its first page loaded with the page script ready. This
  // thread made the manager: it is the user-interface thread.
  void StartWithOneBrowser(qvengine::plugin_manager_environment environment) {
    environment.content.console_poll = std::chrono::hours(1);
    environment.content.selection_poll = std::chrono::hours(1);
    manager_ = std::make_unique<IpPluginManager>(environment);
    manager_->LoadPlugins(none(), nullptr, 1);
    ASSERT_EQ(manager_->browser_plugins().size(), 1u);
    provider_ = manager_->browser_plugins().at(0).get();
    listener_ = std::make_shared<qv_test::recording_listener>();
    provider_->create_browser(nullptr, {0, 0, 640, 480}, listener_, browser_);
    ASSERT_TRUE(browser_.IsValid());
    ASSERT_TRUE(listener_->wait_for("ready null"));
    browser_.LoadUri(u"http://a.test/");
    ASSERT_TRUE(qv_test::eventually([&] { return browser_.IsJsReady(); }));
    host_ = provider_->host_pid();
  }

  std::unique_ptr<IpPluginManager> manager_;
  qvengine::PluginProvider* provider_ = nullptr;
  std::shared_ptr<qv_test::recording_listener> listener_;
  qvengine::Browser browser_;
  pid_t host_ = -1;
};

TEST_F(StoppedHostTest, CallsOfTheUserInterfaceThreadReturnWithinTheScriptWait) {
  install_folder::set_entries({"name=T\n"});
  qvengine::plugin_manager_environment environment = install_folder::environment();
  environment.content.script_wait = kScriptWait;
  // The watchdog never closes the channel here: the send's own limit alone
  // must end the wait.
  environment.watch.not_responding_misses = 1 << 20;
  // Rounds far apart: the watchdog's pings take no queue places the test
  // counts on while it fills the queue; nor do the page's own polls (its
  // console lines, the element under the inspector, the load status).
  environment.watch.period = boost::posix_time::seconds(10);
  environment.content.console_poll = std::chrono::hours(1);
  environment.content.selection_poll = std::chrono::hours(1);
  environment.content.load_status_poll = std::chrono::hours(1);
  ASSERT_NO_FATAL_FAILURE(StartWithOneBrowser(environment));

  ASSERT_EQ(::kill(host_, SIGSTOP), 0);
  // Filled up to a few places, so the sheet's first chunks still go and the
  // rest cannot.
  tools::ipc::channel_manager& channel = provider_->ipc_channel();
  const tools::ipc::omessage ping = qvengine::make_message(qvengine::ping_request());
  while (channel.pending_outgoing_count() < 96)
    ASSERT_TRUE(channel.try_send_request(ping, tools::ipc::cancellable_response_handler()));

  // A call that waited for the stopped host would never return; one that
  // waited the script wait for each of the sheet's chunks would take
  // minutes. The bound lies far above one script wait, so a loaded machine
  // does not fail it, and far below the chunks' waits.
  const css::css_package first_sheet = page_style(large_sheet(u"p{color:red}"));
  auto start = steady_clock::now();
  browser_.UpdateCss(first_sheet);
  EXPECT_LT(steady_clock::now() - start, kWithinTheScriptWait);
  EXPECT_EQ(channel.pending_outgoing_count(), 100u);
  // Part of it went: the host is owed the mark that drops that part.
  EXPECT_EQ(channel.queue().abandoned_send_count(), 1u);

  // The queue is full now. The host still runs, so the load is not reported
  // as done (that would lose it): it waits for the host.
  start = steady_clock::now();
  browser_.LoadUri(u"http://b.test/");
  EXPECT_LT(steady_clock::now() - start, kWithinTheScriptWait);
  EXPECT_FALSE(listener_->wait_for("navigate http://b.test/ new", 1, std::chrono::milliseconds(300)));

  // Continued, the host reads its queue and then gets the load, which it
  // reports as its own navigation and completion.
  ASSERT_EQ(::kill(host_, SIGCONT), 0);
  EXPECT_TRUE(listener_->wait_for("navigate http://b.test/ new"));
  EXPECT_TRUE(listener_->wait_for("complete", 2));
  qv_test::sync(*provider_, browser_.browser_id());
  EXPECT_EQ(qv_test::journal(*provider_, "LoadUri 101 http://b.test/").size(), 1u);
  qv_test::clear_journal(*provider_);
  // The next send carries the mark that drops the part the host got, and
  // the next sheet arrives whole.
  const std::u16string sheet = large_sheet(u"a{color:blue}");
  browser_.UpdateCss(page_style(sheet));
  EXPECT_EQ(channel.queue().abandoned_send_count(), 0u);
  qv_test::sync(*provider_, browser_.browser_id());
  const auto statements = qv_test::journal(*provider_, "RunJavaScript 101 _QV.css.changeStyleBlock");
  ASSERT_EQ(statements.size(), 1u);
  EXPECT_EQ(occurrences(statements[0], "a{color:blue}"), sheet.size() / 13);
  EXPECT_EQ(statements[0].compare(statements[0].size() - 3, 3, "\");"), 0);
}

// A host the watchdog finds not answering (stopped here): its channel is
// closed for sending, so a load cannot go out. The load waits, the latest
// one per browser, and reaches the host once it answers again; if the host
// is gone instead, the load gets the substitute answer of a dead host.
class NotRespondingHostTest : public StoppedHostTest {
 protected:
  static constexpr std::chrono::seconds kLongScriptWait{300};

  void Start() {
    install_folder::set_entries({"name=T\n"});
    qvengine::plugin_manager_environment environment = install_folder::environment();
    // A script wait far longer than the test: a load that waited for the
    // stopped host (for queue space or an answer) would take all of it.
    environment.content.script_wait = kLongScriptWait;
    // Quick rounds: two missed pings make the host not responding; it is
    // never killed as hung here.
    environment.watch.period = boost::posix_time::milliseconds(50);
    environment.watch.not_responding_misses = 2;
    environment.watch.ping_miss_limit_factor = 1 << 16;
    ASSERT_NO_FATAL_FAILURE(StartWithOneBrowser(environment));
    ASSERT_EQ(::kill(host_, SIGSTOP), 0);
    ASSERT_TRUE(qv_test::eventually(
        [&] { return provider_->process_status() == qvengine::process_status::not_responding; }));
  }
};

TEST_F(NotRespondingHostTest, TheLatestLoadReachesTheHostOnceItAnswersAgain) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const auto start = steady_clock::now();
  browser_.LoadUri(u"http://b.test/");
  browser_.LoadUri(u"http://c.test/");
  EXPECT_LT(steady_clock::now() - start, kWithinTheScriptWait) << "the closed channel does not wait";
  EXPECT_FALSE(listener_->wait_for("navigate http://c.test/ new", 1, std::chrono::milliseconds(300)))
      << "not reported as done while the host cannot have it";
  EXPECT_EQ(listener_->count("navigate http://b.test/ new"), 0u);

  ASSERT_EQ(::kill(host_, SIGCONT), 0);
  EXPECT_TRUE(listener_->wait_for("navigate http://c.test/ new"));
  EXPECT_TRUE(listener_->wait_for("complete", 2));
  qv_test::sync(*provider_, browser_.browser_id());
  EXPECT_EQ(qv_test::journal(*provider_, "LoadUri 101 http://c.test/").size(), 1u);
  EXPECT_TRUE(qv_test::journal(*provider_, "LoadUri 101 http://b.test/").empty())
      << "replaced while it waited";
  EXPECT_EQ(listener_->count("navigate http://b.test/ new"), 0u);
}

TEST_F(NotRespondingHostTest, AWaitingLoadStoppedBeforeTheHostAnswersNeverGoesOut) {
  ASSERT_NO_FATAL_FAILURE(Start());
  browser_.LoadUri(u"http://b.test/");
  browser_.Stop();
  ASSERT_EQ(::kill(host_, SIGCONT), 0);
  ASSERT_TRUE(
      qv_test::eventually([&] { return provider_->process_status() == qvengine::process_status::running; }));
  // Its channel open again, the host would get a waiting load within a few
  // retry periods.
  EXPECT_FALSE(listener_->wait_for("navigate http://b.test/ new", 1, std::chrono::milliseconds(600)));
  qv_test::sync(*provider_, browser_.browser_id());
  EXPECT_TRUE(qv_test::journal(*provider_, "LoadUri 101 http://b.test/").empty());
}

TEST_F(NotRespondingHostTest, ALoadWaitingForAHostThatDiesGetsTheSubstituteAnswer) {
  ASSERT_NO_FATAL_FAILURE(Start());
  browser_.LoadUri(u"http://b.test/");
  EXPECT_FALSE(listener_->wait_for("navigate http://b.test/ new", 1, std::chrono::milliseconds(200)));
  ASSERT_EQ(::kill(host_, SIGKILL), 0);
  host_ = -1;
  // The view does not wait for a page that will never load.
  EXPECT_TRUE(listener_->wait_for("navigate http://b.test/ new"));
  EXPECT_TRUE(listener_->wait_for("complete", 2));
}

}  // namespace
