// The parts of the host's main loop that let it block while idle: the
// channel inbox (messages handed to the main thread in order, the queue's
// back-pressure kept) and the loop's wake-up (a wake ends the wait at once,
// also one that came before the wait).

#include <glib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pluginhost/channel_inbox.h"
#include "pluginhost/loop_wakeup.h"
#include "tests/support/eventually.h"
#include "tests/support/unique_channel_name.h"
#include "tools/ipc/channel_manager.h"

namespace {

using namespace std::chrono_literals;

tools::ipc::omessage numbered(std::int32_t n) {
  tools::ipc::omessage message;
  message.append<std::int32_t>(n);
  return message;
}

// A channel within this process: the owner sends, the user side's inbox
// hands the messages to this (the test's main) thread.
class ChannelInboxTest : public ::testing::Test {
 protected:
  ChannelInboxTest()
      : name_(qv_test::unique_channel_name("inbox")),
        owner_(name_.c_str(), tools::ipc::queue_side::owner),
        user_(name_.c_str(), tools::ipc::queue_side::user),
        inbox_(user_, [this] { on_ready(); }) {}

  void on_ready() {
    std::lock_guard<std::mutex> guard(lock_);
    ++wakes_;
    changed_.notify_all();
  }
  // Waits (bounded) until the inbox has called on_ready at least n times.
  bool woken(int n) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, 20s, [&] { return wakes_ >= n; });
  }
  // Handles one message once it is there (bounded): its number.
  std::int32_t take() {
    std::int32_t got = -1;
    EXPECT_TRUE(woken(++taken_));
    EXPECT_TRUE(inbox_.ready());
    EXPECT_TRUE(inbox_.handle_one([&](const tools::ipc::imessage& m) {
      got = m.read<std::int32_t>();
      handler_thread_ = std::this_thread::get_id();
    }));
    return got;
  }

  std::string name_;
  tools::ipc::channel_manager owner_;
  tools::ipc::channel_manager user_;
  pluginhost::channel_inbox inbox_;
  std::mutex lock_;
  std::condition_variable changed_;
  int wakes_ = 0;
  int taken_ = 0;
  std::thread::id handler_thread_;
};

TEST_F(ChannelInboxTest, MessagesAreHandledOnTheCallingThreadInSendingOrder) {
  inbox_.start();
  EXPECT_FALSE(inbox_.handle_one([](const tools::ipc::imessage&) { FAIL() << "nothing was sent"; }));
  for (std::int32_t n = 1; n <= 20; ++n) ASSERT_TRUE(owner_.send(numbered(n)));
  std::vector<std::int32_t> got;
  for (int i = 0; i < 20; ++i) {
    got.push_back(take());
    EXPECT_EQ(handler_thread_, std::this_thread::get_id());
  }
  std::vector<std::int32_t> expected;
  for (std::int32_t n = 1; n <= 20; ++n) expected.push_back(n);
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(inbox_.ready());
}

TEST_F(ChannelInboxTest, AMessageNotHandledKeepsTheRestInTheQueue) {
  inbox_.start();
  for (std::int32_t n = 1; n <= 5; ++n) ASSERT_TRUE(owner_.send(numbered(n)));
  // The inbox takes one and holds it: the other four stay queued, as they
  // would for a host that receives nothing.
  ASSERT_TRUE(woken(1));
  EXPECT_EQ(owner_.pending_outgoing_count(), 4u);
  EXPECT_EQ(take(), 1);
  ASSERT_TRUE(woken(2));
  EXPECT_EQ(owner_.pending_outgoing_count(), 3u);
}

TEST_F(ChannelInboxTest, AFailingHandlerStillReleasesTheMessage) {
  inbox_.start();
  ASSERT_TRUE(owner_.send(numbered(1)));
  ASSERT_TRUE(owner_.send(numbered(2)));
  ASSERT_TRUE(woken(1));
  ++taken_;
  EXPECT_THROW(inbox_.handle_one([](const tools::ipc::imessage&) { throw std::runtime_error("request"); }),
               std::runtime_error);
  EXPECT_EQ(take(), 2);
}

TEST_F(ChannelInboxTest, StopReleasesAHeldMessageAndReceivesNothingMore) {
  inbox_.start();
  ASSERT_TRUE(owner_.send(numbered(1)));
  ASSERT_TRUE(woken(1));
  inbox_.stop();
  EXPECT_FALSE(inbox_.ready());
  ASSERT_TRUE(owner_.send(numbered(2)));
  EXPECT_FALSE(inbox_.handle_one([](const tools::ipc::imessage&) { FAIL() << "stopped"; }));
  EXPECT_EQ(owner_.pending_outgoing_count(), 1u);
  inbox_.stop();
}

// The loop's wait without a display (an eventfd) and with GLib's default
// context (as with a display); neither needs an X server.
class LoopWakeupTest : public ::testing::TestWithParam<bool> {};

TEST_P(LoopWakeupTest, AWakeBeforeTheWaitEndsItAtOnce) {
  pluginhost::loop_wakeup wakeup(GetParam());
  wakeup.wake();
  const auto start = std::chrono::steady_clock::now();
  // A bound no test run reaches; with GLib the bound is the context's own,
  // and this context has no source that would end the wait.
  wakeup.wait(std::chrono::minutes(10));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_P(LoopWakeupTest, AWakeFromAnotherThreadEndsAWaitThatRuns) {
  pluginhost::loop_wakeup wakeup(GetParam());
  std::atomic<bool> waiting{false};
  std::thread waker([&] {
    ASSERT_TRUE(qv_test::eventually([&] { return waiting.load(); }));
    // One wake, while the wait runs or just before it starts: either way
    // it ends the wait.
    wakeup.wake();
  });
  const auto start = std::chrono::steady_clock::now();
  waiting = true;
  wakeup.wait(std::chrono::minutes(10));
  waker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(LoopWakeupGlibTest, TheWaitDispatchesWhatBecameReady) {
  pluginhost::loop_wakeup wakeup(true);
  bool ran = false;
  g_idle_add(
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &ran);
  EXPECT_TRUE(wakeup.wait(std::chrono::minutes(10)));
  EXPECT_TRUE(ran);
}

TEST(LoopWakeupPlainTest, WithoutAWakeTheWaitEndsAtItsBound) {
  pluginhost::loop_wakeup wakeup(false);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(wakeup.wait(20ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

INSTANTIATE_TEST_SUITE_P(Waits, LoopWakeupTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("GlibContext") : std::string("EventFd");
                         });

}  // namespace
