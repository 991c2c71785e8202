/*
 * Converts single fields to and from the byte form of a message payload. The writer's multi-byte
 * numbers and text units are split into bytes by small helpers and appended to the caller's
 * string, and each call returns the writer so that calls chain. The reader moves one cursor
 * towards a fixed end, with its fixed-width reads all going through one bounds check. Nothing in
 * the bytes marks a field's type, so reads must follow the order of the writes.
 */
#include "engine/catalogue/payload_codec.h"

#include <cstring>

namespace qvengine {

namespace {

void append_u32(tools::module_string& bytes, std::uint32_t value) {
  // Shifting instead of copying memory fixes the byte order on any host: 0x01020304 is appended as
  // 04 03 02 01.
  const unsigned char image[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16),
                                  static_cast<unsigned char>(value >> 24)};
  tools::append_bytes(image, sizeof image, bytes);
}

std::uint32_t u32_of(const unsigned char* image) {
  // Each byte is widened before its shift, because a plain unsigned char promotes to int and a top
  // byte of 0x80 or more would not fit there after << 24.
  return static_cast<std::uint32_t>(image[0]) | static_cast<std::uint32_t>(image[1]) << 8 |
         static_cast<std::uint32_t>(image[2]) << 16 | static_cast<std::uint32_t>(image[3]) << 24;
}

void append_unit(tools::module_string& bytes, char16_t unit) {
  const unsigned char image[2] = {static_cast<unsigned char>(unit), static_cast<unsigned char>(unit >> 8)};
  tools::append_bytes(image, sizeof image, bytes);
}

}  // namespace

payload_writer& payload_writer::i32(std::int32_t value) {
  append_u32(bytes_, static_cast<std::uint32_t>(value));
  return *this;
}

payload_writer& payload_writer::u32(std::uint32_t value) {
  append_u32(bytes_, value);
  return *this;
}

payload_writer& payload_writer::u8(bool value) {
  const char byte = value ? 1 : 0;
  tools::append_bytes(&byte, 1, bytes_);
  return *this;
}

payload_writer& payload_writer::f32(float value) {
  static_assert(sizeof(float) == 4, "f32 is four bytes");
  std::uint32_t image;
  std::memcpy(&image, &value, 4);
  append_u32(bytes_, image);
  return *this;
}

payload_writer& payload_writer::wstring(const tools::module_wstring& text) {
  bytes_.reserve(bytes_.size() + 2 * (text.size() + 1));
  for (char16_t unit : text) {
    if (unit == 0) break;
    append_unit(bytes_, unit);
  }
  append_unit(bytes_, 0);
  return *this;
}

payload_writer& payload_writer::wstring(const char16_t* text) {
  // A null pointer skips the loop and is written as an empty text.
  for (; text != nullptr && *text != 0; ++text) append_unit(bytes_, *text);
  append_unit(bytes_, 0);
  return *this;
}

payload_writer& payload_writer::string(const tools::module_string& bytes) {
  std::size_t length = 0;
  while (length < bytes.size() && bytes[length] != 0) ++length;
  tools::append_bytes(bytes.data(), length, bytes_);
  const char zero = 0;
  tools::append_bytes(&zero, 1, bytes_);
  return *this;
}

bool payload_reader::fixed(void* target, std::size_t width) {
  if (remaining() < width) {
    // The numeric readers convert their image without checking the result first, so it must be
    // filled on failure too.
    std::memset(target, 0, width);
    position_ = end_;
    return false;
  }
  std::memcpy(target, position_, width);
  position_ += width;
  return true;
}

bool payload_reader::i32(std::int32_t& value) {
  std::uint32_t image;
  const bool ok = u32(image);
  value = static_cast<std::int32_t>(image);
  return ok;
}

bool payload_reader::u32(std::uint32_t& value) {
  unsigned char image[4];
  const bool ok = fixed(image, 4);
  value = u32_of(image);
  return ok;
}

bool payload_reader::u8(bool& value) {
  unsigned char byte;
  const bool ok = fixed(&byte, 1);
  value = byte != 0;
  return ok;
}

bool payload_reader::f32(float& value) {
  std::uint32_t image;
  const bool ok = u32(image);
  std::memcpy(&value, &image, 4);
  return ok;
}

bool payload_reader::wstring(tools::module_wstring& text) {
  if (position_ == end_) return false;
  while (remaining() >= 2) {
    const char16_t unit = static_cast<char16_t>(position_[0] | position_[1] << 8);
    position_ += 2;
    if (unit == 0) return true;
    text.push_back(unit);
  }
  position_ = end_;
  return true;
}

bool payload_reader::string(tools::module_string& bytes) {
  if (position_ == end_) return false;
  const unsigned char* start = position_;
  while (position_ != end_ && *position_ != 0) ++position_;
  tools::append_bytes(start, static_cast<std::size_t>(position_ - start), bytes);
  // The terminator is skipped only if there is one; stepping beyond end_ would make remaining()
  // wrap to a huge count.
  if (position_ != end_) ++position_;
  return true;
}

}  // namespace qvengine
