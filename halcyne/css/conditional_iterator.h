#pragma once

// A forward iterator over a list that shows only the elements a filter
// accepts. The document engine hands out its lists of shared entity pointers
// through it; callers copy, compare and advance it themselves.
//
//   for (auto it = container.get_iterator(mask); !it.at_end(); ++it) use(*it);
//
// It holds {list position, list end, at-end flag, filter}. Advancing moves to
// the next element and then skips the elements the filter rejects; a filter
// that is empty raises boost::bad_function_call ("call to empty
// boost::function") when it is asked. Two iterators are equal when both are at
// the end or both stand on the same element.

#include <iterator>

#include <boost/function.hpp>

namespace tools {
namespace detail {

template <class ListIterator>
class conditional_iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = typename std::iterator_traits<ListIterator>::value_type;
  using difference_type = typename std::iterator_traits<ListIterator>::difference_type;
  using pointer = typename std::iterator_traits<ListIterator>::pointer;
  using reference = typename std::iterator_traits<ListIterator>::reference;
  using filter_type = boost::function<bool(const value_type&)>;

  conditional_iterator() : at_end_(true) {}
  // Stands on the first element at or after position that the filter accepts.
  conditional_iterator(ListIterator position, ListIterator end, filter_type filter)
      : position_(position), end_(end), at_end_(position == end), filter_(filter) {
    skip();
  }

  reference operator*() const { return *position_; }
  pointer operator->() const { return &*position_; }
  conditional_iterator& operator++() {
    if (!at_end_) {
      ++position_;
      at_end_ = position_ == end_;
      skip();
    }
    return *this;
  }
  conditional_iterator operator++(int) {
    conditional_iterator old = *this;
    ++*this;
    return old;
  }
  bool at_end() const { return at_end_; }
  // The list position; the list end when at_end.
  ListIterator base() const { return at_end_ ? end_ : position_; }

  friend bool operator==(const conditional_iterator& a, const conditional_iterator& b) {
    if (a.at_end_ || b.at_end_) return a.at_end_ == b.at_end_;
    return a.position_ == b.position_;
  }
  friend bool operator!=(const conditional_iterator& a, const conditional_iterator& b) { return !(a == b); }

 private:
  void skip() {
    while (!at_end_ && !filter_(*position_)) {
      ++position_;
      at_end_ = position_ == end_;
    }
  }

  ListIterator position_{};
  ListIterator end_{};
  bool at_end_;
  filter_type filter_;
};

}  // namespace detail
}  // namespace tools
