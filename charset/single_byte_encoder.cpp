#include "charset/single_byte_encoder.h"

#include <cstring>
#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/uset.h>

#include "charset/unicode_converter.h"

namespace tools {

namespace {

struct SetCloser {
  void operator()(USet* set) const { uset_close(set); }
};

bool isOneBytePerCharacter(const UConverter* converter) {
  const UConverterType type = ucnv_getType(converter);
  if (type != UCNV_SBCS && type != UCNV_LATIN_1 && type != UCNV_US_ASCII) return false;
  return ucnv_getMinCharSize(converter) == 1 && ucnv_getMaxCharSize(converter) == 1;
}

}  // namespace

SingleByteEncoder::SingleByteEncoder(const module_u16string& charset) {
  if (getCharsetType(charset) != EncodingType::Other) return;
  ConverterBase converter;
  converter.init(charset.c_str());
  UConverter* const cnv = converter.get();
  if (!isOneBytePerCharacter(cnv)) return;

  UErrorCode status = U_ZERO_ERROR;
  // Missing characters and bytes stop a conversion instead of becoming a
  // substitute, so they never enter the table.
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return;
  const std::unique_ptr<USet, SetCloser> roundTrip(uset_openEmpty());
  ucnv_getUnicodeSet(cnv, roundTrip.get(), UCNV_ROUNDTRIP_SET, &status);
  if (U_FAILURE(status)) return;
  // Strings in the set are sequences of characters mapped as one: a
  // character by character table would not write what the converter writes.
  if (uset_getItemCount(roundTrip.get()) != uset_getRangeCount(roundTrip.get())) return;

  const auto decodeOne = [cnv](char byte, UChar& unit) {
    UErrorCode error = U_ZERO_ERROR;
    UChar units[4];
    const int32_t n = ucnv_toUChars(cnv, units, 4, &byte, 1, &error);
    if (U_FAILURE(error) || n != 1) return false;
    unit = units[0];
    return true;
  };
  std::vector<std::uint16_t> table(0x10000, 0);
  for (int value = 0; value < 256; ++value) {
    UChar unit = 0;
    if (!decodeOne(static_cast<char>(value), unit)) continue;
    if (U16_IS_SURROGATE(unit) || !uset_contains(roundTrip.get(), unit)) continue;
    UErrorCode error = U_ZERO_ERROR;
    char bytes[4];
    const int32_t n = ucnv_fromUChars(cnv, bytes, 4, &unit, 1, &error);
    if (U_FAILURE(error) || n != 1) continue;
    UChar back = 0;
    if (!decodeOne(bytes[0], back) || back != unit) continue;
    table[unit] = static_cast<std::uint16_t>(0x100 | static_cast<unsigned char>(bytes[0]));
  }
  asciiSame_ = true;
  for (unsigned c = 0; c < 0x80 && asciiSame_; ++c) asciiSame_ = table[c] == (0x100 | c);
  table_.swap(table);
}

bool SingleByteEncoder::encodeUtf8(const char* utf8, std::size_t length, std::string& out) const {
  if (table_.empty()) return false;
  const std::size_t start = out.size();
  // Every character takes at least one byte of UTF-8 and exactly one here.
  out.resize(start + length);
  char* target = &out[start];
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  const std::uint16_t* const table = table_.data();
  std::size_t i = 0;
  while (i < length) {
    if (asciiSame_) {
      // Runs of ASCII are copied as they are, eight bytes at a time.
      while (i + 8 <= length) {
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        if (word & 0x8080808080808080ull) break;
        std::memcpy(target, s + i, 8);
        target += 8;
        i += 8;
      }
      if (i == length) break;
    }
    const unsigned b = s[i];
    unsigned c = 0;
    if (b < 0x80) {
      c = b;
      i += 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      if (i + 1 >= length) break;
      const unsigned t = s[i + 1];
      if ((t & 0xC0) != 0x80) break;
      c = ((b & 0x1F) << 6) | (t & 0x3F);
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      if (i + 2 >= length) break;
      const unsigned t1 = s[i + 1], t2 = s[i + 2];
      const unsigned lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
      if (t1 < lo || t1 > hi || (t2 & 0xC0) != 0x80) break;
      c = ((b & 0x0F) << 12) | ((t1 & 0x3F) << 6) | (t2 & 0x3F);
      i += 3;
    } else {
      // Invalid bytes, and characters beyond the BMP, which no table byte
      // stands for.
      break;
    }
    const std::uint16_t entry = table[c];
    if (entry == 0) {
      i = length + 1;
      break;
    }
    *target++ = static_cast<char>(entry & 0xFF);
  }
  if (i != length) {
    out.resize(start);
    return false;
  }
  out.resize(static_cast<std::size_t>(target - out.data()));
  return true;
}

}  // namespace tools
