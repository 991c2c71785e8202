/*
 * Tests two timers of the host: a watchdog that polls a parent id and reports when it differs from
 * the expected one, and a terminator that sets a quit flag on start and then counts down. Their
 * callbacks arrive on another thread and raise a signal_flag, which the test awaits with a bound,
 * so a missing callback fails instead of hanging. Each flag is declared before its timer and so
 * outlives it.
 */
#include "pluginhost/parent_watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// A flag that a test can wait for with a bound.
struct signal_flag {
  std::mutex lock;
  std::condition_variable changed;
  int count = 0;
  void raise() {
    std::lock_guard<std::mutex> guard(lock);
    ++count;
    changed.notify_all();
  }
  bool wait(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> guard(lock);
    // Testing count rather than the notification lets a raise that came before the wait end it at
    // once.
    return changed.wait_for(guard, bound, [&] { return count > 0; });
  }
};

TEST(ParentWatchdogTest, ParentChangeIsSeenWithinOnePeriodOnce) {
  std::atomic<pid_t> parent{100};
  signal_flag gone;
  pluginhost::parent_watchdog watchdog(
      100, [&] { return parent.load(); }, 20ms, [&] { gone.raise(); });
  // Three periods pass with the parent still 100, so an unchanged id must not be reported.
  EXPECT_FALSE(gone.wait(60ms));
  parent = 1;  // handed to another reaper
  EXPECT_TRUE(gone.wait(5s));
  // The count is read without its lock next, so no callback may still be running by then.
  watchdog.interrupt();
  EXPECT_EQ(gone.count, 1);
}

TEST(ParentWatchdogTest, ParentGoneBeforeStartIsSeenAtOnce) {
  signal_flag gone;
  // With a period of an hour, only a check made before the first wait can report within 5 s.
  pluginhost::parent_watchdog watchdog(
      100, [] { return pid_t(1); }, std::chrono::hours(1), [&] { gone.raise(); });
  EXPECT_TRUE(gone.wait(5s));
}

TEST(ParentWatchdogTest, InterruptEndsALongWait) {
  signal_flag gone;
  auto started = std::chrono::steady_clock::now();
  {
    // The inner scope puts the destructor inside the measured time, so it has to cut the hour's
    // wait short.
    pluginhost::parent_watchdog watchdog(
        100, [] { return pid_t(100); }, std::chrono::hours(1), [&] { gone.raise(); });
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_EQ(gone.count, 0);
}

TEST(SelfTerminatorTest, StartSetsQuitAndExpiresOnce) {
  std::atomic<bool> quit{false};
  signal_flag expired;
  pluginhost::self_terminator terminator(quit, 30ms, [&] { expired.raise(); });
  terminator.start();
  terminator.start();  // a second start changes nothing
  EXPECT_TRUE(expired.wait(5s));
  EXPECT_TRUE(quit);
  EXPECT_TRUE(terminator.cancel(5s));
  EXPECT_EQ(expired.count, 1);
}

TEST(SelfTerminatorTest, CancelStopsTheCountdown) {
  std::atomic<bool> quit{false};
  signal_flag expired;
  pluginhost::self_terminator terminator(quit, std::chrono::hours(1), [&] { expired.raise(); });
  terminator.start();
  EXPECT_TRUE(terminator.cancel(5s));
  EXPECT_EQ(expired.count, 0);
  terminator.start();  // after cancel: nothing
  EXPECT_FALSE(expired.wait(50ms));
}

TEST(SelfTerminatorTest, CancelWithoutStartEndsTheTimer) {
  std::atomic<bool> quit{false};
  signal_flag expired;
  pluginhost::self_terminator terminator(quit, 10ms, [&] { expired.raise(); });
  EXPECT_TRUE(terminator.cancel(5s));
  EXPECT_FALSE(quit);
  EXPECT_EQ(expired.count, 0);
}

}  // namespace
