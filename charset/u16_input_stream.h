#pragma once

// A stream of UTF-16 code units with one unit of look-ahead and put-back,
// for the library's readers of UTF-16 text (the brace data parser and the
// HTML SAX parser). The standard library has no character classification
// for char16_t, so the readers use this stream and the one white-space list
// below instead of std::basic_istream.
//
//   tools::U16InputStream in(text.data(), text.data() + text.size());
//   in.skipSpace();
//   while (in.peek() != tools::U16InputStream::end_of_text) use(in.get());
//
// The stream views text that the caller keeps alive; it owns nothing. One
// thread at a time.

#include <cstddef>
#include <utility>

namespace tools {

// The white space that the library's readers skip where a reader "skips
// white space" in general (the brace parser's skip at the start of a text,
// the HTML parser between markup parts): the ASCII controls TAB, LF, VT, FF
// and CR, SPACE, NEXT LINE (U+0085), OGHAM SPACE MARK (U+1680), the spaces
// U+2000 to U+2006 and U+2008 to U+200A, LINE SEPARATOR (U+2028), PARAGRAPH
// SEPARATOR (U+2029), MEDIUM MATHEMATICAL SPACE (U+205F) and IDEOGRAPHIC
// SPACE (U+3000). The no-break spaces (U+00A0, U+2007, U+202F) and the
// byte-order mark (U+FEFF) are not white space. This is the only list of it;
// readers with a narrower set of their own (the brace format's separators:
// space, LF, TAB) say so where they use it.
constexpr bool isWideSpace(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
         (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

class U16InputStream {
 public:
  // What peek and get return at the end of the text.
  static constexpr int end_of_text = -1;

  U16InputStream() noexcept = default;
  U16InputStream(const char16_t* begin, const char16_t* end) noexcept
      : begin_(begin), pos_(begin), end_(end) {}
  U16InputStream(const char16_t* text, std::size_t length) noexcept : U16InputStream(text, text + length) {}

  // The next unit without taking it, or end_of_text.
  int peek() const noexcept { return pos_ != end_ ? static_cast<int>(*pos_) : end_of_text; }

  // Takes the next unit, or returns end_of_text (and marks the stream as
  // failed) when there is none.
  int get() noexcept {
    if (pos_ == end_) {
      failed_ = true;
      return end_of_text;
    }
    return static_cast<int>(*pos_++);
  }

  // Puts the unit taken last back. False (and nothing happens) at the start
  // of the text.
  bool unget() noexcept {
    if (pos_ == begin_) return false;
    --pos_;
    return true;
  }

  // True while no read went past the end and units remain.
  bool good() const noexcept { return !failed_ && pos_ != end_; }
  bool atEnd() const noexcept { return pos_ == end_; }
  // True once a get found no unit left.
  bool failed() const noexcept { return failed_; }

  // Skips units in the white-space list above.
  void skipSpace() noexcept {
    while (pos_ != end_ && isWideSpace(*pos_)) ++pos_;
  }

  // Takes the units before the first one for which stop(unit) is true, or
  // up to the end, and returns them as the range [first, second).
  template <class Stop>
  std::pair<const char16_t*, const char16_t*> takeUntil(Stop stop) noexcept(noexcept(stop(char16_t()))) {
    const char16_t* first = pos_;
    while (pos_ != end_ && !stop(*pos_)) ++pos_;
    return {first, pos_};
  }

  // Takes the rest of the text at once (a reader that has what it needs
  // lets its parser run out of input).
  void skipRest() noexcept { pos_ = end_; }

  // Units taken so far.
  std::size_t position() const noexcept { return static_cast<std::size_t>(pos_ - begin_); }

 private:
  const char16_t* begin_ = nullptr;
  const char16_t* pos_ = nullptr;
  const char16_t* end_ = nullptr;
  bool failed_ = false;
};

}  // namespace tools
