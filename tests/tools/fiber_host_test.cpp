#include "tools/fiber_host.h"

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/thread/thread.hpp>

#include "tests/support/stepped_clock.h"
#include "tools/thread_gate.h"

namespace {

using boost::posix_time::milliseconds;
using tools::fiber_handle;
using tools::fiber_host;

constexpr boost::chrono::seconds kBound(10);

// Calls and calling threads of one fiber.
struct call_log {
  std::atomic<int> calls{0};
  boost::mutex mutex;
  std::vector<boost::thread::id> threads;

  void record() {
    boost::lock_guard<boost::mutex> lock(mutex);
    threads.push_back(boost::this_thread::get_id());
    ++calls;
  }
  boost::thread::id last_thread() {
    boost::lock_guard<boost::mutex> lock(mutex);
    return threads.back();
  }
};

// wait() on another thread, bounded.
bool wait_returns(const fiber_handle& fiber) {
  boost::thread waiter([fiber] { fiber_host::wait(fiber); });
  if (waiter.try_join_for(kBound)) return true;
  waiter.detach();
  return false;
}

// A host on a stepped clock, asleep after its first (empty) cycle.
class FiberHostTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(clock.wait_for_sleeps(1)); }

  qv_test::stepped_clock clock;
  fiber_host host{milliseconds(1000), fiber_host::default_wait_slice(), clock.sleeper()};
};

TEST_F(FiberHostTest, CallsEveryFiberOncePerCycleInRegistrationOrder) {
  std::vector<std::string> order;
  fiber_handle a = host.start_fiber([&] { order.push_back("a"); });
  fiber_handle b = host.start_fiber([&] { order.push_back("b"); });
  EXPECT_TRUE(order.empty());  // registered while the host sleeps
  ASSERT_TRUE(clock.cycle());
  ASSERT_TRUE(clock.cycle());
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a", "b"}));
  EXPECT_EQ(clock.durations().back(), milliseconds(1000));
  fiber_host::cancel(a);
  fiber_host::cancel(b);
}

TEST_F(FiberHostTest, FiberStartedDuringACycleIsFirstCalledInTheNextOne) {
  tools::thread_gate entered, proceed;
  std::atomic<int> a_calls{0};
  fiber_handle a = host.start_fiber([&] {
    if (++a_calls == 1) {
      entered.open();
      proceed.wait();
    }
  });
  clock.tick();
  ASSERT_TRUE(entered.wait_for(kBound));
  call_log b_log;
  fiber_handle b;
  boost::thread starter([&] { b = host.start_fiber([&] { b_log.record(); }); });  // waits for the cycle
  EXPECT_FALSE(starter.try_join_for(boost::chrono::milliseconds(20)));
  proceed.open();
  ASSERT_TRUE(starter.try_join_for(kBound));
  ASSERT_TRUE(clock.wait_for_sleeps(2));
  EXPECT_EQ(b_log.calls, 0);
  ASSERT_TRUE(clock.cycle());
  EXPECT_EQ(b_log.calls, 1);
  EXPECT_EQ(a_calls, 2);
  fiber_host::cancel(a);
  fiber_host::cancel(b);
}

// Every way a fiber ends itself: it is called exactly as often as it asked,
// and it leaves its host in the cycle of its last call.
TEST_F(FiberHostTest, FiberEndsByFinishOrByThrowing) {
  struct case_t {
    const char* name;
    int last_call;
    std::function<void()> end;
  };
  const case_t cases[] = {
      {"finish in the first call", 1, [] { tools::this_fiber::finish(); }},
      {"fiber_interrupted in the third call", 3, [] { throw tools::fiber_interrupted(); }},
      {"own error in the second call", 2, [] { throw std::runtime_error("job failed"); }},
      {"non-standard exception in the first call", 1, [] { throw 42; }},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    call_log log;
    const int last_call = c.last_call;
    const std::function<void()> end = c.end;
    fiber_handle fiber = host.start_fiber([&log, last_call, end] {
      log.record();
      if (log.calls == last_call) end();
    });
    for (int cycle = 1; cycle < last_call; ++cycle) {
      ASSERT_TRUE(clock.cycle());
      EXPECT_FALSE(fiber->has_left());
    }
    ASSERT_TRUE(clock.cycle());
    EXPECT_TRUE(fiber->has_left());
    EXPECT_TRUE(wait_returns(fiber));
    ASSERT_TRUE(clock.cycle());
    ASSERT_TRUE(clock.cycle());
    EXPECT_EQ(log.calls, last_call);
  }
  EXPECT_EQ(host.impl()->fiber_count(), 0u);
}

