/*
 * Converts bytes to UTF-16 text and back by two routes. Charsets handled by ICU go through a fixed
 * stack buffer in a loop, and the UTF-8 form only strips a mark before joining that loop. The
 * UTF-16 forms never call ICU: they size the output once and swap or keep byte pairs according to
 * order_. In both routes a negative len means the input ends at its first zero unit.
 */
#include "charset/byte_converters.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "charset/icu_calls.h"

namespace tools {

namespace {

constexpr int kChunk = 1024;

std::runtime_error conversionError(const char* text, UErrorCode status) {
  return std::runtime_error(text + std::to_string(static_cast<int>(status)));
}

}  // namespace

void ByteConverterNarrow::toUnicode(module_u16string& out, const char* data, int len) const {
  if (len < 0) len = static_cast<int>(std::strlen(data));
  const char* source = data;
  const char* const sourceEnd = data + len;
  const auto convert = detail::icuCalls().toUnicode;
  UChar buffer[kChunk];
  // ICU advances source and target itself, so each pass resumes where the last one stopped: 3000
  // ASCII bytes leave in passes of 1024, 1024 and 952 units. The status starts fresh each time
  // because ICU does nothing when handed a failed one.
  for (;;) {
    UChar* target = buffer;
    UErrorCode status = U_ZERO_ERROR;
    convert(converter_.get(), &target, buffer + kChunk, &source, sourceEnd, nullptr, true, &status);
    out.append(buffer, static_cast<std::size_t>(target - buffer));
    // A full buffer also counts as a failure to U_FAILURE, so it must be tested first.
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(status)) throw conversionError("chyba pri prevodu dat na UNICODE, error code = ", status);
    if (source >= sourceEnd) return;
  }
}

void ByteConverterNarrow::fromUnicode(module_std_string& out, const char16_t* text, int len) const {
  if (len < 0) len = static_cast<int>(std::char_traits<char16_t>::length(text));
  const UChar* source = text;
  const UChar* const sourceEnd = text + len;
  const auto convert = detail::icuCalls().fromUnicode;
  char buffer[kChunk];
  for (;;) {
    char* target = buffer;
    UErrorCode status = U_ZERO_ERROR;
    convert(converter_.get(), &target, buffer + kChunk, &source, sourceEnd, nullptr, true, &status);
    out.append(buffer, static_cast<std::size_t>(target - buffer));
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(status)) throw conversionError("chyba pri prevodu dat z UNICODE, error code = ", status);
    if (source >= sourceEnd) return;
  }
}

void ByteConverterUTF8::toUnicode(module_u16string& out, const char* data, int len) const {
  if (len < 0) len = static_cast<int>(std::strlen(data));
  // Needs the real length, so a negative len is resolved above. EF BB BF 41 goes on as one byte,
  // 41.
  if (len > 2 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
    data += 3;
    len -= 3;
  }
  ByteConverterNarrow::toUnicode(out, data, len);
}

void ByteConverterUTF16Family::toUnicode(module_u16string& out, const char* data, int len) const {
  if (data == nullptr || len == 0) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  std::size_t n = 0;
  // Only an aligned pair of zero bytes ends the text, since one zero byte is half of many ordinary
  // units.
  if (len < 0) {
    while (bytes[n] != 0 || bytes[n + 1] != 0) n += 2;
  } else {
    n = static_cast<std::size_t>(len);
  }

  // Without a mark, FromMark reads big-endian. A mark is dropped for every order, but changes the
  // order only for FromMark.
  bool bigEndian = order_ != Order::Little;
  bool mark = false;
  if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    mark = true;
    if (order_ == Order::FromMark) bigEndian = true;
  } else if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    mark = true;
    if (order_ == Order::FromMark) bigEndian = false;
  }
  if (mark) {
    bytes += 2;
    n -= 2;
  }

  // An odd last byte is ignored: 5 bytes give 2 units.
  const std::size_t units = n / 2;
  out.resize(units);
  char16_t* target = &out[0];
  if (bigEndian) {
    for (std::size_t i = 0; i < units; ++i)
      target[i] = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  } else {
    for (std::size_t i = 0; i < units; ++i)
      target[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
}

void ByteConverterUTF16Family::fromUnicode(module_std_string& out, const char16_t* text, int len) const {
  if (text == nullptr || len == 0) return;
  if (len < 0) len = static_cast<int>(std::char_traits<char16_t>::length(text));
  // FromMark writes little-endian; the mark written first tells a reader so.
  const bool bigEndian = order_ == Order::Big;
  const std::size_t start = out.size();
  // Appends after what out holds: "A" in Little order adds FF FE 41 00.
  out.resize(start + 2 + 2 * static_cast<std::size_t>(len));
  char* target = &out[start];
  *target++ = bigEndian ? '\xFE' : '\xFF';
  *target++ = bigEndian ? '\xFF' : '\xFE';
  for (int i = 0; i < len; ++i) {
    const unsigned unit = text[i];
    *target++ = static_cast<char>(bigEndian ? unit >> 8 : unit & 0xFF);
    *target++ = static_cast<char>(bigEndian ? unit & 0xFF : unit >> 8);
  }
}

}  // namespace tools
