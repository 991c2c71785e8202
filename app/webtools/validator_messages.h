#pragma once

// The messages of a validation: (line text, message text) pairs of UTF-8
// bytes (not checked), in the order they were added. All bytes sit in one
// buffer with each message's end offsets beside it, so a reply of
// thousands of messages costs two allocations, not two per message.
//
//   CQVValidatorMessages messages;
//   messages.emplace_back("12", "Error: end tag omitted");
//   for (const auto& [line, message] : messages) show(line, message);
//
// The views handed out are valid until the next change of the object.
// Threads: owned by one caller.

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CQVValidatorMessages {
 public:
  using value_type = std::pair<std::string_view, std::string_view>;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CQVValidatorMessages::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    const_iterator() = default;
    value_type operator*() const { return (*messages_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
    bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

   private:
    friend class CQVValidatorMessages;
    const_iterator(const CQVValidatorMessages* messages, std::size_t index)
        : messages_(messages), index_(index) {}
    const CQVValidatorMessages* messages_ = nullptr;
    std::size_t index_ = 0;
  };

  bool empty() const { return ends_.empty(); }
  std::size_t size() const { return ends_.size(); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, ends_.size()); }

  // The index-th message; index below size().
  value_type operator[](std::size_t index) const {
    const std::size_t start = index == 0 ? 0 : ends_[index - 1].text;
    const Ends& ends = ends_[index];
    const std::string_view bytes(bytes_);
    return {bytes.substr(start, ends.line - start), bytes.substr(ends.line, ends.text - ends.line)};
  }

  // Room for count more messages of bytes more bytes (line and message
  // texts together), so appending that much allocates nothing.
  void reserve(std::size_t count, std::size_t bytes) {
    ends_.reserve(ends_.size() + count);
    bytes_.reserve(bytes_.size() + bytes);
  }

  void emplace_back(std::string_view line, std::string_view text) { Append(line, std::string_view(), text); }
  // Appends a message whose text is prefix followed by text.
  void Append(std::string_view line, std::string_view prefix, std::string_view text) {
    bytes_.append(line);
    const std::size_t lineEnd = bytes_.size();
    bytes_.append(prefix).append(text);
    ends_.push_back({lineEnd, bytes_.size()});
  }

  void clear() {
    bytes_.clear();
    ends_.clear();
  }

 private:
  // Where a message's line text and message text end in bytes_; its line
  // text starts where the message before it ends.
  struct Ends {
    std::size_t line;
    std::size_t text;
  };
  std::string bytes_;
  std::vector<Ends> ends_;
};

inline bool operator==(const CQVValidatorMessages& a, const CQVValidatorMessages& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

inline bool operator!=(const CQVValidatorMessages& a, const CQVValidatorMessages& b) {
  return !(a == b);
}

// Equal to pairs of strings holding the same messages in the same order.
inline bool operator==(const CQVValidatorMessages& a,
                       const std::vector<std::pair<std::string, std::string>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto [line, text] = a[i];
    if (line != b[i].first || text != b[i].second) return false;
  }
  return true;
}

inline bool operator==(const std::vector<std::pair<std::string, std::string>>& a,
                       const CQVValidatorMessages& b) {
  return b == a;
}
