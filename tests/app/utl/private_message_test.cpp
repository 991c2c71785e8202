// The private-message event: sends on the user-interface thread run at once,
// posts are queued, and sends from other threads wait with a bound, carry
// copies of their records and are handled exactly once.
#include "app/utl/private_message.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "tests/support/wx_app.h"

namespace {

using namespace std::chrono_literals;

static_assert(!std::is_convertible<int*, utl::MessageArg>::value,
              "a raw pointer must not become a parameter");
static_assert(!std::is_convertible<std::nullptr_t, utl::MessageArg>::value, "nor a null pointer");

struct Record {
  int first;
  int second;
};

// A handler of two message numbers that records what it saw.
class Recorder : public wxEvtHandler {
 public:
  Recorder() {
    Bind(utl::EVT_PRIVATE_MESSAGE, &Recorder::OnFirst, this, 0x630);
    Bind(utl::EVT_PRIVATE_MESSAGE, &Recorder::OnSecond, this, 0x8400);
  }
  std::atomic<int> first_calls{0};
  std::atomic<int> second_calls{0};
  std::atomic<bool> on_main_thread{false};
  utl::WParam last_wparam = 0;
  utl::LParam last_lparam = 0;
  Record seen{0, 0};

 private:
  void OnFirst(utl::PrivateMessageEvent& message) {
    ++first_calls;
    on_main_thread = wxIsMainThread();
    last_wparam = message.GetWParam();
    last_lparam = message.GetLParam();
    message.SetResult(static_cast<utl::LResult>(message.GetWParam() + 1));
  }
  void OnSecond(utl::PrivateMessageEvent& message) {
    ++second_calls;
    if (const Record* record = message.LParamAs<Record>()) seen = *record;
    message.SetResult(7);
  }
};

class PrivateMessageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_wx_app()); }
  void TearDown() override { qv_test::wx_pump_pending(); }
};

TEST_F(PrivateMessageTest, SendOnTheUserInterfaceThreadRunsTheHandlerAtOnce) {
  Recorder target;
  const auto result = utl::SendPrivateMessage(&target, 0x630, 41, -5);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 42);
  EXPECT_EQ(target.first_calls, 1);
  EXPECT_EQ(target.second_calls, 0);
  EXPECT_EQ(target.last_wparam, 41u);
  EXPECT_EQ(target.last_lparam, -5);
}

TEST_F(PrivateMessageTest, MessageWithoutHandlerGivesZero) {
  Recorder target;
  EXPECT_EQ(utl::SendPrivateMessage(&target, 0x650).value_or(-1), 0);
  EXPECT_EQ(target.first_calls + target.second_calls, 0);
  EXPECT_FALSE(utl::SendPrivateMessage(nullptr, 0x630).has_value());
  EXPECT_FALSE(utl::PostPrivateMessage(nullptr, 0x630));
}

TEST_F(PrivateMessageTest, HandlerExceptionReachesTheSender) {
  wxEvtHandler target;
  target.Bind(
      utl::EVT_PRIVATE_MESSAGE, [](utl::PrivateMessageEvent&) { throw std::runtime_error("boom"); }, 0x630);
  EXPECT_THROW(utl::SendPrivateMessage(&target, 0x630), std::runtime_error);
}

TEST_F(PrivateMessageTest, PostIsHandledWhenTheQueueRunsWithItsRecordCopy) {
  Recorder target;
  {
    Record local{3, 4};
    ASSERT_TRUE(utl::PostPrivateMessage(&target, 0x8400, 0, utl::CopyOf(local)));
    local = Record{-1, -1};
  }
  EXPECT_EQ(target.second_calls, 0);
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return target.second_calls == 1; }));
  EXPECT_EQ(target.seen.first, 3);
  EXPECT_EQ(target.seen.second, 4);
}

TEST_F(PrivateMessageTest, CrossThreadSendWaitsForTheHandlerOnTheUserInterfaceThread) {
  Recorder target;
  std::atomic<bool> done{false};
  std::optional<utl::LResult> result;
  std::thread sender([&] {
    result = utl::SendPrivateMessage(&target, 0x630, 9, 0, 20s);
    done = true;
  });
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return done.load(); }));
  sender.join();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 10);
  EXPECT_EQ(target.first_calls, 1);
  EXPECT_TRUE(target.on_main_thread);
}

// The user-interface thread is busy (it waits for the sender itself): the
// send returns at its bound, and the message is still handled once, later,
// with the record as it was when it was sent.
TEST_F(PrivateMessageTest, CrossThreadSendReturnsAtItsBoundAndIsHandledOnce) {
  Recorder target;
  std::optional<utl::LResult> result{123};
  std::chrono::steady_clock::duration waited{};
  std::thread sender([&] {
    Record on_stack{11, 12};
    const auto start = std::chrono::steady_clock::now();
    result = utl::SendPrivateMessage(&target, 0x8400, 0, utl::CopyOf(on_stack), 150ms);
    waited = std::chrono::steady_clock::now() - start;
    on_stack = Record{0, 0};
  });
  sender.join();
  EXPECT_FALSE(result.has_value());
  EXPECT_GE(waited, 150ms);
  EXPECT_EQ(target.second_calls, 0);
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return target.second_calls > 0; }));
  qv_test::wx_pump_pending();
  EXPECT_EQ(target.second_calls, 1);
  EXPECT_EQ(target.seen.first, 11);
  EXPECT_EQ(target.seen.second, 12);
}

// A target destroyed with the message still queued: the sender stops
// waiting then, not at its bound, and nothing is handled.
TEST_F(PrivateMessageTest, CrossThreadSendToADestroyedTargetEndsTheWait) {
  auto* target = new Recorder;
  std::atomic<bool> done{false};
  std::optional<utl::LResult> result{123};
  std::thread sender([&] {
    result = utl::SendPrivateMessage(target, 0x630, 0, 0, 600s);
    done = true;
  });
  // Waits, without delivering anything, until the message is queued.
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!wxTheApp->HasPendingEvents() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_TRUE(wxTheApp->HasPendingEvents());
  delete target;
  sender.join();
  EXPECT_TRUE(done);
  EXPECT_FALSE(result.has_value());
}

// Many senders at once: each message handled once, each sender answered.
TEST_F(PrivateMessageTest, ManyCrossThreadSendsAreEachHandledOnce) {
  Recorder target;
  constexpr int kSenders = 8;
  std::atomic<int> answered{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < kSenders; ++i) {
    senders.emplace_back([&, i] {
      if (utl::SendPrivateMessage(&target, 0x630, static_cast<utl::WParam>(i), 0, 20s) == i + 1) ++answered;
    });
  }
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return answered == kSenders; }));
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(target.first_calls, kSenders);
}

}  // namespace
