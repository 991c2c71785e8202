// The event throttle with a recording sender and a clock the test moves:
// deliveries, coalescing while a reply is awaited, the two intervals, stop,
// the empty throttle, and one delivery through a real channel pair.
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/thread/thread_time.hpp>

#include "tests/support/unique_channel_name.h"
#include "tools/event_throttle.h"
#include "tools/ipc/channel_manager.h"
#include "tools/ipc/imessage.h"

namespace {

using namespace std::chrono_literals;
using tools::ipc::cancellable_response_handler;
using tools::ipc::omessage;

// The last sent position lives in the throttled data itself, so the builder needs no state of its
// own. With all four fields at 0, a fresh point counts as already sent, and a notify without a
// move builds nothing.
struct point {
  int x = 0;
  int y = 0;
  int sentX = 0;
  int sentY = 0;
};

using point_event = tools::ipc::detail::message_throttle_event<point>;
using point_throttle = tools::event_throttle<point_event>;

// Builds a message only when the point moved since the last one sent.
boost::optional<omessage> build_point(point& p) {
  if (p.x == p.sentX && p.y == p.sentY) return boost::none;
  p.sentX = p.x;
  p.sentY = p.y;
  omessage message;
  // Two 4-byte values, x and then y. read_point and the owner's handler in the channel test read
  // them back in this order.
  message.append<std::int32_t>(p.x);
  message.append<std::int32_t>(p.y);
  return message;
}

// Decodes the low byte first: 03 00 00 00 04 00 00 00 gives (3, 4). The message must hold at least
// 8 bytes, as the length is not checked here.
std::pair<int, int> read_point(const omessage& message) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
  auto word = [bytes](int at) {
    // The top byte is widened to unsigned before its shift, since a byte of 0x80 or more moved up
    // by 24 would not fit a signed int.
    return static_cast<int>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                            static_cast<std::uint32_t>(bytes[at + 3]) << 24);
  };
  return {word(0), word(4)};
}

class EventThrottleTest : public ::testing::Test {
 protected:
  // Makes a throttle whose sender records the point and keeps the reply handler instead of
  // sending, so that reply() can answer later. Both lambdas hold the fixture's this, so a test
  // sets the throttle's time by changing now.
  point_throttle make(bool sendWorks = true) {
    return point_throttle(
        point_event(build_point,
                    [this, sendWorks](const omessage& message, const cancellable_response_handler& h) {
                      // Nothing is recorded for a refused send, so sent and handlers keep matching
                      // indexes.
                      if (!sendWorks) return false;
                      sent.push_back(read_point(message));
                      handlers.push_back(h);
                      return true;
                    }),
        [this] { return now; });
  }

  // The accessor holds the data lock until this function returns, so both coordinates change
  // together. It is released by the time the caller runs notify(), which needs the same lock.
  void move_to(point_throttle& throttle, int x, int y) {
    auto data = throttle.access();
    data->x = x;
    data->y = y;
  }

  // Answers the request of delivery number index.
  void reply(std::size_t index) {
    ASSERT_LT(index, handlers.size());
    // An answer without payload, queue or id is enough here: the throttle under test reacts to the
    // arrival of a reply, not to its content.
    handlers[index].callback()(nullptr, 0, nullptr, 0);
  }

  // Time stands still until a test adds to it, so the intervals are exact and no test has to sleep
  // for them.
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point() + 1h;
  std::vector<std::pair<int, int>> sent;
  std::vector<cancellable_response_handler> handlers;
};

TEST_F(EventThrottleTest, EmptyThrottleRefusesEveryUseWithItsText) {
  point_throttle empty;
  EXPECT_FALSE(empty);
  const std::vector<std::pair<std::string, std::function<void()>>> uses = {
      {"start", [&] { empty.start(0s, 5s); }},     {"stop", [&] { empty.stop(); }},
      {"notify", [&] { empty.notify(); }},         {"access", [&] { empty.access(); }},
      {"running", [&] { (void)empty.running(); }},
  };
  for (const auto& use : uses) {
    SCOPED_TRACE(use.first);
    try {
      use.second();
      // Reached only when the call returned normally; a logic_error skips it and has its text
      // compared below.
      ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ("Using uninitialized throttle object!", e.what());
    }
  }
}

