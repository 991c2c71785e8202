#pragma once

// Runs a function when it goes out of scope, unless dismissed first.
//
//   DIR* dir = opendir(path);
//   tools::detail::scope_guard close_dir([dir] { closedir(dir); });
//   ...
//   close_dir.dismiss();   // keep it open after all

#include <boost/function.hpp>

namespace tools {
namespace detail {

class scope_guard {
 public:
  scope_guard() = default;
  explicit scope_guard(boost::function<void()> function) : function_(std::move(function)) {}
  scope_guard(const scope_guard&) = delete;
  scope_guard& operator=(const scope_guard&) = delete;
  ~scope_guard() {
    if (function_) {
      boost::function<void()> function;
      function.swap(function_);
      function();
    }
  }

  // Clearing the function dismisses the guard.
  void dismiss() { function_.clear(); }
  boost::function<void()>& function() { return function_; }

 private:
  boost::function<void()> function_;
};

}  // namespace detail
}  // namespace tools
