/*
 * Checks a table-driven encoder from UTF-8 to single-byte charsets against the general ICU-based
 * converter. The tests cover which charsets get a table, agreement with the converter on every BMP
 * character except surrogates, refusal of text the table cannot take, and some literal
 * conversions. Encoding is all or nothing: success appends the bytes to the output, and failure
 * returns false with the output as it was. Availability has to be checked before encoding, because
 * multi-byte charsets open without error but have no table.
 */
#include "charset/single_byte_encoder.h"

#include <string>

#include <gtest/gtest.h>

#include "charset/unicode_converter.h"

namespace {

using tools::SingleByteEncoder;
using tools::UnicodeConverter;

// Widens byte by byte, which suits the ASCII charset names used here.
tools::module_u16string name(const char* text) {
  const std::string narrow = text;
  return tools::module_u16string(narrow.begin(), narrow.end());
}

// Builds the input by hand so that it does not depend on the code under test. For U+0161, 0x161 >>
// 6 is 5, giving 0xC5, and the low six bits 0x21 give 0xA1. It does no checking, so the caller
// must leave out surrogates.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

TEST(SingleByteEncoderTest, OnlyCharsetsOfOneBytePerCharacterHaveATable) {
  const std::pair<const char*, bool> cases[] = {
      {"windows-1250", true}, {"ISO-8859-2", true}, {"ISO-8859-1", true},   {"KOI8-R", true},
      {"US-ASCII", true},     {"IBM037", true},     {"UTF-8", false},       {"utf-8", false},
      {"UTF-16LE", false},    {"Shift_JIS", false}, {"ISO-2022-JP", false}, {"GB18030", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(SingleByteEncoder(name(c.first)).available(), c.second);
  }
  // An unknown name throws, unlike a known multi-byte charset, which only reports that no table is
  // available.
  EXPECT_THROW(SingleByteEncoder(name("no-such-charset")), tools::BadCharset);
}

// Every BMP character, alone and all together: the table writes what the
// converters write, and takes exactly the characters the converters read
// back as themselves.
TEST(SingleByteEncoderTest, AgreesWithTheConvertersOnEveryCharacter) {
  for (const char* charset : {"windows-1250", "windows-1252", "ISO-8859-2", "KOI8-R", "IBM866", "IBM037",
                              "macintosh", "US-ASCII", "windows-874"}) {
    SCOPED_TRACE(charset);
    const SingleByteEncoder encoder(name(charset));
    ASSERT_TRUE(encoder.available());
    const UnicodeConverter converter(charset);
    std::string allText, allBytes;
    int taken = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
      // Surrogates are no characters on their own and have no valid UTF-8 form.
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      std::string text;
      appendUtf8(text, c);
      std::string bytes;
      const bool ok = encoder.encodeUtf8(text.data(), text.size(), bytes);

      const char16_t unit = static_cast<char16_t>(c);
      tools::module_std_string encoded;
      converter.fromUnicode(encoded, &unit, 1);
      tools::module_u16string back;
      converter.toUnicode(back, encoded.data(), static_cast<int>(encoded.size()));
      // Shows whether the charset really has the character. A missing one is encoded as a
      // substitute that reads back differently: in windows-1252, U+4E2D becomes 0x1A, which reads
      // as U+001A.
      const bool readsBack = back.size() == 1 && back[0] == unit;
      // Fatal, so that a broken table stops at its first character instead of reporting tens of
      // thousands of mismatches.
      ASSERT_EQ(ok, readsBack) << "U+" << std::hex << static_cast<unsigned>(c);
      if (!ok) continue;
      ASSERT_EQ(bytes, std::string(encoded.begin(), encoded.end()))
          << "U+" << std::hex << static_cast<unsigned>(c);
      allText += text;
      allBytes += bytes;
      ++taken;
    }
    // US-ASCII, the smallest charset of the list, has 128 characters, so a lower number means the
    // comparison skipped too much.
    EXPECT_GE(taken, 128);
    // The characters are encoded again as one long text, which reaches steps that work on more
    // than one character at a time; the prefix shows that output is appended.
    std::string whole = "kept";
    ASSERT_TRUE(encoder.encodeUtf8(allText.data(), allText.size(), whole));
    EXPECT_EQ(whole, "kept" + allBytes);
  }
}

TEST(SingleByteEncoderTest, TextsTheTableCannotTakeLeaveTheOutputAlone) {
  const SingleByteEncoder encoder(name("windows-1250"));
  // These 15 good bytes come before most of the faults, so the encoder meets the fault after it
  // could already have produced output.
  const std::string ascii = "<p class=\"row\">";  // longer than one word of ASCII
  const std::pair<const char*, std::string> cases[] = {
      {"character the charset lacks", ascii + "\xe4\xb8\x80"},
      {"character beyond the BMP", ascii + "\xf0\x9f\x98\x80"},
      {"lone continuation byte", ascii + "\x80"},
      {"sequence cut at the end", ascii + "\xc5"},
      {"three-byte sequence cut at the end", ascii + "\xe2\x82"},
      {"overlong form", ascii + "\xc0\xaf"},
      {"overlong three-byte form", "\xe0\x80\xaf"},
      {"encoded surrogate", "\xed\xa0\x80"},
      {"bad continuation", "\xc5\x41"},
      {"byte never in UTF-8", "a\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    std::string out = "kept";
    EXPECT_FALSE(encoder.encodeUtf8(c.second.data(), c.second.size(), out));
    // The bytes encoded before the fault must not show up in the output.
    EXPECT_EQ(out, "kept");
  }
}

TEST(SingleByteEncoderTest, EncodesAndAppends) {
  // Both texts are strings with a size, so one row can hold a zero byte: its six input bytes give
  // four, as the three bytes of the euro sign become 0x80.
  const struct {
    const char* charset;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"windows-1250", "P\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88",
       "P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2"},
      {"windows-1250", std::string("a\0b\xe2\x82\xac", 6), std::string("a\0b\x80", 4)},
      {"IBM037", "AB12ab", "\xc1\xc2\xf1\xf2\x81\x82"},  // no ASCII bytes at all
      {"KOI8-R", "\xd0\x9f\xd1\x80\xd0\xb8", "\xf0\xd2\xc9"},
      {"windows-1250", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset + (" " + c.text));
    std::string out = "<";
    ASSERT_TRUE(SingleByteEncoder(name(c.charset)).encodeUtf8(c.text.data(), c.text.size(), out));
    EXPECT_EQ(out, "<" + c.bytes);
  }
}

}  // namespace
