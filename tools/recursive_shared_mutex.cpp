/*
 * Makes a boost::shared_mutex recursive by keeping, per thread, a count for each lock level. lock,
 * lock_shared and unlock change a count in the calling thread's record, then update moves the
 * underlying lock to the strongest level still counted. A record appears with the thread's first
 * lock and is erased once it holds nothing. table_mutex guards only the map; a thread reaches only
 * its own record, so the counts need no lock.
 */
#include "tools/recursive_shared_mutex.h"

#include <stdexcept>

#include <boost/thread/mutex.hpp>
#include <boost/thread/shared_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "tools/module_string.h"

namespace tools {

struct recursive_shared_mutex::impl {
  boost::mutex table_mutex;
  module_map<boost::thread::id, std::shared_ptr<thread_owner_data>> owners;
  boost::shared_mutex lock;

  std::shared_ptr<thread_owner_data> record(bool create) {
    // Held just for the lookup. If it stayed held while update blocks, the thread that owns the
    // lock could not reach its record to unlock.
    boost::lock_guard<boost::mutex> guard(table_mutex);
    const auto id = boost::this_thread::get_id();
    auto found = owners.find(id);
    if (found != owners.end()) return found->second;
    if (!create) return nullptr;
    auto data = std::make_shared<thread_owner_data>();
    owners.emplace(id, data);
    return data;
  }

  void forget() {
    boost::lock_guard<boost::mutex> guard(table_mutex);
    owners.erase(boost::this_thread::get_id());
  }

  // The strongest level wins: one exclusive and two shared counts give exclusive_level.
  static unsigned derived_level(const thread_owner_data& d) {
    if (d.exclusive_count > 0) return exclusive_level;
    if (d.upgradeable_count > 0) return upgradeable_level;
    if (d.shared_count > 0) return shared_level;
    return 0;
  }

  // Brings the thread's hold on the underlying lock to the level its counts
  // ask for, with exactly one call when the level changes. The owner table
  // mutex is not held here.
  void update(thread_owner_data& d) {
    const unsigned held = d.held_level;
    const unsigned wanted = derived_level(d);
    if (held == wanted) return;
    // Packs both levels into one number: held 3 and wanted 1 give 13, the step down from exclusive
    // to shared.
    switch (held * 4 + wanted) {
      case 0 * 4 + 1:
        lock.lock_shared();
        break;
      case 0 * 4 + 2:
        lock.lock_upgrade();
        break;
      case 0 * 4 + 3:
        lock.lock();
        break;
      case 1 * 4 + 0:
        lock.unlock_shared();
        break;
      case 2 * 4 + 0:
        lock.unlock_upgrade();
        break;
      case 2 * 4 + 1:
        lock.unlock_upgrade_and_lock_shared();
        break;
      case 2 * 4 + 3:
        lock.unlock_upgrade_and_lock();
        break;
      case 3 * 4 + 0:
        lock.unlock();
        break;
      case 3 * 4 + 1:
        lock.unlock_and_lock_shared();
        break;
      case 3 * 4 + 2:
        lock.unlock_and_lock_upgrade();
        break;
      default:
        break;  // 1 -> 2 or 3 is refused by lock()
    }
    // Set only after the lock call returned, so if that call throws, the record still tells what
    // is really held.
    d.held_level = wanted;
  }
};

recursive_shared_mutex::recursive_shared_mutex() : impl_(std::make_shared<impl>()) {}

void recursive_shared_mutex::lock() {
  auto data = impl_->record(true);
  // Two threads that both hold shared and wait for exclusive would block each other forever, so
  // this step is refused before any count changes.
  if (data->exclusive_count == 0 && data->upgradeable_count == 0 && data->shared_count > 0) {
    throw std::logic_error(
        "cannot upgrade shared ownership held by the current thread to exclusive or upgradeable "
        "ownership");
  }
  ++data->exclusive_count;
  try {
    impl_->update(*data);
  } catch (...) {
    --data->exclusive_count;
    // Drops a record made for this failed call, but keeps one that still counts other levels.
    if (impl::derived_level(*data) == 0) impl_->forget();
    throw;
  }
}

void recursive_shared_mutex::lock_shared() {
  auto data = impl_->record(true);
  ++data->shared_count;
  try {
    impl_->update(*data);
  } catch (...) {
    --data->shared_count;
    if (impl::derived_level(*data) == 0) impl_->forget();
    throw;
  }
}

void recursive_shared_mutex::unlock(unsigned level) {
  auto data = impl_->record(false);
  if (!data) return;
  unsigned* count = nullptr;
  switch (level) {
    case exclusive_level:
      count = &data->exclusive_count;
      break;
    case upgradeable_level:
      count = &data->upgradeable_count;
      break;
    case shared_level:
      count = &data->shared_count;
      break;
    default:
      return;
  }
  // A count already at 0 stays there instead of wrapping. With one exclusive and one shared count,
  // releasing the exclusive one downgrades the lock in a single call, so no other writer gets in
  // between.
  if (*count > 0) --*count;
  impl_->update(*data);
  if (data->held_level == 0) impl_->forget();
}

recursive_shared_mutex::thread_owner_data recursive_shared_mutex::current_thread_data() const {
  auto data = impl_->record(false);
  return data ? *data : thread_owner_data();
}

std::size_t recursive_shared_mutex::owner_count() const {
  boost::lock_guard<boost::mutex> guard(impl_->table_mutex);
  return impl_->owners.size();
}

}  // namespace tools
