#pragma once

// A gate that one thread opens and others wait at. Unlike a mutex it may be
// opened by any thread, whichever thread closed it.
//
//   tools::thread_gate gate;              // closed
//   boost::thread worker([&] { work(); gate.open(); });
//   gate.wait();                          // returns once work() is done
//   worker.join();
//
// Two ways to pass: wait() leaves the gate open for every other waiter (a
// one-shot signal such as "this task has run"); take() closes it again behind
// the one thread that passes (a binary semaphore). Opening an open gate
// changes nothing.
//
// The waits are condition waits of the thread library and therefore
// interruption points; callers that must not be interrupted disable
// interruption around them.

#include <boost/chrono/duration.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

namespace tools {

class thread_gate {
 public:
  explicit thread_gate(bool open = false) : open_(open) {}
  thread_gate(const thread_gate&) = delete;
  thread_gate& operator=(const thread_gate&) = delete;

  // Opens the gate and wakes every waiter. Any thread may call it.
  void open() {
    bool wake;
    {
      boost::lock_guard<boost::mutex> lock(mutex_);
      open_ = true;
      wake = waiters_ > 0;
    }
    if (wake) changed_.notify_all();
  }

  // Closes the gate; later waiters block until the next open().
  void close() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    open_ = false;
  }

  bool is_open() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return open_;
  }

  // Blocks until the gate is open and leaves it open.
  void wait() const {
    boost::unique_lock<boost::mutex> lock(mutex_);
    waiting counted(waiters_);
    while (!open_) changed_.wait(lock);
  }

  // As wait(), for at most timeout; true when the gate was open.
  template <class Rep, class Period>
  bool wait_for(const boost::chrono::duration<Rep, Period>& timeout) const {
    boost::unique_lock<boost::mutex> lock(mutex_);
    waiting counted(waiters_);
    return changed_.wait_for(lock, timeout, [this] { return open_; });
  }

  // Blocks until the gate is open, then closes it behind the caller: of
  // several takers only one passes per open().
  void take() {
    boost::unique_lock<boost::mutex> lock(mutex_);
    waiting counted(waiters_);
    while (!open_) changed_.wait(lock);
    open_ = false;
  }

  // Closes an open gate behind the caller without waiting; false when it was
  // closed.
  bool try_take() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    const bool was_open = open_;
    open_ = false;
    return was_open;
  }

 private:
  // Counts a waiter while it waits (under the mutex), also when the wait
  // ends by interruption, so that open() wakes only when someone waits.
  class waiting {
   public:
    explicit waiting(int& count) : count_(count) { ++count_; }
    waiting(const waiting&) = delete;
    waiting& operator=(const waiting&) = delete;
    ~waiting() { --count_; }

   private:
    int& count_;
  };

  mutable boost::mutex mutex_;
  mutable boost::condition_variable changed_;
  mutable int waiters_ = 0;
  bool open_;
};

}  // namespace tools
