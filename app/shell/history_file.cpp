/*
 * Converts the address history between its byte form and a list of UTF-16 strings. Read checks the
 * header size and the count, then walks the bytes one code unit at a time and closes a line at
 * each line feed; at the first problem it returns the lines completed so far, with the reason in
 * damage. Write produces the same layout, so its output reads back unchanged as long as no line
 * holds a line feed.
 */
#include "app/shell/history_file.h"

#include <cstdint>

namespace history_file {

namespace {

std::int32_t ReadInt32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Built from the high byte down, so 2C 01 00 00 gives 300. Without the unsigned cast a byte of
  // 0x80 or more could be sign-extended over the higher ones.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return static_cast<std::int32_t>(value);
}

void AppendInt32(std::string& out, std::int32_t value) {
  const std::uint32_t bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

}  // namespace

Contents Read(const std::string& bytes) {
  Contents contents;
  if (bytes.size() < kHeaderSize) {
    contents.damage = "is shorter than its header";
    return contents;
  }
  const std::int32_t count = ReadInt32(bytes, 4);
  if (count < 0) {
    contents.damage = "announces a negative count (" + std::to_string(count) + ")";
    return contents;
  }
  std::size_t at = kHeaderSize;
  std::u16string line;
  while (contents.lines.size() < static_cast<std::size_t>(count)) {
    if (at == bytes.size()) {
      // A line still being collected is dropped here; an empty one means the bytes ended right
      // after a line end or the header.
      contents.damage = line.empty() ? "announces " + std::to_string(count) + " lines and holds " +
                                           std::to_string(contents.lines.size())
                                     : std::string("ends inside a line without its line end");
      return contents;
    }
    if (bytes.size() - at < 2) {
      contents.damage = "ends inside a code unit";
      return contents;
    }
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                                (static_cast<unsigned char>(bytes[at + 1]) << 8));
    at += 2;
    if (unit == 0x000A) {
      contents.lines.push_back(line);
      line.clear();
    } else {
      line.push_back(unit);
    }
  }
  if (at != bytes.size()) contents.damage = "holds bytes after its last line";
  return contents;
}

std::string Write(const std::vector<std::u16string>& lines) {
  std::string out;
  std::size_t size = kHeaderSize;
  // Lines of 2 and 0 units give 8 + 6 + 2 = 16 bytes.
  for (const std::u16string& line : lines) size += LineSize(line);
  out.reserve(size);
  AppendInt32(out, kFormat);
  AppendInt32(out, static_cast<std::int32_t>(lines.size()));
  for (const std::u16string& line : lines) {
    for (char16_t unit : line) {
      out.push_back(static_cast<char>(unit & 0xFF));
      out.push_back(static_cast<char>(unit >> 8));
    }
    out.push_back('\x0A');
    out.push_back('\0');
  }
  return out;
}

}  // namespace history_file
