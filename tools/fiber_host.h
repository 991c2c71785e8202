#pragma once

// One thread that runs many small periodic jobs ("fibers") in turn: in each
// cycle it calls every registered fiber's function once, then sleeps for the
// host's period. A fiber runs until its function asks to stop
// (tools::this_fiber::finish), throws (tools::fiber_interrupted ends it
// quietly, so does any other exception), or it is cancelled.
//
//   tools::fiber_host host(boost::posix_time::seconds(1));
//   tools::fiber_handle watch = host.start_fiber([] { check_process(); });
//   ...
//   tools::fiber_host::cancel(watch);   // never called again
//   tools::fiber_host::wait(watch);     // returns once it has left the host
//
// Threads and ownership:
// - The host object owns its thread: stop() (and the destructor) interrupts
//   and joins it; detach_to() hands it to a thread sink instead.
// - A fiber's function runs on the host thread, under the host's lock, which
//   is held for the whole cycle. So it must not call start_fiber() or wait()
//   on its own host; it may cancel fibers of its own host (itself included):
//   they are removed when the host next reaches them.
// - The caller of start_fiber() owns the returned handle; when the last
//   handle goes, the fiber is never called again. Cancel and wait from any
//   thread other than the host thread.
// - A cancel from another thread while a cycle runs cannot wait for the
//   cycle: it interrupts the host thread, which hands over to a fresh thread
//   at its next interruption point. The fresh thread sleeps a period before
//   its first cycle (which drops the cancelled fiber without calling it), so
//   the cycles keep their period; only one thread ever runs cycles. A cancel
//   while no cycle runs never interrupts the host thread.
//
// Jobs are expected to return quickly: a slow job delays every other job of
// its host by its own duration.

#include <atomic>
#include <deque>
#include <exception>
#include <memory>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "tools/module_string.h"
#include "tools/sleeper.h"
#include "tools/thread_gate.h"
#include "tools/tools_export.h"

namespace tools {

class thread_sink;

// Thrown by a fiber's function to end its fiber quietly.
class QV_TOOLS_API fiber_interrupted : public std::exception {
 public:
  const char* what() const noexcept override;
};

namespace detail {

class fiber_host_impl;

// One registered job. Held by the handles that start_fiber returns; the host
// keeps only a weak reference.
class QV_TOOLS_API fiber_impl {
 public:
  fiber_impl(boost::function<void()> function, const std::shared_ptr<fiber_host_impl>& host);
  fiber_impl(const fiber_impl&) = delete;
  fiber_impl& operator=(const fiber_impl&) = delete;

  // One call of the function under the fiber's own mutex. Throws
  // std::logic_error "Invalid fiber object!" when the fiber has no function
  // or has left its host.
  void invoke();

  void cancel();
  void wait();

  bool cancelled() const { return cancelled_; }
  // Whether the fiber is still registered with its host.
  bool attached() const { return attached_; }
  // Whether the fiber has left its host (the completion gate is open).
  bool has_left() const { return gate_.is_open(); }

 private:
  friend class fiber_host_impl;

  boost::function<void()> function_;  // guarded by the host lock once registered
  const std::weak_ptr<fiber_host_impl> host_;
  boost::mutex mutex_;  // held while the function runs
  thread_gate gate_;    // opened once, when the fiber leaves its host
  std::atomic<bool> attached_{true};
  std::atomic<bool> cancelled_{false};
};

// The calling thread's stack of running fibers: the host thread pushes an
// entry before it calls a fiber and pops it afterwards.
class QV_TOOLS_API this_fiber_data {
 public:
  struct entry {
    fiber_impl* fiber;
    bool finish;
  };

  // The top entry of the calling thread's stack, or null when no fiber runs
  // on this thread.
  static entry* current();

  static void push(fiber_impl* fiber);
  static void pop();
};

}  // namespace detail

using fiber_handle = std::shared_ptr<detail::fiber_impl>;

namespace this_fiber {

// Ends the fiber that runs on the calling thread once its current call
// returns. Outside a fiber: std::logic_error "ERROR: can be called only in
// the context of the running fiber".
QV_TOOLS_API void finish();

}  // namespace this_fiber

class QV_TOOLS_API fiber_host {
 public:
  static boost::posix_time::time_duration default_wait_slice() {
    return boost::posix_time::milliseconds(100);
  }

