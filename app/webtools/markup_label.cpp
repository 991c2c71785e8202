/*
 * Holds the slower parts of making a label: growing its two buffers, and writing a text from the
 * first unit the inline fast path could not take. Room calls Grow before anything is written, so
 * the writers here advance their output pointer without checking bounds. WideText then publishes
 * the new end, adds the text's run and decides whether the label is full.
 */
#include "app/webtools/markup_label.h"

#include <algorithm>

// Makes room for the bytes and for one more run, which is all a piece or text adds. Doubling keeps
// repeated growth cheap: with 250 of 256 bytes used and 20 wanted, the new size is max(270, 512,
// 256) = 512. The end and limit pointers point into the old buffer, so they are set again after
// each move.
void MarkupLabel::Grow(std::size_t bytes) {
  const std::size_t size = static_cast<std::size_t>(bytesEnd_ - bytes_.get());
  const std::size_t room = static_cast<std::size_t>(bytesLimit_ - bytes_.get());
  if (room - size < bytes) {
    const std::size_t grown = std::max({size + bytes, 2 * room, std::size_t{256}});
    std::unique_ptr<char[]> moved(new char[grown]);
    if (size != 0) std::memcpy(moved.get(), bytes_.get(), size);
    bytes_ = std::move(moved);
    bytesEnd_ = bytes_.get() + size;
    bytesLimit_ = bytes_.get() + grown;
  }
  if (runsEnd_ == runsLimit_) {
    const std::size_t count = static_cast<std::size_t>(runsEnd_ - runs_.get());
    const std::size_t grown = std::max<std::size_t>(2 * count, 16);
    std::unique_ptr<Run[]> moved(new Run[grown]);
    std::copy(runs_.get(), runsEnd_, moved.get());
    runs_ = std::move(moved);
    runsEnd_ = runs_.get() + count;
    runsLimit_ = runs_.get() + grown;
  }
}

namespace {

// All of these lie below U+10000, so the four hex digits of the reference in WideText are enough.
bool IsBidiControl(std::uint32_t point) {
  return point == 0x061C || point == 0x200E || point == 0x200F || (point >= 0x202A && point <= 0x202E) ||
         (point >= 0x2066 && point <= 0x2069);
}

// Writes one to four bytes and returns the position after them; U+2026 becomes E2 80 A6.
// Surrogates must be replaced by the caller beforehand.
char* PutUtf8(std::uint32_t point, char* out) {
  if (point < 0x80) {
    *out++ = static_cast<char>(point);
  } else if (point < 0x800) {
    *out++ = static_cast<char>(0xC0 | (point >> 6));
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (point >> 12));
    *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (point >> 18));
    *out++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (point & 0x3F));
  }
  return out;
}

}  // namespace

void MarkupLabel::WideText(const char16_t* units, std::size_t count, std::size_t i, char* out,
                           std::size_t limit, std::uint32_t color) {
  // A unit gives at most eight bytes (a reference), a pair four, as Room
  // allowed for the units that may show.
  static const char kHex[] = "0123456789ABCDEF";
  // The fast path wrote one character for each unit, so the count starts at i.
  std::size_t characters = i;
  for (; i < count && characters < limit; ++i) {
    std::uint32_t point = units[i];
    if (IsPlain(static_cast<char16_t>(point))) {
      *out++ = point == '\n' || point == '\r' ? ' ' : static_cast<char>(point);
      ++characters;
      continue;
    }
    if (point == 0) {
      point = 0xFFFD;
    } else if (point < 0x20) {
      point += 0x2400;
    } else if (point == 0x7F) {
      point = 0x2421;
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      if (point <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra step of i
        // consumes its second unit.
        point = 0x10000 + ((point - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        ++i;
      } else {
        point = 0xFFFD;
      }
    } else if (IsBidiControl(point)) {
      const char reference[] = {'&',
                                '#',
                                'x',
                                kHex[(point >> 12) & 0xF],
                                kHex[(point >> 8) & 0xF],
                                kHex[(point >> 4) & 0xF],
                                kHex[point & 0xF],
                                ';'};
      std::memcpy(out, reference, sizeof reference);
      out += sizeof reference;
      // The reference counts as the eight characters it shows, so a text can pass its limit by up
      // to seven.
      characters += sizeof reference;
      continue;
    }
    out = PutUtf8(point, out);
    ++characters;
  }
  // A text that ends exactly at the limit is not cut and gets no ellipsis.
  const bool cut = i < count;
  if (cut) {
    out = PutUtf8(0x2026, out);
    ++characters;
    shortened_ = true;
  }
  bytesEnd_ = out;
  // This adds to shown_, which the test below reads, so it has to come first.
  AddShownRun(characters, color);
  // A text cut for want of the label's room ends the label.
  if (cut && shown_ >= labelMax_) full_ = true;
}
