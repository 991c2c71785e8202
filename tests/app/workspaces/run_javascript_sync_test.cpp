// Synchronous scripts in a test engine's browser (the real plugrun): the
// page's answer, an empty answer at the script wait when the answer comes
// late or the host is stopped with its queue full, the script lock that
// lets the owning thread nest and makes another thread wait, and the
// two-step run that holds that lock from its start until its answer is
// collected.

#include "app/workspaces/run_javascript_sync.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
#include "tests/support/bound_stepper.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/lock_probe.h"
#include "tests/support/manual_clock.h"
#include "tests/support/process_state.h"
#include "tests/support/text.h"
#include "tools/ipc/binary_message_queue.h"

namespace {

using qv_test::install_folder;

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
  // With steppedTime the script waits count on clock_, whose time moves
  // only when the case moves it; otherwise on the steady clock.
  void Open(const std::string& entry, bool quietWatchdog = false, bool steppedTime = false) {
    install_ = std::make_unique<install_folder>();
    install_folder::set_entries({entry});
    qvengine::plugin_manager_environment environment = install_folder::environment();
    if (steppedTime) environment.content.script_clock = clock_.function();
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

  qv_test::manual_clock clock_;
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
  ASSERT_NO_FATAL_FAILURE(Open("name=T\n", true, true));
  // The host is stopped: its answer can come only after the call gave up.
  host_ = provider_->host_pid();
  ASSERT_EQ(::kill(host_, SIGSTOP), 0);
  ASSERT_TRUE(qv_test::eventually([&] { return qv_test::every_thread_stopped(host_); }));

  // A moment before the script wait the call still waits; at the script
  // wait it gives up with nothing.
  qv_test::bound_stepper stepper(clock_, std::this_thread::get_id(), std::chrono::milliseconds(2000));
  EXPECT_TRUE(RunJavaScriptSync(browser_, kSizeScript).empty());
  EXPECT_TRUE(stepper.ended_at_bound()) << stepper.failure();

  // The late reply lands in the abandoned call; the browser still answers.
  ASSERT_EQ(::kill(host_, SIGCONT), 0);
  host_ = -1;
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

TEST_F(RunJavaScriptSyncTest, AStoppedHostWithAFullQueueAnswersNothingWithinTheScriptWait) {
  ASSERT_NO_FATAL_FAILURE(Open("name=T\n", true, true));
  host_ = provider_->host_pid();
  ASSERT_EQ(::kill(host_, SIGSTOP), 0);
  // The stop takes effect some time after kill returns: until every thread
  // of the host is stopped, its inbox may still take the requests below.
  ASSERT_TRUE(qv_test::eventually([&] { return qv_test::every_thread_stopped(host_); },
                                  std::chrono::milliseconds(20000)));
  tools::ipc::channel_manager& channel = provider_->ipc_channel();
  const tools::ipc::omessage ping = qvengine::make_message(qvengine::ping_request());
  while (channel.try_send_request(ping, tools::ipc::cancellable_response_handler())) {
  }
  ASSERT_EQ(channel.pending_outgoing_count(), 100u);

  // This thread's sends give up at the script wait, and the time of the
  // answer waits does not move: a call that ends gave up on its send and
  // answered at once, it did not wait out an answer.
  EXPECT_EQ(tools::ipc::binary_message_queue::thread_send_limit(), 2000000);
  {
    qv_test::held_time held(clock_);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(RunJavaScriptSync(browser_, kSizeScript).empty()) << "call " << i;
    browser_.LoadUri(u"http://a.test/");
    EXPECT_TRUE(held.ended_unmoved()) << "a call waited for an answer from a host that cannot take it";
  }

  ASSERT_EQ(::kill(host_, SIGCONT), 0);
  host_ = -1;
  qv_test::sync(*provider_, browser_.browser_id());
  EXPECT_EQ(qv_test::narrow(RunJavaScriptSync(browser_, kSizeScript)), "1024,2048");
}

}  // namespace
