/*
 * Drives a progress value through its two phases: loading, which closes 3 % of the gap to 80 per
 * step, and finishing, which climbs to 100 in equal steps. The step size is worked out at the
 * first finishing step if it is 0, and a loading step sets it back to 0. The tests call step()
 * directly on the bare state, then on a progress whose host never runs, and at last let a host's
 * fiber make the calls, with a stepped clock or in real time.
 */
#include "tools/progress.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/stepped_clock.h"
#include "tools/thread_sink.h"

namespace {

using tools::detail::progress_impl;

// The finishing phase: equal steps of (30 / divisor) of the distance left at
// its start, clamped at 100.
struct finishing_case {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  float divisor;
  float start;
  // 30 / divisor * (100 - start); for divisor 200 and start 40 that is 0.15 * 60 = 9.
  float step;
  // The distance divided by the step, rounded up: 60 / 9 = 6.67 gives 7.
  int steps_to_100;
};

class ProgressFinishingTest : public ::testing::TestWithParam<finishing_case> {};

TEST_P(ProgressFinishingTest, RisesInEqualStepsTo100) {
  const finishing_case& c = GetParam();
  progress_impl progress;
  progress.divisor = c.divisor;
  progress.value = c.start;
  progress.finished = true;
  // Stops one step short of the end: from 0 in steps of 3, step 33 reaches 99 and step 34 would
  // give 102, which is clamped.
  for (int k = 1; k < c.steps_to_100; ++k) {
    ASSERT_TRUE(progress.step());
    EXPECT_NEAR(progress.value, c.start + k * c.step, 1e-3) << "step " << k;
    EXPECT_LT(progress.value, 100.0f) << "step " << k;
  }
  EXPECT_NEAR(progress.step_size, c.step, 1e-5);
  // The step that arrives at 100 still returns true; only the following call reports the end, so
  // 100 stays visible for one cycle.
  ASSERT_TRUE(progress.step());
  EXPECT_EQ(progress.value, 100.0f);
  EXPECT_FALSE(progress.step());  // the fiber's next call ends it
  EXPECT_EQ(progress.value, 100.0f);
}

INSTANTIATE_TEST_SUITE_P(Curves, ProgressFinishingTest,
                         ::testing::Values(finishing_case{"divisor1000_from0", 1000.0f, 0.0f, 3.0f, 34},
                                           finishing_case{"divisor1000_from70", 1000.0f, 70.0f, 0.9f, 34},
                                           finishing_case{"divisor200_from0", 200.0f, 0.0f, 15.0f, 7},
                                           finishing_case{"divisor200_from40", 200.0f, 40.0f, 9.0f, 7}),
                         [](const ::testing::TestParamInfo<finishing_case>& info) {
                           return info.param.name;
                         });

TEST(ProgressTest, LoadingCreepsTowards80WithoutReachingIt) {
  progress_impl progress;
  progress.step_size = 2.5f;  // left from an earlier finishing phase
  for (int k = 1; k <= 46; ++k) {
    ASSERT_TRUE(progress.step());
    // The gap to 80 shrinks by the factor 0.97 each time: 2.4 after one step, about 21.0 after ten
    // and 60.3 after 46.
    EXPECT_NEAR(progress.value, 80.0 * (1.0 - std::pow(0.97, k)), 1e-3) << "step " << k;
    if (k == 10) {
      EXPECT_NEAR(progress.value, 21.0, 0.1);
    }
  }
  EXPECT_NEAR(progress.value, 60.3, 0.1);
  // The loading steps cleared the leftover 2.5, so a later finishing phase computes its own size.
  EXPECT_EQ(progress.step_size, 0.0f);
  for (int k = 0; k < 2000; ++k) progress.step();
  EXPECT_LT(progress.value, 80.0f);
  EXPECT_GT(progress.value, 79.0f);
}

// A value of 100 ends the steps even though finished was never set.
TEST(ProgressTest, ValueSetTo100EndsTheSteps) {
  progress_impl progress;
  progress.value = 100.0f;
  EXPECT_FALSE(progress.step());
  EXPECT_EQ(progress.value, 100.0f);
}

// A host without a thread: fibers are registered but never called, so the
// test alone drives the steps.
class ProgressOnFrozenHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools::thread_sink sink;
    // Hands the host's thread to the sink and waits for it to end before a test creates its
    // progress, so no cycle can change a value behind the test's back.
    host.detach_to(sink);
    sink.join_all();
  }
  tools::fiber_host host{boost::posix_time::milliseconds(30)};
};

