#pragma once

// The two guards that keep a plugin host from outliving its owner or
// hanging in its shut-down.
//
//   pluginhost::self_terminator terminator([] { _exit(1); });
//   pluginhost::parent_watchdog watchdog(parent_at_start, getppid, std::chrono::seconds(5),
//                                        [&] { host.shutdown(); });
//   ...
//   terminator.start();   // request shutdown: the process ends in 5 s unless...
//   terminator.cancel();  // ...the orderly shut-down finished first
//
// parent_watchdog: checks the parent's pid once per period against the one
// recorded when the process started; a different parent pid means the parent is gone (the process
// was handed to another reaper), and on_gone runs once on the watchdog's
// thread. The destructor interrupts the wait and joins.
//
// self_terminator: one timer that starts once. start() may be called any
// number of times, from any thread, and from a signal handler (it only posts
// a semaphore); the first start sets the quit flag given at construction and
// counts down; when the countdown ends without cancel(), on_expiry runs (it
// ends the process). cancel() stops a countdown or one that never began, and
// waits at most the given time for the timer's thread to end.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <semaphore.h>

namespace pluginhost {

class parent_watchdog {
 public:
  // watched: the parent's pid as recorded at the start of the process.
  parent_watchdog(pid_t watched, std::function<pid_t()> parent_pid, std::chrono::milliseconds period,
                  std::function<void()> on_gone);
  ~parent_watchdog();
  parent_watchdog(const parent_watchdog&) = delete;
  parent_watchdog& operator=(const parent_watchdog&) = delete;

  // Ends the thread (also while it waits); joins.
  void interrupt();

 private:
  void run();

  std::function<pid_t()> parentPid_;
  std::chrono::milliseconds period_;
  std::function<void()> onGone_;
  pid_t watched_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool interrupted_ = false;
  std::thread thread_;
};

class self_terminator {
 public:
  self_terminator(std::atomic<bool>& quit, std::chrono::milliseconds countdown,
                  std::function<void()> on_expiry);
  ~self_terminator();
  self_terminator(const self_terminator&) = delete;
  self_terminator& operator=(const self_terminator&) = delete;

  // Async-signal-safe.
  void start() noexcept;
  // Stops the timer; waits at most wait for its thread. True when it ended.
  bool cancel(std::chrono::milliseconds wait);

 private:
  void run();

  std::atomic<bool>& quit_;
  std::chrono::milliseconds countdown_;
  std::function<void()> onExpiry_;
  sem_t start_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool cancelled_ = false;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace pluginhost
