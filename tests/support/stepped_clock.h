#pragma once

// A sleep function for the runtime's threads that the test drives: each
// sleep is counted and blocks until the test lets one sleep end. A thread
// that sleeps on it runs exactly one cycle per tick().
//
//   stepped_clock clock;                          // declared before the host
//   tools::fiber_host host(period, wait_slice, clock.sleeper());
//   ASSERT_TRUE(clock.wait_for_sleeps(1));        // first cycle done
//   clock.cycle();                                // one more cycle, then asleep again

#include <vector>

#include <boost/chrono/duration.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "tools/sleeper.h"

namespace qv_test {

class stepped_clock {
 public:
  tools::sleep_function sleeper() {
    return [this](boost::posix_time::time_duration duration) { sleep(duration); };
  }

  // Blocks until the sleeping thread has entered its count-th sleep (at most
  // ten seconds); false on time-out.
  bool wait_for_sleeps(int count) {
    boost::unique_lock<boost::mutex> lock(mutex_);
    return changed_.wait_for(lock, boost::chrono::seconds(10), [&] { return entered_ >= count; });
  }

  // Lets one sleep end.
  void tick() {
    {
      boost::lock_guard<boost::mutex> lock(mutex_);
      ++ticks_;
    }
    changed_.notify_all();
  }

  // Lets the sleeper run one more cycle and waits until it sleeps again.
  bool cycle() {
    const int next = sleeps() + 1;
    tick();
    return wait_for_sleeps(next);
  }

  int sleeps() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return entered_;
  }

  std::vector<boost::posix_time::time_duration> durations() const {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return durations_;
  }

 private:
  void sleep(boost::posix_time::time_duration duration) {
    boost::unique_lock<boost::mutex> lock(mutex_);
    ++entered_;
    durations_.push_back(duration);
    changed_.notify_all();
    while (ticks_ == 0) changed_.wait(lock);  // an interruption point, like a real sleep
    --ticks_;
  }

  mutable boost::mutex mutex_;
  boost::condition_variable changed_;
  int entered_ = 0;
  int ticks_ = 0;
  std::vector<boost::posix_time::time_duration> durations_;
};

}  // namespace qv_test
