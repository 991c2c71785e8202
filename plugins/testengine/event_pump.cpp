/*
 * Runs posted tasks one at a time on a thread of its own, in the order of posting. lock_ guards
 * the queue and the flags, and is released while a task runs, so a task may itself post. changed_
 * wakes the loop for new work or the stop, and wakes cancel when a task has ended.
 */
#include "plugins/testengine/event_pump.h"

#include <algorithm>

namespace testengine {

// The thread must start last, since run uses the other members at once; thread_ is declared last
// for this.
event_pump::event_pump(hold_test held)
    : last_due_(clock::now()), held_(std::move(held)), thread_([this] { run(); }) {}

event_pump::~event_pump() {
  stop();
}

void event_pump::post(int handle, std::chrono::milliseconds delay, std::function<void()> task) {
  std::lock_guard<std::mutex> guard(lock_);
  if (stopping_) return;
  // Due times never go down, so run need only look at the front: a task with delay 0 posted after
  // one with 100 ms waits for that one's time.
  clock::time_point due = std::max(clock::now() + delay, last_due_);
  last_due_ = due;
  jobs_.push_back(job{handle, due, std::move(task)});
  changed_.notify_all();
}

void event_pump::cancel(int handle) {
  std::deque<job> dropped;
  {
    std::unique_lock<std::mutex> guard(lock_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (it->handle == handle) {
        dropped.push_back(std::move(*it));
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
    // A task must not cancel its own handle: it would wait here for itself.
    changed_.wait(guard, [&] { return running_ != handle; });
  }
  // dropped releases what its tasks held, here and without the lock.
}

void event_pump::stop() {
  std::deque<job> dropped;
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    dropped.swap(jobs_);
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void event_pump::run() {
  std::unique_lock<std::mutex> guard(lock_);
  while (!stopping_) {
    if (jobs_.empty()) {
      changed_.wait(guard);
      continue;
    }
    if (clock::now() < jobs_.front().due) {
      changed_.wait_until(guard, jobs_.front().due);
      continue;
    }
    // The test is called with lock_ held, so it must not call back into the pump.
    if (held_ && held_()) {
      changed_.wait_for(guard, std::chrono::milliseconds(10));
      continue;
    }
    job next = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = next.handle;
    guard.unlock();
    next.task();
    // What the task holds is released before running_ is cleared, so cancel cannot return while
    // any of it is still alive.
    next.task = nullptr;
    guard.lock();
    running_ = 0;
    changed_.notify_all();
  }
}

}  // namespace testengine
