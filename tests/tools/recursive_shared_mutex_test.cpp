/*
 * Exercises a mutex that one thread may take several times, shared or exclusive, with a count for
 * each kind and a held level: 1 for shared, 3 for exclusive. A release names the kind it gives
 * back, and the level falls only when that kind's count reaches 0. Tests read the calling thread's
 * counts after each step, and use a second thread where they must show what others can or cannot
 * get. The last test runs readers and writers against each other.
 */
#include "tools/recursive_shared_mutex.h"

#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>
#include <boost/thread/thread.hpp>

namespace {

using M = tools::recursive_shared_mutex;

// Whether another thread gets exclusive ownership (waits with a generous
// bound; a lock that stays taken fails the check).
bool other_thread_gets_exclusive(M& mutex) {
  boost::thread other([&] {
    mutex.lock();
    mutex.unlock(M::exclusive_level);
  });
  if (other.try_join_for(boost::chrono::seconds(10))) return true;
  // A thread that is still blocked cannot be joined, so it is let go and the failure is reported.
  other.detach();
  return false;
}

TEST(RecursiveSharedMutexTest, TwoSharedLevelsReleaseOnTheSecondUnlock) {
  M mutex;
  mutex.lock_shared();
  mutex.lock_shared();
  EXPECT_EQ(mutex.current_thread_data().shared_count, 2u);
  EXPECT_EQ(mutex.current_thread_data().held_level, 1u);
  mutex.unlock(M::shared_level);
  // One of the two shared holds is left, so the level does not change yet.
  EXPECT_EQ(mutex.current_thread_data().held_level, 1u);
  EXPECT_EQ(mutex.owner_count(), 1u);
  mutex.unlock(M::shared_level);
  EXPECT_EQ(mutex.owner_count(), 0u);
  EXPECT_TRUE(other_thread_gets_exclusive(mutex));
}

TEST(RecursiveSharedMutexTest, ExclusiveThenSharedDropsToSharedInOneStep) {
  M mutex;
  mutex.lock();
  mutex.lock_shared();
  EXPECT_EQ(mutex.current_thread_data().held_level, 3u);
  // The shared hold taken inside the exclusive one remains, so the level goes from 3 to 1 without
  // passing through 0, and no writer can slip in between.
  mutex.unlock(M::exclusive_level);
  const auto data = mutex.current_thread_data();
  EXPECT_EQ(data.held_level, 1u);
  EXPECT_EQ(data.shared_count, 1u);
  EXPECT_EQ(data.exclusive_count, 0u);
  // Another reader gets in now; it could not while we were exclusive.
  boost::thread reader([&] {
    mutex.lock_shared();
    mutex.unlock(M::shared_level);
  });
  EXPECT_TRUE(reader.try_join_for(boost::chrono::seconds(10)));
  mutex.unlock(M::shared_level);
  EXPECT_EQ(mutex.owner_count(), 0u);
}

TEST(RecursiveSharedMutexTest, UpgradeFromSharedIsRefusedAndChangesNothing) {
  M mutex;
  mutex.lock_shared();
  try {
    // An upgrade would have to wait for the other readers to leave, and two readers trying it
    // would wait for each other forever; hence an exception instead of blocking.
    mutex.lock();
    FAIL() << "upgrade was allowed";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(),
                 "cannot upgrade shared ownership held by the current thread to exclusive or "
                 "upgradeable ownership");
  }
  // The refused call must not leave an exclusive count behind, or the single shared release below
  // would not free the mutex.
  const auto data = mutex.current_thread_data();
  EXPECT_EQ(data.exclusive_count, 0u);
  EXPECT_EQ(data.shared_count, 1u);
  mutex.unlock(M::shared_level);
  EXPECT_EQ(mutex.owner_count(), 0u);
  EXPECT_TRUE(other_thread_gets_exclusive(mutex));
}

TEST(RecursiveSharedMutexTest, NestedExclusiveKeepsOthersOutUntilTheLastRelease) {
  M mutex;
  mutex.lock();
  mutex.lock();
  mutex.unlock(M::exclusive_level);
  std::atomic<bool> entered{false};
  boost::thread other([&] {
    mutex.lock_shared();
    entered = true;
    mutex.unlock(M::shared_level);
  });
  // Still blocked after 100 ms: one of the two exclusive holds remains.
  EXPECT_FALSE(other.try_join_for(boost::chrono::milliseconds(100)));
  EXPECT_FALSE(entered);
  mutex.unlock(M::exclusive_level);
  EXPECT_TRUE(other.try_join_for(boost::chrono::seconds(10)));
  EXPECT_TRUE(entered);
}

TEST(RecursiveSharedMutexTest, UnlockAtZeroCountStaysZero) {
  M mutex;
  mutex.unlock(M::shared_level);  // nothing held: nothing happens
  mutex.lock();
  // Releasing a kind that is not held must not touch the other kind, so the exclusive hold stays
  // at level 3.
  mutex.unlock(M::shared_level);  // shared count is 0: stays 0
  EXPECT_EQ(mutex.current_thread_data().exclusive_count, 1u);
  EXPECT_EQ(mutex.current_thread_data().held_level, 3u);
  mutex.unlock(M::exclusive_level);
  EXPECT_EQ(mutex.owner_count(), 0u);
}

TEST(RecursiveSharedMutexTest, ManyReadersAndWritersKeepTheCountersConsistent) {
  M mutex;
  // Deliberately not atomic: the mutex is its only protection.
  long long value = 0;
  std::atomic<bool> torn{false};
  boost::thread_group threads;
  for (int t = 0; t < 4; ++t) {
    threads.create_thread([&] {
      for (int i = 0; i < 2000; ++i) {
        mutex.lock();
        mutex.lock_shared();
        ++value;
        // Gives back just the inner hold; the writer stays exclusive until the next line.
        mutex.unlock(M::shared_level);
        mutex.unlock(M::exclusive_level);
      }
    });
    threads.create_thread([&] {
      for (int i = 0; i < 2000; ++i) {
        mutex.lock_shared();
        const long long a = value;
        // No writer can get in during a shared hold, so both reads must agree.
        const long long b = value;
        if (a != b) torn = true;
        mutex.unlock(M::shared_level);
      }
    });
  }
  threads.join_all();
  // Four writers add 2000 each; a lost increment would leave less than 8000.
  EXPECT_EQ(value, 4 * 2000);
  EXPECT_FALSE(torn);
  EXPECT_EQ(mutex.owner_count(), 0u);
}

}  // namespace
