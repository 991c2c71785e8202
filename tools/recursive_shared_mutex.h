#pragma once

// Recursive reader/writer lock with per-thread ownership counts.
//
//   tools::recursive_shared_mutex m;
//   m.lock();          // exclusive
//   m.lock_shared();   // nested: counters only, the lock stays exclusive
//   m.unlock(tools::recursive_shared_mutex::exclusive_level);   // now shared
//   m.unlock(tools::recursive_shared_mutex::shared_level);      // released
//
// Only a thread's first acquisition and its last release touch the
// underlying lock; nested acquisitions change counters. A thread that holds
// only shared ownership cannot take exclusive ownership (std::logic_error).
// Copies share one lock.

#include <memory>

#include "tools/tools_export.h"

namespace tools {

class QV_TOOLS_API recursive_shared_mutex {
 public:
  static constexpr unsigned shared_level = 1;
  static constexpr unsigned upgradeable_level = 2;
  static constexpr unsigned exclusive_level = 3;

  recursive_shared_mutex();

  // Exclusive ownership. Throws std::logic_error when the thread holds
  // shared ownership only; nothing changes then.
  void lock();
  // Shared ownership; on top of exclusive ownership the lock stays exclusive.
  void lock_shared();
  // Gives back one acquisition of the level (3 exclusive, 2 upgradeable,
  // 1 shared). A count at 0 stays 0.
  void unlock(unsigned level);

  // Counts of the calling thread, for diagnostics: {exclusive, upgradeable,
  // shared, level held on the underlying lock}. All 0 when it holds nothing.
  struct thread_owner_data {
    unsigned exclusive_count = 0;
    unsigned upgradeable_count = 0;
    unsigned shared_count = 0;
    unsigned held_level = 0;
  };
  thread_owner_data current_thread_data() const;
  // Number of threads that own the lock at some level.
  std::size_t owner_count() const;

 private:
  struct impl;
  std::shared_ptr<impl> impl_;
};

}  // namespace tools
