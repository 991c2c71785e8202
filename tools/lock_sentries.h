#pragma once

// Lock holders that can be moved and type-erased.
//
//   tools::detail::unique_sentry<boost::mutex> sentry(mutex);   // locked
//   auto erased = tools::detail::make_universal_sentry(std::move(sentry));
//   erased->unlock();                                           // released once
//
// A sentry holds at most one level of its mutex and releases it when it is
// destroyed. universal_sentry_base is the polymorphic form an accessor keeps:
// the lock is released through the virtual operations of the module that took
// it, whichever module drops the last reference.

#include <memory>
#include <utility>

#include "tools/tools_export.h"

namespace tools {
namespace detail {

// Exclusive holder of one lock level of M.
template <class M>
class unique_sentry {
 public:
  explicit unique_sentry(M& mutex) : mutex_(&mutex) { mutex.lock(); }
  unique_sentry(unique_sentry&& other) noexcept : mutex_(other.mutex_) { other.mutex_ = nullptr; }
  unique_sentry(const unique_sentry&) = delete;
  unique_sentry& operator=(const unique_sentry&) = delete;
  unique_sentry& operator=(unique_sentry&&) = delete;
  ~unique_sentry() { unlock(); }

  // Releases one level of the mutex and forgets it; does nothing when empty.
  void unlock() {
    if (mutex_ != nullptr) {
      M* mutex = mutex_;
      mutex_ = nullptr;
      mutex->unlock();
    }
  }
  bool owns_lock() const { return mutex_ != nullptr; }
  M* mutex() const { return mutex_; }

 private:
  M* mutex_;
};

// Shared holder of one lock level of M (M offers lock_shared and
// unlock(level) with 1 for the shared level, like recursive_shared_mutex).
template <class M>
class shared_sentry {
 public:
  explicit shared_sentry(M& mutex) : mutex_(&mutex) { mutex.lock_shared(); }
  shared_sentry(shared_sentry&& other) noexcept : mutex_(other.mutex_) { other.mutex_ = nullptr; }
  shared_sentry(const shared_sentry&) = delete;
  shared_sentry& operator=(const shared_sentry&) = delete;
  shared_sentry& operator=(shared_sentry&&) = delete;
  ~shared_sentry() { unlock(); }

  void unlock() {
    if (mutex_ != nullptr) {
      M* mutex = mutex_;
      mutex_ = nullptr;
      mutex->unlock(M::shared_level);
    }
  }
  bool owns_lock() const { return mutex_ != nullptr; }

 private:
  M* mutex_;
};

// Type-erased lock holder. Slot order: unlock, owns_lock, destructor.
class universal_sentry_base {
 public:
  virtual void unlock() = 0;
  virtual bool owns_lock() const = 0;
  virtual ~universal_sentry_base() = default;
};

template <class S>
class universal_sentry_impl final : public universal_sentry_base {
 public:
  explicit universal_sentry_impl(S&& sentry) : sentry_(std::move(sentry)) {}
  void unlock() override { sentry_.unlock(); }
  bool owns_lock() const override { return sentry_.owns_lock(); }
  ~universal_sentry_impl() override { sentry_.unlock(); }

 private:
  S sentry_;
};

// Moves a sentry into a new type-erased holder made in one allocation with
// its control block.
template <class S>
std::shared_ptr<universal_sentry_base> make_universal_sentry(S&& sentry) {
  return std::make_shared<universal_sentry_impl<S>>(std::move(sentry));
}

}  // namespace detail
}  // namespace tools
