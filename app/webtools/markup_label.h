#pragma once

// A tree label being made piece by piece, each piece in its colour: the
// label's UTF-8 bytes and the (length in characters, colour) runs that
// colour it, written into buffers kept from label to label, for the element
// tree, which makes one per node of a page.
//
//   label.Clear();                                     // a kept MarkupLabel
//   label.Piece("<", kMarkupColor);
//   label.Text(name.data(), name.size(), kTagColor);   // UTF-16 in
//   for (const auto& attribute : attributes) {
//     if (label.Full()) break;                         // nothing more shows
//     ...
//   }
//   label.Piece(">", kMarkupColor);
//   return {label.Bytes(), label.Runs(), label.RunCount()};   // a tree's LabelSource answer
//
// A text goes in as a label shows it on one row, and a label stays short
// enough to lay out at once whatever the page holds:
// - a line break (CR or LF) becomes a space;
// - a NUL becomes U+FFFD, a surrogate without its pair too;
// - another C0 control character, and DEL, shows as its picture (U+2400 +
//   the code, U+2421), a tab stays;
// - an explicit bidirectional formatting character (U+061C, U+200E,
//   U+200F, U+202A to U+202E, U+2066 to U+2069) shows as its character
//   reference ("&#x202E;"): left in, it would turn the markup around it;
// - a text shows at most kPieceMax characters, then "…" (Shortened);
// - a label shows about kLabelMax characters at most: the text that passes
//   them ends in "…" and the label is full (Full): later pieces add
//   nothing, so its maker can stop looking at the node.
// (A label made for a tool tip may have bounds of its own.)
// Making a label costs what it shows, not what its node holds.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/controls/ex_tree_ctrl.h"

class MarkupLabel {
 public:
  using Run = CExTreeCtrl::SegmentRun;

  // The most characters one text shows before its "…".
  static constexpr std::size_t kPieceMax = 200;
  // The characters after which a label takes no more.
  static constexpr std::size_t kLabelMax = 1000;

  MarkupLabel() = default;
  MarkupLabel(std::size_t pieceMax, std::size_t labelMax) : pieceMax_(pieceMax), labelMax_(labelMax) {}

  // A piece of ASCII markup given as a literal.
  template <std::size_t N>
  void Piece(const char (&ascii)[N], std::uint32_t color) {
    constexpr std::size_t kLength = N - 1;
    if (full_) return;
    Room(kLength);
    std::memcpy(bytesEnd_, ascii, kLength);
    bytesEnd_ += kLength;
    AddRun(static_cast<std::uint32_t>(kLength), color);
  }

  // A text of UTF-16 units.
  void Text(const char16_t* units, std::size_t count, std::uint32_t color) {
    if (full_) return;
    const std::size_t room = labelMax_ > shown_ ? labelMax_ - shown_ : 0;
    const std::size_t limit = room < pieceMax_ ? room : pieceMax_;
    // The fast path below looks at no more units than may show.
    const std::size_t take = count < limit ? count : limit;
    Room(8 * take + 8);
    char* out = bytesEnd_;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight units at a time while they are printable ASCII or line breaks
    // and tabs: line breaks become spaces, the units bytes.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i low = _mm_set1_epi16(0x20);
    const __m128i del = _mm_set1_epi16(0x7F);
    const __m128i tab = _mm_set1_epi16('\t');
    const __m128i feed = _mm_set1_epi16('\n');
    const __m128i ret = _mm_set1_epi16('\r');
    const __m128i space = _mm_set1_epi16(' ');
    for (; i + 8 <= take; i += 8) {
      const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, high), _mm_setzero_si128())) != 0xFFFF)
        break;
      const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi16(eight, feed), _mm_cmpeq_epi16(eight, ret));
      const __m128i spacing = _mm_or_si128(breaks, _mm_cmpeq_epi16(eight, tab));
      const __m128i controls =
          _mm_or_si128(_mm_andnot_si128(spacing, _mm_cmplt_epi16(eight, low)), _mm_cmpeq_epi16(eight, del));
      if (_mm_movemask_epi8(controls) != 0) break;
      const __m128i shown = _mm_or_si128(_mm_andnot_si128(breaks, eight), _mm_and_si128(breaks, space));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(shown, shown));
      out += 8;
    }
#endif
    for (; i < take; ++i) {
      const char16_t unit = units[i];
      if (!IsPlain(unit)) break;
      *out++ = unit == u'\n' || unit == u'\r' ? ' ' : static_cast<char>(unit);
    }
    if (i == count) {
      bytesEnd_ = out;
      AddShownRun(count, color);
      return;
    }
    WideText(units, count, i, out, limit, color);
  }

  // Whether the label takes no more pieces.
  bool Full() const {
    return full_;
  }
  // Whether a text was cut (the label full or not).
  bool Shortened() const {
    return shortened_;
  }

  std::string_view Bytes() const {
    return {bytes_.get(), static_cast<std::size_t>(bytesEnd_ - bytes_.get())};
  }
  const Run* Runs() const {
    return runs_.get();
  }
  std::size_t RunCount() const {
    return static_cast<std::size_t>(runsEnd_ - runs_.get());
  }

  // Empty again, keeping the room.
  void Clear() {
    bytesEnd_ = bytes_.get();
    runsEnd_ = runs_.get();
    shown_ = 0;
    full_ = false;
    shortened_ = false;
  }

 private:
  // A unit written as it is (a line break as a space).
  static bool IsPlain(char16_t unit) {
    return (unit >= 0x20 && unit < 0x7F) || unit == u'\t' || unit == u'\n' || unit == u'\r';
  }
  // Room for bytes more and a run.
  void Room(std::size_t bytes) {
    if (static_cast<std::size_t>(bytesLimit_ - bytesEnd_) < bytes || runsEnd_ == runsLimit_) Grow(bytes);
  }
  void AddRun(std::uint32_t characters, std::uint32_t color) {
    *runsEnd_++ = {characters, color};
    shown_ += characters;
  }
  void AddShownRun(std::size_t characters, std::uint32_t color) {
    AddRun(static_cast<std::uint32_t>(characters), color);
  }
  void Grow(std::size_t bytes);
  // The rest of a text from the first unit that is not plain ASCII (i),
  // written at out, at most limit characters shown before the "…".
  void WideText(const char16_t* units, std::size_t count, std::size_t i, char* out, std::size_t limit,
                std::uint32_t color);

  std::unique_ptr<char[]> bytes_;
  char* bytesEnd_ = nullptr;
  char* bytesLimit_ = nullptr;
  std::unique_ptr<Run[]> runs_;
  Run* runsEnd_ = nullptr;
  Run* runsLimit_ = nullptr;
  // Characters in the label so far, and whether it takes no more.
  std::size_t pieceMax_ = kPieceMax;
  std::size_t labelMax_ = kLabelMax;
  std::size_t shown_ = 0;
  bool full_ = false;
  bool shortened_ = false;
};