TEST_F(EventThrottleTest, NotifyDeliversOnlyWhileRunning) {
  point_throttle throttle = make();
  move_to(throttle, 3, 4);
  throttle.notify();
  EXPECT_TRUE(sent.empty()) << "not started yet";

  throttle.start(0s, 5s);
  EXPECT_TRUE(throttle.running());
  throttle.notify();
  // One delivery after two calls of notify: the call made before start adds none of its own.
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(std::make_pair(3, 4), sent[0]);
  EXPECT_TRUE(throttle.outstanding());
}

TEST_F(EventThrottleTest, ChangesWhileAReplyIsAwaitedAreCoalescedIntoOneDelivery) {
  point_throttle throttle = make();
  // With the clock standing still, 48 hours cannot pass, so only a reply can let the next delivery
  // out.
  throttle.start(0s, 48h);
  move_to(throttle, 1, 1);
  throttle.notify();
  for (int step = 2; step <= 5; ++step) {
    move_to(throttle, step, step * 10);
    throttle.notify();
  }
  ASSERT_EQ(1u, sent.size()) << "only one request may wait for its reply";

  // The callback itself sends the waiting delivery, so sent has already grown when reply()
  // returns.
  reply(0);
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(std::make_pair(5, 50), sent[1]) << "the latest data, not an intermediate one";
  EXPECT_TRUE(throttle.outstanding());

  reply(1);
  EXPECT_EQ(2u, sent.size()) << "nothing was asked for meanwhile";
  EXPECT_FALSE(throttle.outstanding());
}

TEST_F(EventThrottleTest, BuilderThatMakesNothingSendsNothingAndLeavesNothingOutstanding) {
  point_throttle throttle = make();
  throttle.start(0s, 48h);
  throttle.notify();  // the point is where it was last sent
  EXPECT_TRUE(sent.empty());
  // If an empty build counted as a request, the notify below would be held back, waiting for a
  // reply to something that was not sent.
  EXPECT_FALSE(throttle.outstanding());
  move_to(throttle, 7, 0);
  throttle.notify();
  EXPECT_EQ(1u, sent.size());
}

TEST_F(EventThrottleTest, SecondIntervalLetsADeliveryPassAReplyThatNeverComes) {
  point_throttle throttle = make();
  throttle.start(0s, 5s);
  move_to(throttle, 1, 0);
  throttle.notify();
  move_to(throttle, 2, 0);
  // 4 s after the delivery is less than the 5 s limit, so the missing reply still holds this one
  // back. One more second makes exactly 5 s, which is enough.
  now += 4s;
  throttle.notify();
  EXPECT_EQ(1u, sent.size());
  now += 1s;
  throttle.notify();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(std::make_pair(2, 0), sent[1]);

  // The late reply of the first delivery does not re-arm: the second still
  // waits for its own.
  move_to(throttle, 3, 0);
  throttle.notify();
  reply(0);
  EXPECT_EQ(2u, sent.size());
  // This answers the request that is really awaited, so the wish for (3, 0) held since the last
  // notify goes out now.
  reply(1);
  ASSERT_EQ(3u, sent.size());
  EXPECT_EQ(std::make_pair(3, 0), sent[2]);
}

TEST_F(EventThrottleTest, FirstIntervalSpacesDeliveries) {
  point_throttle throttle = make();
  throttle.start(100ms, 48h);
  move_to(throttle, 1, 0);
  throttle.notify();
  // Answered at once, so that the 100 ms spacing is the only thing left to hold back the next
  // delivery: at 50 ms it waits, at 100 ms it goes.
  reply(0);
  move_to(throttle, 2, 0);
  now += 50ms;
  throttle.notify();
  EXPECT_EQ(1u, sent.size());
  now += 50ms;
  throttle.notify();
  EXPECT_EQ(2u, sent.size());
}

