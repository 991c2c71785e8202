#pragma once

// The idle waits of the runtime's own threads (a window task queue between
// cycles, a fiber host between cycles) go through a sleep function, so that a
// test can replace the clock: it hands in a function that blocks until the
// test lets the next cycle run. The default sleeps for the given time.
//
//   tools::fiber_host host(boost::posix_time::milliseconds(30));   // real time
//   tools::fiber_host stepped(period, wait_slice, my_test_clock);  // driven by a test
//
// A sleep function runs on the sleeping thread and must stay an interruption
// point: the owner of the thread stops it by interrupting that sleep.

#include <boost/chrono/duration.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>
#include <boost/thread/thread.hpp>

namespace tools {

using sleep_function = boost::function<void(boost::posix_time::time_duration)>;

// Sleeps for duration in whole milliseconds; an interruption point.
inline void interruptible_sleep(boost::posix_time::time_duration duration) {
  boost::this_thread::sleep_for(boost::chrono::milliseconds(duration.total_milliseconds()));
}

}  // namespace tools
