#pragma once

// A priority queue of tasks that one thread runs one after another.
//
//   tools::task_queue queue;
//   boost::thread worker([&queue] { queue.serve(); });   // runs every task
//
//   tools::detail::task_handler done = queue.post([] { notify_listener(); });
//   queue.post(urgent_work, 5);         // higher priorities run first
//   done.wait();                        // blocks until the first task has run
//
//   worker.interrupt();                 // serve() ends in its wait
//   worker.join();
//
// Any thread may post. The queue itself does not own a thread: the thread
// that calls serve() (or wait_for_task/pop/run in its own loop) is the one
// that runs the tasks. Tasks with a higher priority run first; tasks of equal
// priority run in the order in which they were posted.
//
// Every post returns a handler with which the poster (or anyone it hands the
// handler to) waits until the task has run. The handler is completed by the
// running thread, so it is a gate that another thread opens, not a mutex.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <boost/chrono/duration.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "tools/thread_gate.h"
#include "tools/tools_export.h"

namespace tools {

// A task: no arguments, no result. Tasks catch their own errors.
using task_function = std::function<void()>;

namespace detail {

// Waits for one posted task. Copies share the task's state. A handler that
// was never posted (default constructed) counts as run.
class QV_TOOLS_API task_handler {
 public:
  task_handler() = default;

  // A handler whose task has not run yet.
  static task_handler pending();

  // Blocks until the task has run; returns at once when it already has. An
  // interruption point: a task that never runs (its queue stopped with tasks
  // left) blocks its waiters until they are interrupted.
  void wait() const;

  // As wait(), for at most timeout; true when the task has run.
  template <class Rep, class Period>
  bool wait_for(const boost::chrono::duration<Rep, Period>& timeout) const {
    return !gate_ || gate_->wait_for(timeout);
  }

  // Whether the task has run (or the handler is empty).
  bool has_run() const;

  // Marks the task as run and releases every waiter. Called by the thread
  // that ran the task, also when the task threw.
  void complete() const;

 private:
  std::shared_ptr<thread_gate> gate_;
};

// One queued task.
struct task_record {
  task_function function;
  std::int32_t priority = 0;
  // Order of posting within the queue; breaks ties between equal priorities.
  std::uint64_t sequence = 0;
  task_handler handler;
};

}  // namespace detail

class QV_TOOLS_API task_queue {
 public:
  task_queue();
  task_queue(const task_queue&) = delete;
  task_queue& operator=(const task_queue&) = delete;

  // Queues a task with a priority (higher runs first; equal priorities run in
  // posting order) and wakes the serving thread. Any thread.
  detail::task_handler post(task_function task, std::int32_t priority = 0);

  // Blocks while the queue is empty. An interruption point.
  void wait_for_task();

  // Takes the task that runs next off the queue; nothing when it is empty.
  std::optional<detail::task_record> pop();

  // Runs a record's function, then completes its handler. When the function
  // throws, the handler is completed and the exception propagates.
  static void run(detail::task_record& record);

  // The loop of a notification thread: forever wait for a task, pop it, run
  // it. Ends by interruption (boost::thread_interrupted from the wait) or by
  // an exception that a task let escape, which propagates to the caller.
  void serve();

  std::size_t size() const;
  bool empty() const { return size() == 0; }

 private:
  mutable boost::mutex mutex_;
  boost::condition_variable posted_;
  std::vector<detail::task_record> heap_;
  std::uint64_t next_sequence_ = 0;
  // Threads inside wait_for_task(); a post wakes one of them.
  int waiters_ = 0;
};

}  // namespace tools
