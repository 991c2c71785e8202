#pragma once

// Direct encoding of UTF-8 text into a charset of one byte per character,
// through a table of the characters that read back as themselves.
//
//   const tools::SingleByteEncoder encoder(u"windows-1250");
//   std::string bytes;
//   if (encoder.available() && encoder.encodeUtf8(utf8.data(), utf8.size(), bytes)) write(bytes);
//   else ...  // the general converters decide (UnicodeConverter)
//
// The table holds a character only when ICU encodes it alone to one byte
// that ICU decodes alone to that character again, and only for charsets
// whose bytes are whole characters each (no state, no sequences mapped as
// one): the bytes written are the ones UnicodeConverter writes, and they
// read back as the text. A text the table cannot take whole is left to the
// general converters.
//
// The object is read-only after construction: any thread may use it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "charset/charset_export.h"
#include "tools/module_string.h"

namespace tools {

class QVCHARSET_API SingleByteEncoder {
 public:
  // Throws BadCharset when ICU does not know the name. The Unicode forms
  // and every multi-byte or stateful charset give an encoder that is not
  // available.
  explicit SingleByteEncoder(const module_u16string& charset);

  bool available() const noexcept { return !table_.empty(); }

  // Appends the text's bytes to out and returns true when the encoder is
  // available, the text is valid UTF-8 and every character has a byte in
  // the table; else returns false with out as it was.
  bool encodeUtf8(const char* utf8, std::size_t length, std::string& out) const;

 private:
  // For each BMP code point: 0 when it has no byte, else 0x100 | byte.
  std::vector<std::uint16_t> table_;
  // Whether U+0000..U+007F are the bytes 00..7F.
  bool asciiSame_ = false;
};

}  // namespace tools
