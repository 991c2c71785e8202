#pragma once

// The test engine's own thread, on which it reports to the host: every
// report and answer is a task, run in the order posted, each not before its
// due time. Like a real engine, the reports arrive on a thread that is not
// the host's main thread.
//
// Threads: post and cancel may be called from any thread; tasks run on the
// pump's thread. cancel(handle) returns only when no task of that browser
// runs any more and none is left, so a browser's listener is never called
// after its DestroyBrowser.
//
// A pump made with a hold test keeps every task that falls due while the
// test answers true until it answers false (looked at every 10 ms), in the
// order posted: a test holds an engine's reports as long as it needs.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace testengine {

class event_pump {
 public:
  using clock = std::chrono::steady_clock;

  using hold_test = std::function<bool()>;

  explicit event_pump(hold_test held = nullptr);
  ~event_pump();
  event_pump(const event_pump&) = delete;
  event_pump& operator=(const event_pump&) = delete;

  // Runs task for browser handle after delay, and after every task posted
  // before it.
  void post(int handle, std::chrono::milliseconds delay, std::function<void()> task);
  // Drops the browser's waiting tasks (outside every lock, so what they hold
  // is released on the calling thread) and waits for its running task.
  void cancel(int handle);
  // Ends the thread; waiting tasks are dropped.
  void stop();

 private:
  struct job {
    int handle;
    clock::time_point due;
    std::function<void()> task;
  };

  void run();

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<job> jobs_;
  clock::time_point last_due_;
  hold_test held_;
  int running_ = 0;  // handle of the running task, 0 when none
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace testengine
