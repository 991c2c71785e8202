#pragma once

// A task queue with a thread of its own that runs its tasks one at a time.
//
//   tools::windows::windows_task_queue queue;   // stopped, tasks may be posted
//   queue.start();                              // its thread starts serving
//   auto created = queue.post([&] { parking = make_parking_window(); });
//   created.wait();                             // the task ran on the queue thread
//   queue.stop();                               // interrupts and joins the thread
//
// Threads: any thread posts, starts and stops; the queue's own thread is the
// only one that runs its tasks, so everything a task creates is owned by that
// thread. Windows are not served here: the toolkit belongs to one thread per
// process, and a task that needs window work carries it to that thread's main
// context.
//
// The thread's loop, per cycle: run at most one task (the one with the
// highest priority, the earliest posted among equals); when none ran, sleep
// for the idle interval (50 ms unless told otherwise; an interruption point).
// Tasks posted while the queue is stopped stay queued and run after start().
//
// A task that lets an exception escape ends the thread's loop (its handler is
// completed first): the queue counts as stopped from then on, its remaining
// tasks stay queued, and start() serves them again on a new thread. Tasks are
// expected to catch their own errors.

#include <cstdint>
#include <memory>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "tools/sleeper.h"
#include "tools/task_queue.h"
#include "tools/tools_export.h"

namespace tools {
namespace windows {

class QV_TOOLS_API windows_task_queue {
 public:
  static boost::posix_time::time_duration default_idle_interval() {
    return boost::posix_time::milliseconds(50);
  }

  // idle_interval: the sleep between cycles that ran nothing. sleep: how the
  // thread sleeps (the default really sleeps, interruptibly).
  explicit windows_task_queue(boost::posix_time::time_duration idle_interval = default_idle_interval(),
                              sleep_function sleep = sleep_function());
  windows_task_queue(const windows_task_queue&) = delete;
  windows_task_queue& operator=(const windows_task_queue&) = delete;
  // Stops the thread (see stop()).
  ~windows_task_queue();

  // Starts the queue's thread unless it runs; a second start does nothing.
  void start();

  // Interrupts the thread and joins it; tasks still queued stay queued. Does
  // nothing when stopped. Called from a task on the queue's own thread, it
  // asks the thread to end and returns without joining.
  void stop();

  bool running() const;

  // Queues a task with priority 0; its handler completes once it has run.
  tools::detail::task_handler post(task_function task);
  // Queues a task with a priority (higher runs first).
  tools::detail::task_handler post(task_function task, std::int32_t priority);

  boost::posix_time::time_duration idle_interval() const;

  class impl;

 private:
  std::shared_ptr<impl> impl_;
};

}  // namespace windows
}  // namespace tools
