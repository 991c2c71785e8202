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

  conditional_iterator() : m_at_end(true) {}
  // Stands on the first element at or after position that the filter accepts.
  conditional_iterator(ListIterator position, ListIterator end, filter_type filter)
      : m_position(position), m_end(end), m_at_end(position == end), m_filter(filter) {
    skip();
  }

  reference operator*() const { return *m_position; }
  pointer operator->() const { return &*m_position; }
  conditional_iterator& operator++() {
    if (!m_at_end) {
      ++m_position;
      m_at_end = m_position == m_end;
      skip();
    }
    return *this;
  }
  conditional_iterator operator++(int) {
    conditional_iterator old = *this;
    ++*this;
    return old;
  }
  bool at_end() const { return m_at_end; }
  // The list position; the list end when at_end.
  ListIterator base() const { return m_at_end ? m_end : m_position; }

  friend bool operator==(const conditional_iterator& a, const conditional_iterator& b) {
    if (a.m_at_end || b.m_at_end) return a.m_at_end == b.m_at_end;
    return a.m_position == b.m_position;
  }
  friend bool operator!=(const conditional_iterator& a, const conditional_iterator& b) { return !(a == b); }

 private:
  void skip() {
    while (!m_at_end && !m_filter(*m_position)) {
      ++m_position;
      m_at_end = m_position == m_end;
    }
  }

  ListIterator m_position{};
  ListIterator m_end{};
  bool m_at_end;
  filter_type m_filter;
};

}  // namespace detail
}  // namespace tools
