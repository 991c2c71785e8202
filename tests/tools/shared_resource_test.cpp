/*
 * Checks that a value and its mutex stay tied together: access() locks and returns an accessor,
 * and the lock lasts as long as some copy of that accessor. Underneath, a unique or shared sentry
 * owns one lock level, and make_universal_sentry wraps either kind so that accessors need not know
 * the mutex type. The tests ask from another thread whether a mutex is free, because a recursive
 * mutex would let its own holder in again.
 */
#include "tools/shared_resource.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>
#include <boost/thread/thread.hpp>

#include "tests/support/lock_probe.h"

#include "tools/recursive_shared_mutex.h"

namespace {

using tools::detail::shared_sentry;
using tools::detail::unique_sentry;

TEST(SharedResourceTest, CopiesShareOneValue) {
  tools::shared_resource<std::vector<int>> a;
  tools::shared_resource<std::vector<int>> b = a;
  a.access()->push_back(7);
  EXPECT_EQ(b.access()->size(), 1u);
  EXPECT_EQ((*b.access())[0], 7);
}

TEST(SharedResourceTest, AccessorHoldsTheLockUntilItsLastCopyGoes) {
  tools::shared_resource<int, boost::mutex> resource(std::in_place, 5);
  EXPECT_TRUE(qv_test::free_for_other_thread(resource.mutex()));
  auto first = resource.access();
  EXPECT_TRUE(first.owns_lock());
  auto copy = first;
  EXPECT_FALSE(qv_test::free_for_other_thread(resource.mutex()));
  // Assigning an empty accessor drops one reference. The mutex stays locked here because copy
  // still shares the sentry, and it comes free only when copy is replaced as well.
  first = tools::exclusive_accessor<int>();
  EXPECT_FALSE(qv_test::free_for_other_thread(resource.mutex()));
  EXPECT_EQ(*copy, 5);
  copy = tools::exclusive_accessor<int>();
  EXPECT_TRUE(qv_test::free_for_other_thread(resource.mutex()));
}

TEST(SharedResourceTest, RecursiveMutexAllowsNestedAccessOnOneThread) {
  tools::shared_resource<int> resource;
  auto outer = resource.access();
  auto inner = resource.access();
  *inner = 3;
  EXPECT_EQ(*outer, 3);
}

TEST(SharedResourceTest, ReleaseFunctionRunsBeforeTheLockIsDropped) {
  boost::mutex mutex;
  int value = 0;
  bool locked_during_release = false;
  {
    auto lock = tools::detail::make_universal_sentry(unique_sentry<boost::mutex>(mutex));
    tools::exclusive_accessor<int> accessor(
        lock, &value, [&] { locked_during_release = !qv_test::free_for_other_thread(mutex); });
    // Gives up the test's own reference, so the accessor is the last holder. When it is destroyed
    // at the end of the block, the release function must run first and the unlock follow, or the
    // probe inside the function would find the mutex free.
    lock.reset();
  }
  EXPECT_TRUE(locked_during_release);
  EXPECT_TRUE(qv_test::free_for_other_thread(mutex));
}

TEST(SharedResourceTest, InterruptedCallerLeavesWithTheLockReleased) {
  tools::shared_resource<int, boost::mutex> resource;
  std::atomic<bool> interrupted{false};
  boost::thread worker([&] {
    // Wait until the main thread has asked for interruption.
    while (!boost::this_thread::interruption_requested()) boost::this_thread::yield();
    try {
      // The loop above only reads the interruption flag and does not consume it, so the request is
      // still pending here and access() has to throw. The mutex must not stay locked after that.
      auto accessor = resource.access();
    } catch (const boost::thread_interrupted&) {
      interrupted = true;
    }
  });
  worker.interrupt();
  worker.join();
  EXPECT_TRUE(interrupted);
  EXPECT_TRUE(qv_test::free_for_other_thread(resource.mutex()));
}

TEST(LockSentryTest, MovedFromSentryReleasesNothing) {
  boost::recursive_mutex mutex;
  {
    unique_sentry<boost::recursive_mutex> first(mutex);
    {
      unique_sentry<boost::recursive_mutex> second(std::move(first));
      EXPECT_FALSE(first.owns_lock());
      EXPECT_TRUE(second.owns_lock());
    }
    // second released the only level; first holds nothing.
    EXPECT_TRUE(qv_test::free_for_other_thread(mutex));
  }
  EXPECT_TRUE(qv_test::free_for_other_thread(mutex));
}

TEST(LockSentryTest, UnlockReleasesOneRecursionLevel) {
  boost::recursive_mutex mutex;
  unique_sentry<boost::recursive_mutex> outer(mutex);
  unique_sentry<boost::recursive_mutex> inner(mutex);
  // Two levels are held at this point. This drops one, so the mutex is still owned through outer,
  // and other threads get in only after outer.unlock().
  inner.unlock();
  EXPECT_FALSE(inner.owns_lock());
  EXPECT_FALSE(qv_test::free_for_other_thread(mutex));
  outer.unlock();
  EXPECT_TRUE(qv_test::free_for_other_thread(mutex));
  outer.unlock();  // empty: nothing happens
}

TEST(LockSentryTest, UniversalSentryForwardsToItsSentry) {
  boost::mutex mutex;
  auto erased = tools::detail::make_universal_sentry(unique_sentry<boost::mutex>(mutex));
  EXPECT_TRUE(erased->owns_lock());
  erased->unlock();
  EXPECT_FALSE(erased->owns_lock());
  EXPECT_TRUE(qv_test::free_for_other_thread(mutex));
}

TEST(LockSentryTest, SharedSentryTakesOneSharedLevel) {
  tools::recursive_shared_mutex mutex;
  {
    shared_sentry<tools::recursive_shared_mutex> sentry(mutex);
    EXPECT_EQ(mutex.current_thread_data().shared_count, 1u);
    // Moving the sentry hands over its single shared level without taking a second one. Both
    // objects die at the end of the block, and the count of 0 below shows the level was given
    // back.
    auto erased = tools::detail::make_universal_sentry(std::move(sentry));
    EXPECT_TRUE(erased->owns_lock());
  }
  EXPECT_EQ(mutex.owner_count(), 0u);
}

TEST(SharedHandleTest, WeakHandleFindsNothingAfterTheValueIsGone) {
  tools::weak_handle<int> weak;
  {
    tools::shared_handle<int> owner = std::make_shared<int>(4);
    weak = owner;
    // The temporary from lock() dies with this statement, so owner remains the only thing keeping
    // the value alive.
    EXPECT_EQ(*weak.lock(), 4);
  }
  EXPECT_EQ(weak.lock(), nullptr);
}

}  // namespace
