#pragma once

// A process-wide object of the library, created on first use and destroyed
// with the library's static objects. After its destruction every use throws
// std::logic_error("Dead Reference Detected") instead of touching freed
// memory.
//
//   static tools::detail::lazy_singleton<Registry> g_registry;   // constant-initialised
//   Registry& registry = g_registry.get();                       // created here
//
// The holder itself has a constexpr constructor, so it is valid before any
// dynamic initialiser of the library runs, and its fields are plain words
// that stay readable after its destructor has run. Creation and use are not
// locked: the library's callers serialise them (start-up and shut-down run
// on one thread at a time).

#include <stdexcept>

namespace tools {
namespace detail {

template <class T>
class lazy_singleton {
 public:
  constexpr lazy_singleton() noexcept = default;
  lazy_singleton(const lazy_singleton&) = delete;
  lazy_singleton& operator=(const lazy_singleton&) = delete;
  ~lazy_singleton() { kill(); }

  // The object, created on the first call. Throws after kill().
  T& get() {
    if (dead_) throw std::logic_error("Dead Reference Detected");
    if (object_ == nullptr) object_ = new T();
    return *object_;
  }

  // Whether the object exists now (never creates it).
  bool exists() const noexcept { return object_ != nullptr && !dead_; }

  // Destroys the object (if any) and refuses every later use. The
  // destructor does this when the library's statics go.
  void kill() noexcept {
    T* object = object_;
    object_ = nullptr;
    dead_ = true;
    delete object;
  }

 private:
  T* object_ = nullptr;
  bool dead_ = false;
};

}  // namespace detail
}  // namespace tools
