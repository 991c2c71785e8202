#pragma once

// A tree label being made piece by piece, each piece in its colour: the
// label's UTF-8 bytes and the (length in characters, colour) runs that
// colour it, written into buffers kept from label to label, for the element
// tree, which makes one per node of a page.
//
//   label.Clear();                                     // a kept MarkupLabel
//   label.Piece("<", kMarkupColor);
//   label.Text(name.data(), name.size(), kTagColor);   // UTF-16 in
//   label.Piece(">", kMarkupColor);
//   return {label.Bytes(), label.Runs(), label.RunCount()};   // a tree's LabelSource answer
//
// A text goes in as a label shows it on one row: a line break (CR or LF)
// becomes a space, and a surrogate without its pair U+FFFD.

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

  // A piece of ASCII markup given as a literal.
  template <std::size_t N>
  void Piece(const char (&ascii)[N], std::uint32_t color) {
    constexpr std::size_t kLength = N - 1;
    Room(kLength);
    std::memcpy(bytesEnd_, ascii, kLength);
    bytesEnd_ += kLength;
    AddRun(static_cast<std::uint32_t>(kLength), color);
  }

  // A text of UTF-16 units.
  void Text(const char16_t* units, std::size_t count, std::uint32_t color) {
    Room(3 * count);
    char* out = bytesEnd_;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight units at a time while they are ASCII: line breaks become
    // spaces, the units bytes.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i feed = _mm_set1_epi16('\n');
    const __m128i ret = _mm_set1_epi16('\r');
    const __m128i space = _mm_set1_epi16(' ');
    for (; i + 8 <= count; i += 8) {
      const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, high), _mm_setzero_si128())) != 0xFFFF)
        break;
      const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi16(eight, feed), _mm_cmpeq_epi16(eight, ret));
      const __m128i shown = _mm_or_si128(_mm_andnot_si128(breaks, eight), _mm_and_si128(breaks, space));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(shown, shown));
      out += 8;
    }
#endif
    for (; i < count; ++i) {
      const char16_t unit = units[i];
      if (unit >= 0x80) break;
      *out++ = unit == u'\n' || unit == u'\r' ? ' ' : static_cast<char>(unit);
    }
    if (i == count) {
      bytesEnd_ = out;
      AddRun(static_cast<std::uint32_t>(count), color);
      return;
    }
    WideText(units, count, i, out, color);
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
  }

 private:
  // Room for bytes more and a run.
  void Room(std::size_t bytes) {
    if (static_cast<std::size_t>(bytesLimit_ - bytesEnd_) < bytes || runsEnd_ == runsLimit_) Grow(bytes);
  }
  void AddRun(std::uint32_t characters, std::uint32_t color) {
    *runsEnd_++ = {characters, color};
  }
  void Grow(std::size_t bytes);
  // The rest of a text from the first unit beyond ASCII (i), written at out.
  void WideText(const char16_t* units, std::size_t count, std::size_t i, char* out, std::uint32_t color);

  std::unique_ptr<char[]> bytes_;
  char* bytesEnd_ = nullptr;
  char* bytesLimit_ = nullptr;
  std::unique_ptr<Run[]> runs_;
  Run* runsEnd_ = nullptr;
  Run* runsLimit_ = nullptr;
};
