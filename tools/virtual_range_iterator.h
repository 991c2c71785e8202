#pragma once

// A range over const objects that a library hands out without exposing the
// container behind it. The caller walks it and destroys it when done:
//
//   auto range = settings::get_registered_css_targets();
//   for (; range->has_current(); range->advance()) use(range->current());
//
// The objects reached through current() belong to the library that made the
// range; the range itself says how long they stay valid.

namespace tools {

template <class T>
class virtual_range_iterator {
 public:
  virtual ~virtual_range_iterator() = default;

  // Whether current() names an element; false once the range is exhausted.
  virtual bool has_current() const = 0;
  // The current element. Only while has_current() is true.
  virtual T& current() const = 0;
  // Moves to the next element. Only while has_current() is true.
  virtual void advance() = 0;
};

}  // namespace tools
