// Synchronous scripts in a test engine's browser (the real plugrun): the
// page's answer, an empty answer at the script wait when the answer comes
// late or the host is stopped with its queue full, the script lock that
// lets the owning thread nest and makes another thread wait, and the
// two-step run that holds that lock from its start until its answer is
// collected.

#include "app/workspaces/run_javascript_sync.h"

#include <dirent.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/application_settings.h"
#include "engine/browser.h"
#include "engine/catalogue/catalogue_messages.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/engine/browser_test_support.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/lock_probe.h"
#include "tests/support/text.h"

namespace {

using qv_test::install_folder;
using std::chrono::steady_clock;

// A statement the test engine answers with its page size, page script or
// not: "1024,2048".
const tools::module_wstring kSizeScript =
    u"var html = document.getElementsByTagName(\"html\")[0], width, height; return 1;";

class RunJavaScriptSyncTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (host_ > 0) ::kill(host_, SIGCONT);
    browser_.DestroyBrowser();
    if (manager_) manager_->ReleasePlugins();
    manager_.reset();
    install_.reset();
  }

  // One test-engine browser with the entry's parameters, made by this
  // thread (the user-interface thread of the engine library).
  void Open(const std::string& entry, bool quietWatchdog = false) {
    install_ = std::make_unique<install_folder>();
    install_folder::set_entries({entry});
    qvengine::plugin_manager_environment environment = install_folder::environment();
    if (quietWatchdog) {
      // The watchdog neither closes the channel nor takes queue places.
      environment.watch.not_responding_misses = 1 << 20;
      environment.watch.period = boost::posix_time::seconds(10);
    }
    manager_ = std::make_unique<qvengine::IpPluginManager>(environment);
    manager_->LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
    ASSERT_EQ(manager_->browser_plugins().size(), 1u);
    provider_ = manager_->browser_plugins().at(0).get();
    provider_->create_browser(nullptr, {0, 0, 640, 480}, listener_, browser_);
    ASSERT_TRUE(browser_.IsValid());
    ASSERT_TRUE(listener_->wait_for("ready null", 1, std::chrono::seconds(20)));
  }

  std::unique_ptr<install_folder> install_;
  std::unique_ptr<qvengine::IpPluginManager> manager_;
  qvengine::PluginProvider* provider_ = nullptr;
  std::shared_ptr<qv_test::recording_listener> listener_ = std::make_shared<qv_test::recording_listener>();
  qvengine::Browser browser_;
  pid_t host_ = -1;
};

TEST_F(RunJavaScriptSyncTest, AnswersThePageAndNothingWithoutABrowser) {
  ASSERT_NO_FATAL_FAILURE(Open("name=T\n"));
  EXPECT_EQ(qv_test::narrow(RunJavaScriptSync(browser_, kSizeScript)), "1024,2048");
  qvengine::Browser none;
  EXPECT_TRUE(RunJavaScriptSync(none, kSizeScript).empty());
  qvengine::Browser ended = browser_;
  ended.DestroyBrowser();
  EXPECT_TRUE(RunJavaScriptSync(ended, kSizeScript).empty());
}

TEST_F(RunJavaScriptSyncTest, ALateAnswerGivesNothingAtTheScriptWaitAndDoesNoHarm) {
  ASSERT_NO_FATAL_FAILURE(Open("name=T\ndelay_ms=3000\n"));
  const auto start = steady_clock::now();
  EXPECT_TRUE(RunJavaScriptSync(browser_, kSizeScript).empty());
  const auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(1900));
  EXPECT_LT(waited, std::chrono::milliseconds(2300));
  // The late reply lands in the abandoned call; the browser still answers.
  qv_test::sync(*provider_, browser_.browser_id());
}

TEST_F(RunJavaScriptSyncTest, TheOwningThreadNestsAndAnotherThreadWaits) {
  ASSERT_NO_FATAL_FAILURE(Open("name=T\n"));
  std::shared_ptr<std::recursive_mutex> lock = GetScriptLock(browser_);
  ASSERT_TRUE(lock);
  std::atomic<bool> otherDone{false};
  std::string otherAnswer;
  std::thread other;
  {
    std::lock_guard<std::recursive_mutex> hold(*lock);
    // As a call made while another call of this thread holds the lock.
    EXPECT_EQ(qv_test::narrow(RunJavaScriptSync(browser_, kSizeScript)), "1024,2048");
    other = std::thread([&] {
      otherAnswer = qv_test::narrow(RunJavaScriptSync(browser_, kSizeScript));
      otherDone = true;
    });
    // A whole call of this thread runs while the other waits for the lock.
    EXPECT_EQ(qv_test::narrow(RunJavaScriptSync(browser_, kSizeScript)), "1024,2048");
    EXPECT_FALSE(otherDone);
    EXPECT_EQ(GetScriptLock(browser_), lock);
  }
  other.join();
  EXPECT_TRUE(otherDone);
  EXPECT_EQ(otherAnswer, "1024,2048");
}