  // Starts the host thread. period: the sleep between cycles; the
  // not-a-date-time value runs the cycles back to back, only yielding between
  // them. wait_slice: how long wait() waits at a time before it looks again
  // whether it can remove a cancelled fiber itself. sleep: how the host
  // sleeps between cycles (the default really sleeps, interruptibly).
  explicit fiber_host(boost::posix_time::time_duration period,
                      boost::posix_time::time_duration wait_slice = default_wait_slice(),
                      sleep_function sleep = sleep_function());
  fiber_host(const fiber_host&) = delete;
  fiber_host& operator=(const fiber_host&) = delete;
  // Stops the host (see stop()). Fibers should have been cancelled and
  // waited for; a later wait() on one of them returns at once.
  ~fiber_host();

  // Registers a function to be called once per cycle, from the next cycle
  // on. After stop() or detach_to() the fiber is registered but never called
  // (cancel and wait still work on it).
  fiber_handle start_fiber(boost::function<void()> function);

  // Interrupts the host thread and joins it; fibers are not called any more.
  // From the host thread itself (a fiber stopping its own host) the thread is
  // asked to end and left to finish by itself.
  void stop();

  // Hands the host thread to a sink with a request to interrupt it; the
  // sink's owner joins it. Fibers are not called any more.
  void detach_to(thread_sink& sink);

  // Whether the host still has its thread (not stopped, not handed away).
  bool has_thread() const;

  boost::posix_time::time_duration period() const;

  // The shared state, for objects that start fibers on this host later on;
  // it stays valid (without a thread) after the host is stopped.
  std::shared_ptr<detail::fiber_host_impl> impl() const { return impl_; }

  // Cancels a fiber: it is never called again. An empty handle does nothing.
  static void cancel(const fiber_handle& fiber);

  // Blocks until the fiber has left its host; returns at once for an empty
  // handle or when the host is gone. Not an interruption point.
  static void wait(const fiber_handle& fiber);

 private:
  std::shared_ptr<detail::fiber_host_impl> impl_;
};

namespace detail {

class QV_TOOLS_API fiber_host_impl : public std::enable_shared_from_this<fiber_host_impl> {
 public:
  fiber_host_impl(boost::posix_time::time_duration period, boost::posix_time::time_duration wait_slice,
                  sleep_function sleep);
  fiber_host_impl(const fiber_host_impl&) = delete;
  fiber_host_impl& operator=(const fiber_host_impl&) = delete;

  void start_thread();
  fiber_handle start_fiber(boost::function<void()> function);
  void stop();
  void detach_to(thread_sink& sink);
  bool has_thread() const;

  // Number of registered fibers, for diagnostics.
  std::size_t fiber_count() const;

  const boost::posix_time::time_duration period;
  const boost::posix_time::time_duration wait_slice;

 private:
  friend class fiber_impl;
  using graveyard = std::vector<boost::function<void()>>;

  // sleep_first: the thread takes over from an interrupted one and sleeps a
  // period before its first cycle.
  static void thread_body(std::shared_ptr<fiber_host_impl> self, bool sleep_first);
  // The period's sleep (a yield for the not-a-date-time period), then an
  // interruption point.
  void sleep_between_cycles();
  void run_cycle();
  void after_interruption();
  // Unregisters a fiber; the host lock is held. Its function is moved into
  // the graveyard, to be destroyed once the lock is released.
  void remove_locked(fiber_impl& fiber, graveyard& dead);
  // Interrupts the host thread so that a fresh thread takes over.
  void interrupt_for_cancel();
  bool on_host_thread() const;

  const sleep_function sleep_;
  // Registered fibers in registration order.
  module_vector<std::weak_ptr<fiber_impl>> fibers_;
  // Held while the list changes and during each whole cycle.
  mutable boost::mutex host_lock_;
  // Guards the thread object and the flags below.
  mutable boost::mutex state_;
  boost::thread thread_;
  boost::thread::id running_id_;
  // A cancel interrupted the thread: it hands over to a fresh thread.
  bool stop_flag_ = false;
  // Stopped or handed away: no fresh thread is started any more.
  bool stopping_ = false;
  // A cycle runs (set and cleared under the host lock).
  std::atomic<bool> cycling_{false};
};

}  // namespace detail
}  // namespace tools