TEST_F(FiberHostTest, CancelWhileTheHostSleepsRemovesTheFiberAtOnce) {
  call_log cancelled_log, other_log;
  fiber_handle cancelled = host.start_fiber([&] { cancelled_log.record(); });
  fiber_handle other = host.start_fiber([&] { other_log.record(); });
  ASSERT_TRUE(clock.cycle());
  const boost::thread::id host_thread = other_log.last_thread();

  fiber_host::cancel(cancelled);
  EXPECT_TRUE(cancelled->has_left());  // no cycle was needed
  EXPECT_FALSE(cancelled->attached());
  EXPECT_TRUE(wait_returns(cancelled));

  ASSERT_TRUE(clock.cycle());
  EXPECT_EQ(cancelled_log.calls, 1);
  EXPECT_EQ(other_log.calls, 2);
  EXPECT_EQ(other_log.last_thread(), host_thread);  // the host was not interrupted
  fiber_host::cancel(other);
}

// A cancel cannot wait for a running cycle: the host thread is interrupted
// and a fresh thread takes over. The fresh thread sleeps its period before
// its first cycle, so the other fibers are not called again early, and that
// cycle drops the cancelled fiber.
TEST_F(FiberHostTest, CancelDuringACycleHandsTheHostToAFreshThread) {
  tools::thread_gate entered, proceed;
  call_log slow_log, cancelled_log;
  fiber_handle slow = host.start_fiber([&] {
    slow_log.record();
    if (slow_log.calls == 1) {
      entered.open();
      boost::this_thread::disable_interruption finish_this_call;
      proceed.wait();
    }
  });
  fiber_handle cancelled = host.start_fiber([&] { cancelled_log.record(); });
  clock.tick();
  ASSERT_TRUE(entered.wait_for(kBound));

  boost::thread canceller([&] { fiber_host::cancel(cancelled); });
  ASSERT_TRUE(canceller.try_join_for(kBound));  // returns without the cycle's end
  EXPECT_FALSE(cancelled->has_left());
  proceed.open();

  EXPECT_TRUE(wait_returns(cancelled));
  EXPECT_EQ(cancelled_log.calls, 0);
  // The fresh thread sleeps a whole period before it calls anyone.
  ASSERT_TRUE(clock.wait_for_sleeps(2));
  EXPECT_EQ(clock.durations().back(), milliseconds(1000));
  EXPECT_EQ(slow_log.calls, 1);
  EXPECT_TRUE(host.has_thread());
  // Each tick is one cycle on the fresh thread; the slow fiber lives on there.
  ASSERT_TRUE(clock.cycle());
  EXPECT_EQ(slow_log.calls, 2);
  EXPECT_NE(slow_log.last_thread(), slow_log.threads.front());
  ASSERT_TRUE(clock.cycle());
  EXPECT_EQ(slow_log.calls, 3);
  EXPECT_EQ(clock.sleeps(), 4);
  EXPECT_EQ(cancelled_log.calls, 0);
  fiber_host::cancel(slow);
}

