#include "app/webtools/markup_label.h"

#include <algorithm>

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

void MarkupLabel::WideText(const char16_t* units, std::size_t count, std::size_t i, char* out,
                           std::uint32_t color) {
  // A unit takes at most three bytes (a pair four), as Room allowed.
  std::uint32_t characters = static_cast<std::uint32_t>(i);
  for (; i < count; ++i, ++characters) {
    std::uint32_t point = units[i];
    if (point < 0x80) {
      *out++ = point == '\n' || point == '\r' ? ' ' : static_cast<char>(point);
      continue;
    }
    if (point >= 0xD800 && point <= 0xDFFF) {
      if (point <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        point = 0x10000 + ((point - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        ++i;
      } else {
        point = 0xFFFD;
      }
    }
    if (point < 0x800) {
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
  }
  bytesEnd_ = out;
  AddRun(characters, color);
}
