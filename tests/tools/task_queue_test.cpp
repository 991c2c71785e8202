/*
 * Checks a queue that hands out tasks by priority, and in posting order within one priority.
 * post() returns a handler that completes once its task has run or thrown; tasks are run either by
 * drain() on the test's thread, which makes the order easy to observe, or by serve() on a
 * serving_thread. serve() loops until it is interrupted or a task's exception escapes it.
 */
#include "tools/task_queue.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/thread/thread.hpp>

namespace {

using tools::detail::task_handler;

// Upper limit for waits that should succeed quickly. It turns a hang into a failed check and is
// not a measured delay.
constexpr boost::chrono::seconds kBound(10);

// Pops and runs everything queued, on the calling thread.
void drain(tools::task_queue& queue) {
  while (auto record = queue.pop()) tools::task_queue::run(*record);
}

// Runs serve() on a thread of its own; interrupts and joins it at the end.
class serving_thread {
 public:
  // The thread keeps a reference to the queue, so the queue must be declared before this object
  // and outlive it. The interruption is caught because it is the normal way for serve() to end.
  explicit serving_thread(tools::task_queue& queue)
      : thread_([&queue] {
          try {
            queue.serve();
          } catch (const boost::thread_interrupted&) {
          }
        }) {}
  ~serving_thread() {
    // serve() does not return by itself on an idle queue, so join() would block forever without
    // the interruption.
    thread_.interrupt();
    thread_.join();
  }
  boost::thread::id id() const { return thread_.get_id(); }

 private:
  boost::thread thread_;
};

TEST(TaskQueueTest, HigherPriorityRunsFirst) {
  tools::task_queue queue;
  std::vector<std::string> order;
  queue.post([&] { order.push_back("first 0"); }, 0);
  queue.post([&] { order.push_back("5"); }, 5);
  queue.post([&] { order.push_back("second 0"); }, 0);
  drain(queue);
  EXPECT_EQ(order, (std::vector<std::string>{"5", "first 0", "second 0"}));
}

// The heap alone would reorder equal priorities; the posting order must hold
// within each priority, over many tasks and a mix of priorities.
TEST(TaskQueueTest, EqualPrioritiesRunInPostingOrder) {
  tools::task_queue queue;
  constexpr int kTasks = 5000;
  std::vector<std::pair<int, int>> ran;  // {priority, posting index}
  unsigned seed = 12345;
  for (int i = 0; i < kTasks; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Uses the upper bits because the low bits of such a generator repeat after short periods. The
    // first round gives seed 3554416254; shifted right by 16 that is 54236, 54236 % 3 is 2, and
    // the priority is 1.
    const int priority = static_cast<int>((seed >> 16) % 3) - 1;  // -1, 0 or 1
    queue.post([&ran, priority, i] { ran.emplace_back(priority, i); }, priority);
  }
  drain(queue);
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kTasks));
  for (std::size_t k = 1; k < ran.size(); ++k) {
    const auto& before = ran[k - 1];
    const auto& after = ran[k];
    ASSERT_TRUE(before.first > after.first || (before.first == after.first && before.second < after.second))
        << "task " << after.second << " (priority " << after.first << ") ran after task " << before.second
        << " (priority " << before.first << ")";
  }
}

TEST(TaskQueueTest, ServingThreadRunsTasksInPostingOrder) {
  tools::task_queue queue;
  constexpr int kTasks = 20000;
  std::vector<int> ran;
  std::vector<boost::thread::id> threads;
  // Declared after the queue and both vectors, so it is destroyed, and its thread joined, before
  // they go, even if an ASSERT leaves the test early.
  serving_thread server(queue);
  task_handler last;
  for (int i = 0; i < kTasks; ++i) {
    last = queue.post([&ran, &threads, i] {
      ran.push_back(i);
      // Notes a thread only when it differs from the one before, so a single entry at the end
      // proves that one thread ran all the tasks.
      if (threads.empty() || threads.back() != boost::this_thread::get_id())
        threads.push_back(boost::this_thread::get_id());
    });
  }
  // The tasks share one priority and run in posting order, so once the last has run they all have.
  // Only then may this thread read the vectors, which have no lock.
  ASSERT_TRUE(last.wait_for(kBound));
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(kTasks));
  for (int i = 0; i < kTasks; ++i) ASSERT_EQ(ran[i], i);
  EXPECT_EQ(threads, (std::vector<boost::thread::id>{server.id()}));
}

