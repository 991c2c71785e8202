#pragma once

// A process-wide object made on first use and torn down with the program
// (utl::TeardownList): the one pattern of the program's singletons.
//
//   // app_singletons.cpp: one object per singleton, at namespace scope.
//   utl::LazySingleton<utl::InstanceChecker> g_instanceChecker("instance checker");
//   utl::InstanceChecker& GetInstanceChecker() { return g_instanceChecker.Get(); }
//
//   // With its own making and a last step before it is freed:
//   utl::LazySingleton<ProjectList> g_projects(
//       "project list", [] { auto* list = new ProjectList; list->Load(); return list; },
//       [](ProjectList& list) { list.Save(); });
//
// Get: when the instance pointer is set, returns the object (an acquire
// read, no lock). Otherwise it takes the creation lock (held until it
// returns, also when creation throws), looks again, and when the object is
// still missing makes it (Make, by default MakeNew: `new T()`), registers
// the teardown on the list the first time (the once-flag), and publishes
// the pointer (release). Two threads that call Get for the first time at once make one
// object and both get it. When making it throws, the exception reaches the
// caller, the pointer stays null and a later call tries again. Get never
// returns null.
//
// Once the teardown list has run, a Get that finds no object throws
// std::logic_error with the fixed text kUsedAfterTeardown instead of making
// one that nothing would tear down.
//
// TearDown (what the list runs): Finish on the object when given, then the
// object is freed; the pointer is null afterwards. Called directly (tests, a
// registry's own reset) it lets a later Get make a fresh object while the
// list has not run; the teardown stays registered once.
//
// The object is constant-initialised and has no destructor of its own, so
// it exists before any code of the program runs and outlives every
// teardown: its creation lock (a std::mutex) is never destroyed. Declare it
// at namespace scope (or as a function-local static: constant
// initialisation needs no guard).
//
// Threads: Get from any thread. The object itself says who may use it.

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>

#include "app/utl/teardown_list.h"

namespace utl {

template <class T>
class LazySingleton {
 public:
  // Makes the object; may throw. Never null (the default is MakeNew).
  using Make = T* (*)();
  // The object's own last step before it is freed (writing a file, ...).
  using Finish = void (*)(T&);

  // finish may be null; list null: TeardownList::Process().
  constexpr explicit LazySingleton(const char* name, Make make = &MakeNew, Finish finish = nullptr,
                                   TeardownList* list = nullptr)
      : name_(name), make_(make), finish_(finish), list_(list) {}
  LazySingleton(const LazySingleton&) = delete;
  LazySingleton& operator=(const LazySingleton&) = delete;

  T& Get() {
    if (T* instance = instance_.load(std::memory_order_acquire)) return *instance;
    std::lock_guard<std::mutex> guard(lock_);
    if (T* instance = instance_.load(std::memory_order_relaxed)) return *instance;
    TeardownList& list = List();
    if (list.HasRun()) throw std::logic_error(kUsedAfterTeardown);
    Owned made(make_());
    if (!registered_) {
      // Throws once the list has started running: made is freed.
      list.Add(name_, [this] { TearDown(); });
      registered_ = true;
    }
    instance_.store(made.get(), std::memory_order_release);
    return *made.release();
  }

  // The object when it exists; makes nothing.
  T* Peek() const { return instance_.load(std::memory_order_acquire); }

  void TearDown() {
    Owned instance;
    {
      std::lock_guard<std::mutex> guard(lock_);
      instance.reset(instance_.exchange(nullptr, std::memory_order_acq_rel));
    }
    // Outside the lock: a last step that reaches its own getter fails
    // plainly (or makes a fresh object before the list ran) instead of
    // deadlocking.
    if (instance != nullptr && finish_ != nullptr) finish_(*instance);
  }

  const char* GetName() const { return name_; }

  // The default way of making the object: `new T()`, from inside this class
  // (a T may befriend LazySingleton<T> and keep its constructor private).
  static T* MakeNew() { return new T(); }

 private:
  // Frees the object from inside this class, so a T may keep its
  // constructor and destructor private and befriend LazySingleton<T>.
  struct Free {
    void operator()(T* object) const { delete object; }
  };
  using Owned = std::unique_ptr<T, Free>;

  TeardownList& List() const { return list_ != nullptr ? *list_ : TeardownList::Process(); }

  const char* name_;
  Make make_;
  Finish finish_;
  TeardownList* list_;
  // The creation lock; guards registered_ and every change of instance_.
  std::mutex lock_;
  std::atomic<T*> instance_{nullptr};
  bool registered_ = false;
};

}  // namespace utl
