#pragma once

// Byte encodings of the catalogue's payload fields.
//
//   tools::module_string bytes;
//   qvengine::payload_writer out(bytes);
//   out.i32(11).i32(browser_id).wstring(url);          // request 11
//
//   qvengine::payload_reader in(bytes.data(), bytes.size());
//   std::int32_t kind, id;
//   tools::module_wstring url;
//   if (in.i32(kind) && in.i32(id) && in.wstring(url)) handle(id, url);
//
// All multi-byte values are little-endian; fields follow each other without
// padding:
//   i32  4 bytes, two's complement        u32  4 bytes
//   f32  4 bytes, IEEE 754 single         u8   1 byte bool: writers write 0 or 1,
//                                              readers take any non-zero byte as true
//   z    UTF-16 code units, then one 0 unit (an empty text is 00 00)
//   narrow z  the bytes unchanged, then one 0 byte
// A window handle travels as an i32 (an X11 window id).
//
// Short and malformed payloads. A reader never reads past the payload's end.
// A fixed-width field that does not fit in the bytes left is not read: the
// read returns false, the value is set to 0 and the cursor moves to the end
// (so every later read fails too). A text ends at its 0 unit or at the end of
// the payload, whichever comes first; a text cut off by the end of the
// payload is read as far as it goes, and a lone byte left over at the end
// (half a UTF-16 unit) is dropped. A text read fails only when no byte at all
// is left for it. The catalogue's record readers return false when any field
// failed; a message whose record cannot be read whole is ignored by its
// reader. Bytes after the last field are ignored.
//
// A text never contains a 0 unit: the writers stop at the first one, so what
// is written is what a reader gives back.

#include <cstddef>
#include <cstdint>

#include "tools/module_string.h"

namespace qvengine {

class payload_writer {
 public:
  explicit payload_writer(tools::module_string& bytes) : bytes_(bytes) {}

  payload_writer& i32(std::int32_t value);
  payload_writer& u32(std::uint32_t value);
  payload_writer& u8(bool value);
  payload_writer& f32(float value);
  payload_writer& wstring(const tools::module_wstring& text);
  payload_writer& wstring(const char16_t* text);
  payload_writer& string(const tools::module_string& bytes);

 private:
  tools::module_string& bytes_;
};

class payload_reader {
 public:
  payload_reader(const void* data, std::size_t length)
      : position_(static_cast<const unsigned char*>(data)),
        end_(static_cast<const unsigned char*>(data) + length) {}

  bool i32(std::int32_t& value);
  bool u32(std::uint32_t& value);
  bool u8(bool& value);
  bool f32(float& value);
  // Appends the text's units to text (which is not cleared first).
  bool wstring(tools::module_wstring& text);
  // Appends the bytes to bytes (which is not cleared first).
  bool string(tools::module_string& bytes);

  std::size_t remaining() const { return static_cast<std::size_t>(end_ - position_); }
  // Bytes consumed so far, counted from the start.
  const unsigned char* position() const { return position_; }

 private:
  bool fixed(void* target, std::size_t width);

  const unsigned char* position_;
  const unsigned char* end_;
};

}  // namespace qvengine
