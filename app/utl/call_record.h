#pragma once

// The calls a stand-in received, in order, as text lines: what a class that
// is not built yet was asked to do, for the callers' tests to read.
//
//   utl::CallRecord calls;
//   calls.Add("Refresh 1");
//   calls.Lines();       // {"Refresh 1"}
//   calls.Count("Refresh 1");
//
// Threads: any; each call holds the record's lock.

#include <wx/string.h>

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <vector>

namespace utl {

class CallRecord {
 public:
  void Add(const wxString& line) {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.push_back(line);
  }
  std::vector<wxString> Lines() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
  }
  std::size_t Count(const wxString& line) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
  }
  std::size_t Size() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_.size();
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<wxString> lines_;
};

}  // namespace utl
