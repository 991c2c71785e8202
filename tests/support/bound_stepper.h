#pragma once

// Steps a manual_clock through one bounded wait and tells whether the wait
// ended exactly at its bound: not a millisecond earlier, and as soon as the
// bound had come.
//
//   qv_test::bound_stepper stepper(clock, std::this_thread::get_id(), 2000ms);
//   EXPECT_TRUE(RunJavaScriptSync(browser, script).empty());  // waits here
//   EXPECT_TRUE(stepper.ended_at_bound());
//
// On a thread of its own, once the waiting thread has set its deadline and
// looked at the time (two reads of the clock by that thread after the
// stepper was made), the stepper moves the time to one millisecond before
// the bound, waits until the waiter has looked twice more (it saw that time
// and went on waiting), then moves the time to the bound. Reads of other
// threads do not count. A step that does not come within a generous while
// fails the check; a waiter still waiting then has the clock moved an hour
// at a time, so that no case is left hanging.
//
// held_time is the check for a wait that must end without its deadline
// coming (a send that fails, a host known gone): the time does not move
// while it watches, so a wait that ends did not wait out a deadline.
//
//   qv_test::held_time held(clock);
//   EXPECT_TRUE(RunJavaScriptSync(browser, script).empty());
//   EXPECT_TRUE(held.ended_unmoved());
//
// A wait still going after a generous while has the clock moved an hour at
// a time until the check is made, and the check fails.
//
// Made and checked on one thread; the waiter may be that thread or another.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/manual_clock.h"

namespace qv_test {

class bound_stepper {
 public:
  bound_stepper(manual_clock& clock, std::thread::id waiter, std::chrono::milliseconds bound)
      : clock_(clock), waiter_(waiter), bound_(bound), start_(clock.reads(waiter)) {
    thread_ = std::thread([this] { run(); });
  }
  bound_stepper(const bound_stepper&) = delete;
  bound_stepper& operator=(const bound_stepper&) = delete;
  ~bound_stepper() { finish(); }

  // Called once the wait has returned: true when it ended at the bound.
  bool ended_at_bound() {
    finish();
    return failure_.empty();
  }
  // What went wrong, for a failure message.
  std::string failure() {
    finish();
    return failure_;
  }

 private:
  static constexpr std::chrono::seconds kGenerous{60};

  void finish() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      returned_ = true;
    }
    returnedChanged_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  bool returned() {
    std::lock_guard<std::mutex> hold(lock_);
    return returned_;
  }

  // Waits until the waiter has read the clock count times in all; false
  // when it returned first or the reads did not come.
  bool reads_by_waiter(int count) {
    const auto until = std::chrono::steady_clock::now() + kGenerous;
    while (!returned()) {
      if (clock_.wait_for_reads(count, waiter_, std::chrono::milliseconds(10))) return !returned();
      if (std::chrono::steady_clock::now() >= until) return false;
    }
    return false;
  }

  void run() {
    if (!reads_by_waiter(start_ + 2)) {
      failure_ = "the wait did not look at the time";
      return rescue();
    }
    clock_.advance(bound_ - std::chrono::milliseconds(1));
    if (!reads_by_waiter(clock_.reads(waiter_) + 2)) {
      failure_ = "the wait ended before its bound";
      return rescue();
    }
    clock_.advance(std::chrono::milliseconds(1));
    std::unique_lock<std::mutex> hold(lock_);
    if (!returnedChanged_.wait_for(hold, kGenerous, [&] { return returned_; })) {
      failure_ = "the wait went on past its bound";
      hold.unlock();
      rescue();
    }
  }

  // Moves the time on until the waiter has returned.
  void rescue() {
    std::unique_lock<std::mutex> hold(lock_);
    while (!returnedChanged_.wait_for(hold, std::chrono::seconds(1), [&] { return returned_; })) {
      clock_.advance(std::chrono::hours(1));
    }
  }

  manual_clock& clock_;
  const std::thread::id waiter_;
  const std::chrono::milliseconds bound_;
  const int start_;
  std::mutex lock_;
  std::condition_variable returnedChanged_;
  bool returned_ = false;
  std::string failure_;
  std::thread thread_;
};

class held_time {
 public:
  explicit held_time(manual_clock& clock) : clock_(clock) {
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> hold(lock_);
      while (!changed_.wait_for(hold, std::chrono::seconds(60), [&] { return done_; })) {
        moved_ = true;
        clock_.advance(std::chrono::hours(1));
      }
    });
  }
  held_time(const held_time&) = delete;
  held_time& operator=(const held_time&) = delete;
  ~held_time() { finish(); }

  // Called once the waits have returned: true when the time never had to
  // move for them.
  bool ended_unmoved() {
    finish();
    return !moved_;
  }

 private:
  void finish() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  manual_clock& clock_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool done_ = false;
  bool moved_ = false;
  std::thread thread_;
};

}  // namespace qv_test
