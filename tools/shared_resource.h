#pragma once

// A value kept together with its mutex, reached only under the lock.
//
//   tools::shared_resource<std::vector<int>> numbers;
//   {
//     auto access = numbers.access();   // locks
//     access->push_back(1);
//   }                                   // last copy of the accessor unlocks
//
// Copies of a shared_resource share one value; the value lives as long as the
// last copy. An accessor holds its lock from its creation until its last copy
// is destroyed. It does not keep the resource alive by itself: whoever hands
// out accessors keeps the resource alive while they exist.

#include <memory>
#include <utility>

#include <boost/function.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "tools/lock_sentries.h"

namespace tools {

// Locked access to a value of T. Copies share the lock.
template <class T>
class exclusive_accessor {
 public:
  exclusive_accessor() = default;

  // Takes over an already held lock. The release function, when set, runs
  // when the last copy goes, before the lock is dropped.
  exclusive_accessor(std::shared_ptr<detail::universal_sentry_base> lock, T* value,
                     boost::function<void()> release = boost::function<void()>())
      : impl_(std::make_shared<impl>(std::move(lock), value, std::move(release))) {}

  T& operator*() const { return *impl_->value; }
  T* operator->() const { return impl_->value; }
  T* get() const { return impl_ ? impl_->value : nullptr; }
  explicit operator bool() const { return impl_ && impl_->value != nullptr; }

  // Whether this accessor still holds its lock.
  bool owns_lock() const { return impl_ && impl_->lock && impl_->lock->owns_lock(); }

 private:
  struct impl {
    impl(std::shared_ptr<detail::universal_sentry_base> l, T* v, boost::function<void()> r)
        : lock(std::move(l)), value(v), release(std::move(r)) {}
    ~impl() {
      if (release) {
        release();
        release.clear();
      }
      lock.reset();
    }
    std::shared_ptr<detail::universal_sentry_base> lock;
    T* value;
    boost::function<void()> release;
  };
  std::shared_ptr<impl> impl_;
};

template <class T, class M = boost::recursive_mutex>
class shared_resource {
 public:
  using value_type = T;
  using mutex_type = M;

  shared_resource() : impl_(std::make_shared<impl>()) {}
  template <class... Args>
  explicit shared_resource(std::in_place_t, Args&&... args)
      : impl_(std::make_shared<impl>(std::forward<Args>(args)...)) {}

  // Locks the value's mutex and returns an accessor holding the lock. This is
  // an interruption point: an interrupted caller gets
  // boost::thread_interrupted and the lock is released before it leaves.
  exclusive_accessor<T> access() const {
    auto lock = detail::make_universal_sentry(detail::unique_sentry<M>(impl_->mutex));
    exclusive_accessor<T> accessor(std::move(lock), &impl_->value);
    boost::this_thread::interruption_point();
    return accessor;
  }

  // The value's mutex, for callers that build their own sentries.
  M& mutex() const { return impl_->mutex; }

 private:
  struct impl {
    template <class... Args>
    explicit impl(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
    mutable M mutex;
  };
  std::shared_ptr<impl> impl_;
};

// Owning and non-owning handles to a value. A callback bound to a weak_handle
// and called after the value is gone finds nothing and must do nothing.
template <class T>
using shared_handle = std::shared_ptr<T>;
template <class T>
using weak_handle = std::weak_ptr<T>;

}  // namespace tools
