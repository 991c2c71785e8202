/*
 * Drives a task queue that has its own thread: the tests post lambdas, start the queue and wait on
 * the returned handlers before looking at what the tasks wrote. Where a stepped clock supplies the
 * sleep function, the test decides when an idle sleep ends, so the order of events does not depend
 * on timing. The later tests end the loop from outside, by a throwing task and from within a task,
 * and each then starts the queue again to show that it still serves tasks.
 */
#include "tools/windows_task_queue.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/thread/thread.hpp>

#include "tests/support/stepped_clock.h"

namespace {

using tools::detail::task_handler;
using tools::windows::windows_task_queue;

// Upper limit for waits that are expected to succeed; a wait ends as soon as its condition holds,
// so a passing run does not spend it.
constexpr boost::chrono::seconds kBound(10);

// A log that the queue thread and the sleep function append to.
class event_log {
 public:
  void add(const std::string& event) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    events_.push_back(event);
  }
  // Returns a copy made under the lock, so a test can compare it while the queue thread goes on
  // appending.
  std::vector<std::string> events() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return events_;
  }

 private:
  mutable boost::mutex mutex_;
  std::vector<std::string> events_;
};

TEST(WindowsTaskQueueTest, OwnThreadRunsOneTaskPerCycleAndSleepsOnlyWhenIdle) {
  qv_test::stepped_clock clock;
  event_log log;
  tools::sleep_function sleeper = clock.sleeper();
  windows_task_queue queue(windows_task_queue::default_idle_interval(),
                           [&](boost::posix_time::time_duration duration) {
                             // Logged before the clock's sleeper is entered, so once
                             // wait_for_sleeps has counted a sleep, its entry is already in the
                             // log.
                             log.add("sleep");
                             sleeper(duration);
                           });
  std::vector<boost::thread::id> threads(3);
  queue.post([&] {
    log.add("a");
    threads[0] = boost::this_thread::get_id();
  });
  queue.post(
      [&] {
        log.add("urgent");
        threads[1] = boost::this_thread::get_id();
      },
      5);
  task_handler last = queue.post([&] {
    log.add("b");
    threads[2] = boost::this_thread::get_id();
  });
  EXPECT_FALSE(last.has_run());  // stopped: nothing runs

  queue.start();
  // "b" runs last of the three, so its completion means that all three thread ids have been
  // written.
  ASSERT_TRUE(last.wait_for(kBound));
  ASSERT_TRUE(clock.wait_for_sleeps(1));
  EXPECT_EQ(log.events(), (std::vector<std::string>{"urgent", "a", "b", "sleep"}));
  EXPECT_NE(threads[0], boost::this_thread::get_id());
  EXPECT_EQ(threads[1], threads[0]);
  EXPECT_EQ(threads[2], threads[0]);
  // The idle sleep is 50 ms unless told otherwise.
  EXPECT_EQ(clock.durations().front(), boost::posix_time::milliseconds(50));
  EXPECT_EQ(queue.idle_interval(), boost::posix_time::milliseconds(50));

  // A task posted while the thread sleeps runs after that sleep.
  task_handler later = queue.post([&] { log.add("c"); });
  clock.tick();
  ASSERT_TRUE(later.wait_for(kBound));
  ASSERT_TRUE(clock.wait_for_sleeps(2));
  EXPECT_EQ(log.events(), (std::vector<std::string>{"urgent", "a", "b", "sleep", "c", "sleep"}));
  queue.stop();
  EXPECT_FALSE(queue.running());
}

TEST(WindowsTaskQueueTest, StopLeavesTasksQueuedAndStartServesThemAgain) {
  qv_test::stepped_clock clock;
  windows_task_queue queue(boost::posix_time::milliseconds(1), clock.sleeper());
  queue.start();
  queue.start();  // a second start does nothing
  EXPECT_TRUE(queue.running());
  ASSERT_TRUE(clock.wait_for_sleeps(1));
  queue.stop();  // interrupts the sleep and joins
  EXPECT_FALSE(queue.running());

  bool ran = false;
  task_handler handler = queue.post([&] { ran = true; });
  // A zero timeout only polls: stop has joined the thread, so waiting longer could not make the
  // task run.
  EXPECT_FALSE(handler.wait_for(boost::chrono::milliseconds(0)));
  EXPECT_FALSE(ran);

  queue.start();
  ASSERT_TRUE(handler.wait_for(kBound));
  EXPECT_TRUE(ran);
}

TEST(WindowsTaskQueueTest, ThrowingTaskCompletesItsHandlerAndEndsTheThread) {
  qv_test::stepped_clock clock;
  windows_task_queue queue(windows_task_queue::default_idle_interval(), clock.sleeper());
  task_handler failed = queue.post([] { throw std::runtime_error("task failed"); });
  queue.start();
  ASSERT_TRUE(failed.wait_for(kBound));

  // The loop has ended: stop joins the finished thread, start serves again.
  queue.stop();
  bool ran = false;
  task_handler next = queue.post([&] { ran = true; });
  queue.start();
  ASSERT_TRUE(next.wait_for(kBound));
  EXPECT_TRUE(ran);
}

TEST(WindowsTaskQueueTest, TaskMayStopItsOwnQueue) {
  windows_task_queue queue;
  queue.start();
  // Here stop is called on the queue's own thread, which cannot join itself; the handler must
  // still complete.
  task_handler handler = queue.post([&] { queue.stop(); });
  ASSERT_TRUE(handler.wait_for(kBound));
  EXPECT_FALSE(queue.running());
  bool ran = false;
  task_handler next = queue.post([&] { ran = true; });
  queue.start();
  ASSERT_TRUE(next.wait_for(kBound));
  EXPECT_TRUE(ran);
}

}  // namespace