TEST_F(FiberHostTest, FiberCancelledFromItsOwnHostIsDroppedWhenTheHostReachesIt) {
  call_log self_log, later_log;
  auto self_handle = std::make_shared<fiber_handle>();
  fiber_handle later;
  fiber_handle self = host.start_fiber([&, self_handle] {
    self_log.record();
    fiber_host::cancel(*self_handle);  // itself
    fiber_host::cancel(later);         // a fiber later in the same cycle
  });
  *self_handle = self;
  later = host.start_fiber([&] { later_log.record(); });

  ASSERT_TRUE(clock.cycle());
  EXPECT_EQ(self_log.calls, 1);
  EXPECT_EQ(later_log.calls, 0);  // dropped later in the same cycle
  EXPECT_TRUE(later->has_left());
  EXPECT_FALSE(self->has_left());  // dropped on the host's next turn
  ASSERT_TRUE(clock.cycle());
  EXPECT_TRUE(self->has_left());
  EXPECT_TRUE(wait_returns(self));
  EXPECT_EQ(self_log.calls, 1);
}

TEST_F(FiberHostTest, FiberWhoseHandlesAreGoneIsNotCalledAgain) {
  call_log log;
  fiber_handle fiber = host.start_fiber([&] { log.record(); });
  ASSERT_TRUE(clock.cycle());
  fiber.reset();
  ASSERT_TRUE(clock.cycle());
  EXPECT_EQ(log.calls, 1);
  EXPECT_EQ(host.impl()->fiber_count(), 0u);
}

TEST_F(FiberHostTest, InvalidFiberIsRemoved) {
  fiber_handle fiber = host.start_fiber(boost::function<void()>());
  try {
    fiber->invoke();
    FAIL() << "no exception";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "Invalid fiber object!");
  }
  ASSERT_TRUE(clock.cycle());
  EXPECT_TRUE(fiber->has_left());
  EXPECT_TRUE(wait_returns(fiber));

  // A fiber that has left its host is no longer valid either.
  bool called = false;
  fiber_handle left = host.start_fiber([&] { called = true; });
  fiber_host::cancel(left);
  EXPECT_THROW(left->invoke(), std::logic_error);
  EXPECT_FALSE(called);
}

TEST(FiberHostStandaloneTest, FinishOutsideAFiberIsAnError) {
  try {
    tools::this_fiber::finish();
    FAIL() << "no exception";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "ERROR: can be called only in the context of the running fiber");
  }
  EXPECT_EQ(tools::detail::this_fiber_data::current(), nullptr);
}

TEST(FiberHostStandaloneTest, EmptyHandleNeedsNoWaiting) {
  // Both return at once, without an error, on a thread that is no fiber's.
  auto done = std::async(std::launch::async, [] {
    fiber_host::cancel(fiber_handle());
    fiber_host::wait(fiber_handle());
  });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_NO_THROW(done.get());
}

TEST(FiberHostStandaloneTest, NotADateTimePeriodRunsCyclesBackToBack) {
  std::atomic<int> sleeps{0};
  fiber_host host(boost::posix_time::time_duration(boost::posix_time::not_a_date_time),
                  fiber_host::default_wait_slice(), [&](boost::posix_time::time_duration) { ++sleeps; });
  call_log log;
  fiber_handle fiber = host.start_fiber([&] {
    log.record();
    if (log.calls == 200) tools::this_fiber::finish();
  });
  ASSERT_TRUE(wait_returns(fiber));
  EXPECT_EQ(log.calls, 200);
  EXPECT_EQ(sleeps, 0);
}

TEST(FiberHostStandaloneTest, StopEndsTheThreadAndFibersAreNeverCalledAgain) {
  call_log log;
  fiber_host host(milliseconds(1));
  tools::thread_gate called;
  fiber_handle fiber = host.start_fiber([&] {
    log.record();
    called.open();
  });
  ASSERT_TRUE(called.wait_for(kBound));
  host.stop();
  EXPECT_FALSE(host.has_thread());
  const int calls = log.calls;
  fiber_handle late = host.start_fiber([&] { log.record(); });
  fiber_host::cancel(fiber);
  fiber_host::cancel(late);
  EXPECT_TRUE(wait_returns(fiber));
  EXPECT_TRUE(wait_returns(late));
  EXPECT_EQ(log.calls, calls);
}

}  // namespace