TEST_F(RunJavaScriptSyncTest, TheTwoStepRunHoldsTheScriptLockUntilItsAnswerIsCollected) {
  ASSERT_NO_FATAL_FAILURE(Open("name=T\n"));
  std::shared_ptr<std::recursive_mutex> lock = GetScriptLock(browser_);
  ASSERT_TRUE(lock);
  PendingJavaScript pending = StartJavaScriptSync(browser_, kSizeScript);
  EXPECT_FALSE(qv_test::free_for_other_thread(*lock));
  EXPECT_EQ(qv_test::narrow(pending.Wait()), "1024,2048");
  EXPECT_TRUE(qv_test::free_for_other_thread(*lock));
  // Collected once.
  EXPECT_TRUE(pending.Wait().empty());

  // A run left unwaited lets the lock go when it is replaced or goes.
  pending = StartJavaScriptSync(browser_, kSizeScript);
  EXPECT_FALSE(qv_test::free_for_other_thread(*lock));
  pending = PendingJavaScript();
  EXPECT_TRUE(qv_test::free_for_other_thread(*lock));
  {
    PendingJavaScript dropped = StartJavaScriptSync(browser_, kSizeScript);
    EXPECT_FALSE(qv_test::free_for_other_thread(*lock));
  }
  EXPECT_TRUE(qv_test::free_for_other_thread(*lock));
  // The abandoned answers did no harm.
  EXPECT_EQ(qv_test::narrow(RunJavaScriptSync(browser_, kSizeScript)), "1024,2048");

  // Without a browser nothing is sent and the answer is empty at once.
  qvengine::Browser none;
  EXPECT_TRUE(StartJavaScriptSync(none, kSizeScript).Wait().empty());
}

// Whether every thread of the process is stopped (state "T" in its stat
// line, after the command's closing parenthesis).
bool EveryThreadStopped(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/task";
  DIR* tasks = ::opendir(folder.c_str());
  if (tasks == nullptr) return false;
  bool stopped = true, any = false;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(folder + "/" + entry->d_name + "/stat");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) continue;
    any = true;
    if (line[close + 2] != 'T' && line[close + 2] != 't') stopped = false;
  }
  ::closedir(tasks);
  return any && stopped;
}

TEST_F(RunJavaScriptSyncTest, AStoppedHostWithAFullQueueAnswersNothingWithinTheScriptWait) {
  ASSERT_NO_FATAL_FAILURE(Open("name=T\n", true));
  host_ = provider_->host_pid();
  ASSERT_EQ(::kill(host_, SIGSTOP), 0);
  // The stop takes effect some time after kill returns: until every thread
  // of the host is stopped, its inbox may still take the requests below.
  ASSERT_TRUE(
      qv_test::eventually([&] { return EveryThreadStopped(host_); }, std::chrono::milliseconds(20000)));
  tools::ipc::channel_manager& channel = provider_->ipc_channel();
  const tools::ipc::omessage ping = qvengine::make_message(qvengine::ping_request());
  while (channel.try_send_request(ping, tools::ipc::cancellable_response_handler())) {
  }
  ASSERT_EQ(channel.pending_outgoing_count(), 100u);

  for (int i = 0; i < 3; ++i) {
    const auto start = steady_clock::now();
    EXPECT_TRUE(RunJavaScriptSync(browser_, kSizeScript).empty());
    EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(2300));
  }
  const auto start = steady_clock::now();
  browser_.LoadUri(u"http://a.test/");
  EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(2300));

  ASSERT_EQ(::kill(host_, SIGCONT), 0);
  host_ = -1;
  qv_test::sync(*provider_, browser_.browser_id());
  EXPECT_EQ(qv_test::narrow(RunJavaScriptSync(browser_, kSizeScript)), "1024,2048");
}

}  // namespace
