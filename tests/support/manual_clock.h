#pragma once

// A steady-clock stand-in whose time moves only when the test moves it, for
// code that reads the time to set and check a deadline. Every read is
// counted, in all and by the reading thread, so a test can wait until the
// code under test has looked at the time it set (it cannot otherwise tell a
// thread that saw the new time and went on waiting from one that has not
// looked yet), while other threads that read the same clock do not count.
//
//   qv_test::manual_clock clock;
//   timing.script_clock = clock.function();       // copies share the time
//   std::thread waiter([&] { answer = content.run_script_and_wait(script); });
//   ASSERT_TRUE(clock.wait_for_reads(2, waiter.get_id()));  // deadline set, one look
//   clock.advance(timing.script_wait);            // the deadline has come
//
// Threads: any; the time and the counts are guarded by one lock.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qv_test {

class manual_clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  using duration = std::chrono::steady_clock::duration;

  // Starts at the real time of its making, so that time points of both
  // clocks stay comparable in magnitude.
  manual_clock() : state_(std::make_shared<state>()) { state_->now = std::chrono::steady_clock::now(); }

  // A reader for the code under test; it keeps the clock's time alive
  // after this object goes.
  std::function<time_point()> function() const {
    std::shared_ptr<state> s = state_;
    return [s] { return read(*s); };
  }

  time_point now() const { return read(*state_); }
  // The time as the test last set it, not counted as a read.
  time_point peek() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->now;
  }

  void advance(duration by) {
    {
      std::lock_guard<std::mutex> hold(state_->lock);
      state_->now += by;
    }
    state_->changed.notify_all();
  }

  int reads() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->reads;
  }
  int reads(std::thread::id reader) const {
    std::lock_guard<std::mutex> hold(state_->lock);
    const auto found = state_->readsBy.find(reader);
    return found == state_->readsBy.end() ? 0 : found->second;
  }

  // Blocks until the clock has been read count times in all (at most
  // bound); false on time-out. A read counted after an advance saw the new
  // time.
  bool wait_for_reads(int count, std::chrono::milliseconds bound = std::chrono::milliseconds(20000)) const {
    std::unique_lock<std::mutex> hold(state_->lock);
    return state_->changed.wait_for(hold, bound, [&] { return state_->reads >= count; });
  }
  // The same for the reads of one thread.
  bool wait_for_reads(int count, std::thread::id reader,
                      std::chrono::milliseconds bound = std::chrono::milliseconds(20000)) const {
    std::unique_lock<std::mutex> hold(state_->lock);
    return state_->changed.wait_for(hold, bound, [&] { return state_->readsBy[reader] >= count; });
  }

 private:
  struct state {
    std::mutex lock;
    std::condition_variable changed;
    time_point now;
    int reads = 0;
    std::map<std::thread::id, int> readsBy;
  };

  static time_point read(state& s) {
    time_point now;
    {
      std::lock_guard<std::mutex> hold(s.lock);
      ++s.reads;
      ++s.readsBy[std::this_thread::get_id()];
      now = s.now;
    }
    s.changed.notify_all();
    return now;
  }

  std::shared_ptr<state> state_;
};

}  // namespace qv_test
