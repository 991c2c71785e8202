// The private-message event: sends on the user-interface thread run at once,
// posts are queued, and sends from other threads wait with a bound, carry
// copies of their records and are handled exactly once; posts asked to be
// handled soon are handled at the main loop's next pass, ahead of input.
#include "app/utl/private_message.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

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

// A handler that notes, in one list shared with others, each message it
// handles.
class OrderRecorder : public wxEvtHandler {
 public:
  OrderRecorder(std::vector<int>& order, int name) : order_(order), name_(name) {
    Bind(
        utl::EVT_PRIVATE_MESSAGE, [this](utl::PrivateMessageEvent&) { order_.push_back(name_); }, 0x540);
  }

 private:
  std::vector<int>& order_;
  int name_;
};

// Clears what earlier cases left queued, so that one pass of the main loop
// below holds only what a case sets up.
void DrainMainLoop() {
  qv_test::wx_pump_pending();
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// An input event waiting in the main loop: a source of the default priority
// that notes how many messages had been handled when it ran.
struct WaitingInput {
  explicit WaitingInput(const std::function<std::size_t()>& handled) : handled_(handled) {
    g_idle_add_full(G_PRIORITY_DEFAULT, &WaitingInput::Run, this, nullptr);
  }
  bool ran = false;
  std::size_t handledBefore = 0;

 private:
  static gboolean Run(gpointer data) {
    auto* self = static_cast<WaitingInput*>(data);
    self->ran = true;
    self->handledBefore = self->handled_();
    return G_SOURCE_REMOVE;
  }
  std::function<std::size_t()> handled_;
};

// One pass of the main loop with an input event waiting (a source of the
// default priority, made before the request): the queued messages are
// handled in that pass, in their order, before the input; a target destroyed
// meanwhile is skipped.
TEST_F(PrivateMessageTest, HandledSoonComesAtTheNextPassAheadOfInput) {
  DrainMainLoop();
  std::vector<int> order;
  OrderRecorder first(order, 1), second(order, 2);
  auto* gone = new OrderRecorder(order, 3);
  WaitingInput input([&] { return order.size(); });
  ASSERT_TRUE(utl::PostPrivateMessage(&second, 0x540));
  ASSERT_TRUE(utl::PostPrivateMessage(gone, 0x540));
  ASSERT_TRUE(utl::PostPrivateMessage(&first, 0x540));
  utl::HandlePostedSoon();
  utl::HandlePostedSoon();  // joins the first request
  delete gone;
  EXPECT_TRUE(order.empty()) << "nothing is handled before the main loop runs";
  ASSERT_TRUE(g_main_context_iteration(nullptr, FALSE));
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_FALSE(input.ran) << "the pass that handled them came before the input";
  DrainMainLoop();
  EXPECT_TRUE(input.ran);
  EXPECT_EQ(input.handledBefore, 2u);
  EXPECT_EQ(order, (std::vector<int>{2, 1})) << "each is handled once";
}

// From an engine's thread: the message is handled at the main loop's next
// pass, on the user-interface thread.
TEST_F(PrivateMessageTest, HandledSoonFromAnotherThreadComesAtTheNextPass) {
  DrainMainLoop();
  Recorder target;
  WaitingInput input([&] { return static_cast<std::size_t>(target.first_calls.load()); });
  std::thread poster([&] {
    utl::PostPrivateMessage(&target, 0x630, 4);
    utl::HandlePostedSoon();
  });
  poster.join();
  ASSERT_TRUE(g_main_context_iteration(nullptr, FALSE));
  EXPECT_FALSE(input.ran);
  EXPECT_EQ(target.first_calls, 1);
  EXPECT_TRUE(target.on_main_thread);
  EXPECT_EQ(target.last_wparam, 4u);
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