TEST_F(EventThrottleTest, StopKeepsAWishMadeBeforeItForOneLastDelivery) {
  point_throttle throttle = make();
  throttle.start(0s, 48h);
  move_to(throttle, 1, 0);
  throttle.notify();
  move_to(throttle, 2, 0);
  throttle.notify();  // waits for the reply
  throttle.stop();
  EXPECT_FALSE(throttle.running());

  move_to(throttle, 9, 9);
  throttle.notify();  // stopped: not a wish
  reply(0);
  ASSERT_EQ(2u, sent.size()) << "the wish from before stop is delivered once";
  EXPECT_EQ(std::make_pair(9, 9), sent[1]) << "with the data as it is at delivery";
  // The notify made while stopped left no wish behind, so this reply triggers nothing. It also
  // clears the way for the restart below.
  reply(1);
  EXPECT_EQ(2u, sent.size());

  throttle.start(0s, 48h);
  move_to(throttle, 4, 4);
  throttle.notify();
  EXPECT_EQ(3u, sent.size()) << "started again";
}

TEST_F(EventThrottleTest, FailedSendLeavesNothingOutstanding) {
  point_throttle throttle = make(false);
  throttle.start(0s, 48h);
  move_to(throttle, 1, 0);
  throttle.notify();
  // No reply can come for a request that was refused, so waiting for one would block later
  // deliveries.
  EXPECT_FALSE(throttle.outstanding());
}

TEST_F(EventThrottleTest, ReplyAfterTheThrottleIsGoneDoesNothing) {
  {
    point_throttle throttle = make();
    throttle.start(0s, 48h);
    move_to(throttle, 1, 0);
    throttle.notify();
  }
  // The throttle was destroyed at the end of the block, but the fixture's copy of its handler
  // lives on and can still be called.
  ASSERT_EQ(1u, handlers.size());
  reply(0);  // must not touch freed memory (checked under the sanitizers too)
  EXPECT_EQ(1u, sent.size());
}

TEST_F(EventThrottleTest, AccessHoldsTheDataLockAgainstOtherThreads) {
  point_throttle throttle = make();
  throttle.start(0s, 48h);
  auto data = throttle.access();
  bool notified = false;
  std::thread other([&] {
    throttle.notify();
    notified = true;
  });
  data->x = 5;
  data->y = 6;
  // Give the other thread every chance to run into the lock.
  for (int i = 0; i < 100; ++i) std::this_thread::yield();
  // If the other thread has not run yet, this holds as well, so a slow machine cannot make the
  // check fail.
  EXPECT_TRUE(sent.empty());
  // Assigning an empty accessor releases the lock. It must come before join(), or both threads
  // would wait for each other.
  data = {};
  other.join();
  // join() orders the other thread's write before this read, so a plain bool is enough.
  EXPECT_TRUE(notified);
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(std::make_pair(5, 6), sent[0]);
}

TEST(EventThrottleChannelTest, RequestGoesOverTheChannelAndItsReplyReArms) {
  const std::string name = qv_test::unique_channel_name("thr");
  // The owner comes first because it creates the queues that the user side opens.
  tools::ipc::channel_manager owner(name.c_str(), tools::ipc::queue_side::owner);
  tools::ipc::channel_manager user(name.c_str(), tools::ipc::queue_side::user);
  std::vector<std::pair<int, int>> received;
  owner.set_message_handler([&](tools::ipc::imessage message) {
    const int x = message.read<std::int32_t>();
    const int y = message.read<std::int32_t>();
    received.emplace_back(x, y);
    // An empty response is enough to re-arm the throttle.
    message.get_responder().respond(omessage());
  });

  point_throttle throttle(point_event(build_point, user));
  throttle.start(0s, 48h);
  {
    // The inner block ends the accessor's life before notify() takes the same lock on this thread.
    auto data = throttle.access();
    data->x = 1;
    data->y = 2;
  }
  throttle.notify();
  {
    auto data = throttle.access();
    data->x = 3;
    data->y = 4;
  }
  throttle.notify();
  auto soon = [] { return boost::get_system_time() + boost::posix_time::seconds(5); };
  ASSERT_TRUE(owner.receive(soon()));  // first request, answered
  ASSERT_TRUE(user.receive(soon()));   // its reply: the coalesced delivery goes out
  ASSERT_TRUE(owner.receive(soon()));
  ASSERT_TRUE(user.receive(soon()));
  ASSERT_EQ(2u, received.size());
  EXPECT_EQ(std::make_pair(1, 2), received[0]);
  EXPECT_EQ(std::make_pair(3, 4), received[1]);
  EXPECT_FALSE(throttle.outstanding());
}

}  // namespace