TEST(TaskQueueTest, HandlerCompletesWhenTheTaskHasRun) {
  tools::task_queue queue;
  bool ran = false;
  task_handler handler = queue.post([&] { ran = true; });
  task_handler copy = handler;
  EXPECT_FALSE(handler.has_run());
  EXPECT_FALSE(copy.wait_for(boost::chrono::milliseconds(0)));

  drain(queue);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(copy.has_run());
  // Waiting on a task that has already run returns at once.
  handler.wait();
  EXPECT_TRUE(handler.wait_for(boost::chrono::milliseconds(0)));
}

TEST(TaskQueueTest, EmptyHandlerCountsAsRun) {
  task_handler handler;
  EXPECT_TRUE(handler.has_run());
  handler.wait();
}

TEST(TaskQueueTest, WaitersOnOtherThreadsAreReleasedByTheServingThread) {
  tools::task_queue queue;
  boost::mutex hold;
  // The task needs this mutex and cannot finish while the test holds it. That makes the check for
  // 0 released waiters below certain rather than a matter of timing, even though the server is
  // already running.
  boost::unique_lock<boost::mutex> held(hold);
  task_handler handler = queue.post([&] { boost::lock_guard<boost::mutex> wait_for_test(hold); });
  std::atomic<int> released{0};
  boost::thread_group waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.create_thread([&] {
      handler.wait();
      ++released;
    });
  }
  serving_thread server(queue);
  EXPECT_EQ(released, 0);
  held.unlock();
  waiters.join_all();
  EXPECT_EQ(released, 3);
}

TEST(TaskQueueTest, ThrowingTaskCompletesItsHandlerAndPropagates) {
  tools::task_queue queue;
  task_handler handler = queue.post([] { throw std::runtime_error("task failed"); });
  auto record = queue.pop();
  ASSERT_TRUE(record);
  EXPECT_THROW(tools::task_queue::run(*record), std::runtime_error);
  // The handler completes although the task threw; otherwise threads waiting on it would never
  // wake.
  EXPECT_TRUE(handler.has_run());

  // serve() lets it escape to its caller too.
  queue.post([] { throw std::runtime_error("again"); });
  // serve() runs on the test's own thread, so the escaping exception is what ends the call.
  EXPECT_THROW(queue.serve(), std::runtime_error);
}

TEST(TaskQueueTest, WaitForTaskBlocksUntilAPostAndEndsByInterruption) {
  tools::task_queue queue;
  std::atomic<bool> woke{false};
  boost::thread waiter([&] {
    queue.wait_for_task();
    woke = true;
  });
  EXPECT_FALSE(waiter.try_join_for(boost::chrono::milliseconds(20)));
  EXPECT_FALSE(woke);
  queue.post([] {});
  ASSERT_TRUE(waiter.try_join_for(kBound));
  EXPECT_TRUE(woke);
  // wait_for_task() only reports that something is queued and leaves the task in place for a later
  // pop().
  EXPECT_EQ(queue.size(), 1u);

  tools::task_queue empty;
  bool interrupted = false;
  boost::thread server([&] {
    try {
      empty.serve();
    } catch (const boost::thread_interrupted&) {
      interrupted = true;
    }
  });
  // The request may arrive before the thread has reached serve(). It stays pending until the next
  // interruption point, so no handshake is needed.
  server.interrupt();
  ASSERT_TRUE(server.try_join_for(kBound));
  EXPECT_TRUE(interrupted);
}

}  // namespace