TEST_F(ProgressOnFrozenHostTest, ConstructionStartsLoadingFromZero) {
  tools::progress progress(host);
  EXPECT_EQ(progress.value(), 0.0f);
  EXPECT_FALSE(progress.finished());
  EXPECT_EQ(progress.divisor(), 1000.0f);
  EXPECT_EQ(progress.step_size(), 0.0f);
  ASSERT_TRUE(progress.fiber());
  EXPECT_TRUE(progress.fiber()->attached());
}

TEST_F(ProgressOnFrozenHostTest, RestartKeepsTheOldStepSizeUntilTheFirstLoadingStep) {
  tools::progress progress(host);
  progress.set_value(70.0f);
  progress.set_finished(true);
  // The distance left is 30, so the step is 0.03 * 30 = 0.9.
  ASSERT_TRUE(progress.step());
  EXPECT_NEAR(progress.step_size(), 0.9f, 1e-5);
  // Holding the handle lets the test look at the old fiber after restart() has replaced it.
  const tools::fiber_handle old_fiber = progress.fiber();

  progress.restart();
  EXPECT_TRUE(old_fiber->has_left());
  EXPECT_NE(progress.fiber(), old_fiber);
  EXPECT_EQ(progress.value(), 0.0f);
  EXPECT_FALSE(progress.finished());
  EXPECT_NEAR(progress.step_size(), 0.9f, 1e-5);

  // Finished before any loading step: the old step size is reused.
  progress.set_finished(true);
  ASSERT_TRUE(progress.step());
  EXPECT_NEAR(progress.value(), 0.9f, 1e-5);

  // After a loading step the next finishing phase computes its own.
  progress.restart();
  ASSERT_TRUE(progress.step());
  EXPECT_EQ(progress.step_size(), 0.0f);
  // The loading step has moved the value to 2.4; back at 0 the distance is 100 again and the step
  // comes to 3.
  progress.set_value(0.0f);
  progress.set_finished(true);
  ASSERT_TRUE(progress.step());
  EXPECT_NEAR(progress.value(), 3.0f, 1e-5);
}

TEST(ProgressFiberTest, FiberStepsOncePerCycleAndEndsAfterReaching100) {
  qv_test::stepped_clock clock;
  tools::fiber_host host(boost::posix_time::milliseconds(30), tools::fiber_host::default_wait_slice(),
                         clock.sleeper());
  // Once the host's thread is in its first sleep, the progress is created between two cycles and
  // each clock.cycle() below accounts for one step.
  ASSERT_TRUE(clock.wait_for_sleeps(1));
  tools::progress progress(host);
  progress.set_divisor(200.0f);
  progress.set_finished(true);
  for (int cycle = 1; cycle <= 7; ++cycle) {
    ASSERT_TRUE(clock.cycle());
    // Six steps of 15 make 90; the seventh would make 105 and is held at 100.
    EXPECT_NEAR(progress.value(), std::min(15.0f * cycle, 100.0f), 1e-3) << "cycle " << cycle;
    EXPECT_FALSE(progress.fiber()->has_left());
  }
  ASSERT_TRUE(clock.cycle());  // the cycle after reaching 100 ends the fiber
  EXPECT_TRUE(progress.fiber()->has_left());
  EXPECT_EQ(progress.value(), 100.0f);

  progress.restart();
  ASSERT_TRUE(clock.cycle());
  EXPECT_NEAR(progress.value(), 2.4f, 1e-4);  // loading again: 3 % of 80
}

TEST(ProgressFiberTest, MasterHostRunsEveryThirtyMilliseconds) {
  EXPECT_EQ(tools::master_progress_host().period(), boost::posix_time::milliseconds(30));
  EXPECT_EQ(&tools::master_progress_host(), &tools::master_progress_host());
  tools::progress progress;
  // Needed for the wait to return: loading alone never gets to 100, so the fiber would not end.
  progress.set_value(100.0f);
  tools::fiber_host::wait(progress.fiber());  // the master host's next cycle ends it
  EXPECT_TRUE(progress.fiber()->has_left());
}

}  // namespace
