/*
 * Checks conversion between charset bytes and UTF-16 in both directions, along with the ICU handle
 * and the native-encoding helpers beneath it. Two parameterized tables cover decoding and
 * encoding, with byte order marks, zero-terminated input and malformed data. Separate tests cover
 * refused charsets, copying and assignment, input longer than one chunk, and ICU failures injected
 * through a replaceable set of function pointers. The native-encoding tests change an environment
 * variable of the whole process, so their fixture saves it and puts it back.
 */
#include "charset/unicode_converter.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charset/icu_calls.h"
#include "charset/native_encoding.h"

namespace {

using tools::EncodingType;
using tools::UnicodeConverter;

// Copies by length between the two string types, so zero bytes survive.
tools::module_std_string bytes(const std::string& b) {
  return tools::module_std_string(b.begin(), b.end());
}
std::string plain(const tools::module_std_string& b) {
  return std::string(b.begin(), b.end());
}

TEST(CharsetTypeTest, ExactNamesOnly) {
  // The match is exact, with no folding of case and no trimming. This shows in the results:
  // "utf-8" counts as Other, so its converter keeps a byte order mark that "UTF-8" skips.
  const std::pair<const char*, EncodingType::E> cases[] = {
      {"UTF-8", EncodingType::Utf8},         {"UTF-16", EncodingType::Utf16},
      {"UTF-16LE", EncodingType::Utf16Le},   {"UTF-16BE", EncodingType::Utf16Be},
      {"UTF-32", EncodingType::Utf32},       {"UTF-32LE", EncodingType::Utf32Le},
      {"UTF-32BE", EncodingType::Utf32Be},   {"utf-8", EncodingType::Other},
      {"UTF8", EncodingType::Other},         {"UTF-8 ", EncodingType::Other},
      {"windows-1250", EncodingType::Other}, {"", EncodingType::Other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const std::string name = c.first;
    // The narrow and the wide overload have to give the same answer for each name.
    EXPECT_EQ(tools::getCharsetType(tools::module_std_string(name.begin(), name.end())), c.second);
    EXPECT_EQ(tools::getCharsetType(tools::module_u16string(name.begin(), name.end())), c.second);
  }
}

struct DecodeCase {
  const char* name;
  const char* charset;
  // Rows with zero bytes give an explicit size, because a plain literal would end at the first
  // zero.
  std::string input;
  int len;  // -2: the input's size
  // Content of the output before the call, which tells the forms that append from those that
  // replace it.
  std::u16string before;
  std::u16string expected;
};

// Used by the test framework to print a parameter; it has to be in the namespace of the type to be
// found.
std::ostream& operator<<(std::ostream& os, const DecodeCase& c) {
  return os << c.name;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, Decodes) {
  const DecodeCase& c = GetParam();
  UnicodeConverter converter(c.charset);
  tools::module_u16string out(c.before.begin(), c.before.end());
  // The value -2 exists only in these tests and is replaced here by the real size. The converter
  // itself gets -1 for zero-terminated input, or the count as given.
  converter.toUnicode(out, c.input.data(), c.len == -2 ? static_cast<int>(c.input.size()) : c.len);
  EXPECT_EQ(std::u16string(out.begin(), out.end()), c.expected);
}

// U+FEFF in UTF-8. It has to be defined above the table, whose initializers use it, since objects
// in one source file are initialized from top to bottom.
const std::string kBom = "\xEF\xBB\xBF";

// UTF-16 input replaces the output, while the other charsets append to it; a length of 0 leaves it
// alone in both cases. Without a mark, "UTF-16" reads big-endian: the bytes 41 00 42 give U+4100
// and the odd last byte is dropped. The LE and BE names skip either mark but keep their own order,
// so FE FF 41 00 read as LE gives "A". With length -1, UTF-16 ends at a zero unit and not at a
// zero byte. Literals are split where a hex escape would swallow the next letter.
const DecodeCase kDecodeCases[] = {
    {"Utf8SkipsByteOrderMark", "UTF-8", kBom + "A", -2, u"", u"A"},
    {"Utf8OnlyByteOrderMark", "UTF-8", kBom, -2, u"", u""},
    {"LowerCaseUtf8KeepsMark", "utf-8", kBom + "A", -2, u"", u"\uFEFFA"},
    {"Utf8TwoMarkBytesOnly", "UTF-8", "\xEF\xBB", -2, u"", u"\uFFFD"},
    {"Utf8ZeroTerminated", "UTF-8",
     std::string("\xC5\xA1"
                 "a\0b",
                 5),
     -1, u"", u"\u0161a"},
    {"Utf8AppendsToOut", "UTF-8", "\xE4\xB8\xAD", -2, u"x", u"x\u4E2D"},
    {"Utf8MalformedIsSubstituted", "UTF-8",
     "a\xFF"
     "b",
     -2, u"", u"a\uFFFDb"},
    {"Utf8SupplementaryCharacter", "UTF-8", "\xF0\x9F\x98\x80", -2, u"", u"\U0001F600"},
    {"Windows1252", "windows-1252", "\x80\x9A\xE9", -2, u"", u"\u20AC\u0161\u00E9"},
    {"Iso88592", "ISO-8859-2", "\xA9\xB9\xE8", -2, u"", u"\u0160\u0161\u010D"},
    {"ShiftJis", "Shift_JIS", "\x93\xFA\x96\x7B", -2, u"", u"\u65E5\u672C"},
    {"NarrowLengthZero", "windows-1252", "abc", 0, u"keep", u"keep"},
    {"Utf16MarkLittle", "UTF-16",
     std::string("\xFF\xFE"
                 "A\0",
                 4),
     -2, u"", u"A"},
    {"Utf16MarkBig", "UTF-16", std::string("\xFE\xFF\0A", 4), -2, u"", u"A"},
    {"Utf16NoMarkIsBigEndian", "UTF-16", std::string("\0A", 2), -2, u"", u"A"},
    {"Utf16OddLastByteDropped", "UTF-16", std::string("A\0B", 3), -2, u"", u"\u4100"},
    {"Utf16LeDropsBigMarkKeepsOrder", "UTF-16LE",
     std::string("\xFE\xFF"
                 "A\0",
                 4),
     -2, u"", u"A"},
    {"Utf16LeWithoutMark", "UTF-16LE", std::string("A\0\x3D\xD8\x00\xDE", 6), -2, u"", u"A\U0001F600"},
    {"Utf16BeDropsLittleMarkKeepsOrder", "UTF-16BE", std::string("\xFF\xFE\0A", 4), -2, u"", u"A"},
    {"Utf16ReplacesOut", "UTF-16BE", std::string("\0B", 2), -2, u"old", u"B"},
    {"Utf16LengthZeroKeepsOut", "UTF-16", std::string("\0B", 2), 0, u"old", u"old"},
    {"Utf16OneByteIsNothing", "UTF-16", std::string("\xFF", 1), -2, u"old", u""},
    {"Utf16ZeroTerminated", "UTF-16LE", std::string("A\0B\0\0\0C\0", 8), -1, u"", u"AB"},
    {"Utf16ZeroTerminatedEmpty", "UTF-16LE", std::string("\0\0", 2), -1, u"old", u""},
};

// The row name becomes the test name, so it has to be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

struct EncodeCase {
  const char* name;
  const char* charset;
  std::u16string text;
  int len;  // -2: the text's size
  // The bytes that the call itself adds, without the "<" that the test puts in front.
  std::string expected;
};

std::ostream& operator<<(std::ostream& os, const EncodeCase& c) {
  return os << c.name;
}

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, EncodesAndAppends) {
  const EncodeCase& c = GetParam();
  UnicodeConverter converter(c.charset);
  // The output is not empty at the start, so every row also checks that encoding appends. This
  // holds for UTF-16 too, although decoding UTF-16 replaces its output.
  tools::module_std_string out = bytes("<");
  // As in the decoding test, -2 becomes the text's size, and -1 asks the converter to stop at the
  // first zero unit.
  converter.fromUnicode(out, c.text.data(), c.len == -2 ? static_cast<int>(c.text.size()) : c.len);
  EXPECT_EQ(plain(out), "<" + c.expected);
}

// Each UTF-16 form writes a byte order mark before the text, while UTF-8 writes none. Plain
// "UTF-16" comes out little-endian although unmarked input is read as big-endian, so the mark is
// what lets such output be read back correctly. A length of 0 writes nothing, not even the mark.
// Characters that cannot be written are substituted without an error: a lone surrogate becomes
// U+FFFD in UTF-8, and U+4E2D becomes 0x1A in windows-1252.
const EncodeCase kEncodeCases[] = {
    {"Utf8NoByteOrderMark", "UTF-8", u"A\u0161\u4E2D", -2, "A\xC5\xA1\xE4\xB8\xAD"},
    {"Utf8StopsAtZeroUnit", "UTF-8", std::u16string(u"ab\0cd", 5), -1, "ab"},
    {"Utf8LoneSurrogateSubstituted", "UTF-8",
     u"a\xD800"
     "b",
     -2,
     "a\xEF\xBF\xBD"
     "b"},
    {"Windows1250", "windows-1250", u"\u010D\u0161\u017E", -2, "\xE8\x9A\x9E"},
    {"Windows1252Unmappable", "windows-1252", u"\u4E2D", -2, "\x1A"},
    {"Utf16IsLittleEndianWithMark", "UTF-16", u"A", -2,
     std::string("\xFF\xFE"
                 "A\0",
                 4)},
    {"Utf16LeWithMark", "UTF-16LE", u"A\u0161", -2,
     std::string("\xFF\xFE"
                 "A\0\x61\x01",
                 6)},
    {"Utf16BeWithMark", "UTF-16BE", u"A", -2, std::string("\xFE\xFF\0A", 4)},
    {"Utf16LengthZeroWritesNothing", "UTF-16", u"A", 0, ""},
    {"Utf16StopsAtZeroUnit", "UTF-16BE", std::u16string(u"A\0B", 3), -1, std::string("\xFE\xFF\0A", 4)},
};

INSTANTIATE_TEST_SUITE_P(Cases, EncodeTest, ::testing::ValuesIn(kEncodeCases),
                         [](const ::testing::TestParamInfo<EncodeCase>& info) { return info.param.name; });

TEST(UnicodeConverterTest, NullNameIsUtf8AndNullDataDoesNothing) {
  // The casts choose between the narrow and the wide constructor, as a bare nullptr would be
  // ambiguous.
  UnicodeConverter fromNarrow(static_cast<const char*>(nullptr));
  UnicodeConverter fromWide(static_cast<const char16_t*>(nullptr));
  for (const UnicodeConverter* c : {&fromNarrow, &fromWide}) {
    tools::module_u16string out = u"x";
    // The mark at the start of the input is skipped even though the output already holds text.
    c->toUnicode(out, (kBom + "\xC3\xA9").c_str(), -1);
    EXPECT_EQ(out, u"x\u00E9");
    // Null data is ignored even with a positive length, and the output keeps what it had.
    c->toUnicode(out, nullptr, 5);
    EXPECT_EQ(out, u"x\u00E9");
    tools::module_std_string encoded;
    c->fromUnicode(encoded, nullptr, 3);
    EXPECT_TRUE(encoded.empty());
  }
}

TEST(UnicodeConverterTest, RefusedCharsets) {
  // These names are known to the charset lookup yet refused on construction, with an error of a
  // different type from that of an unknown name.
  for (const char* name : {"UTF-32", "UTF-32LE", "UTF-32BE"}) {
    SCOPED_TRACE(name);
    try {
      UnicodeConverter converter(name);
      FAIL() << "no exception";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "UTF-32 not implemented");
    }
  }
  try {
    UnicodeConverter converter("no-such-charset");
    FAIL() << "no exception";
  } catch (const tools::BadCharset& e) {
    EXPECT_STREQ(e.what(), "Invalid charset: no-such-charset");
  }
  try {
    // The wide constructor has to report the name just as the narrow one does.
    UnicodeConverter converter(u"x-unknown-16");
    FAIL() << "no exception";
  } catch (const tools::BadCharset& e) {
    EXPECT_STREQ(e.what(), "Invalid charset: x-unknown-16");
  }
}

TEST(UnicodeConverterTest, AssignmentReplacesCharset) {
  UnicodeConverter converter("windows-1250");
  tools::module_u16string out;
  converter.toUnicode(out, "\x9A", 1);
  EXPECT_EQ(out, u"\u0161");
  converter = UnicodeConverter("windows-1252");
  // Cleared before every call because decoding these charsets appends.
  out.clear();
  converter.toUnicode(out, "\x9A", 1);
  EXPECT_EQ(out, u"\u0161");  // windows-1252 0x9A is also U+0161
  converter = UnicodeConverter("ISO-8859-5");
  out.clear();
  converter.toUnicode(out, "\xB0", 1);
  // In windows-1250 and windows-1252 the byte 0xB0 is the degree sign, so this result proves that
  // the new charset is in use.
  EXPECT_EQ(out, u"\u0410");
  const UnicodeConverter& self = converter;
  // Self-assignment must keep the converter usable and not close it before copying.
  converter = self;
  out.clear();
  converter.toUnicode(out, "\xB0", 1);
  EXPECT_EQ(out, u"\u0410");
}

TEST(UnicodeConverterTest, CopiesWorkAfterTheOriginalIsGone) {
  auto* original = new UnicodeConverter("KOI8-R");
  UnicodeConverter copy(*original);
  UnicodeConverter utf16(u"UTF-16BE");
  UnicodeConverter utf16Copy(utf16);
  // The original goes first, so the copy works only if it holds a converter of its own.
  delete original;
  tools::module_u16string out;
  copy.toUnicode(out, "\xE1", 1);
  EXPECT_EQ(out, u"\u0410");
  // The output needs no clearing here, because decoding UTF-16 replaces the letter left by the
  // call before.
  utf16Copy.toUnicode(out, std::string("\0B", 2).data(), 2);
  EXPECT_EQ(out, u"B");
}

TEST(UnicodeConverterTest, EveryCallStandsAlone) {
  // Each call flushes: a sequence split between calls is not joined.
  UnicodeConverter converter("UTF-8");
  tools::module_u16string out;
  // Together the two bytes would be U+00E9. Split over two calls, each is an incomplete or stray
  // byte and yields its own U+FFFD.
  converter.toUnicode(out, "\xC3", 1);
  converter.toUnicode(out, "\xA9", 1);
  EXPECT_EQ(out, u"\uFFFD\uFFFD");
}

TEST(UnicodeConverterTest, LongTextCrossesChunkBoundaries) {
  std::string input;
  std::u16string expected;
  for (int i = 0; i < 5000; ++i) {
    // Each round adds six bytes and three UTF-16 units, 30000 bytes and 15000 units in all. As
    // 1024 is not a multiple of 6, encoding in pieces of 1024 bytes cuts characters in two: the
    // first cut falls after the first byte of U+4E2D.
    input += "\xC5\xA1z\xE4\xB8\xAD";
    expected += u"\u0161z\u4E2D";
  }
  UnicodeConverter converter("UTF-8");
  tools::module_u16string decoded;
  converter.toUnicode(decoded, input.data(), static_cast<int>(input.size()));
  EXPECT_EQ(std::u16string(decoded.begin(), decoded.end()), expected);
  tools::module_std_string encoded;
  converter.fromUnicode(encoded, decoded.data(), static_cast<int>(decoded.size()));
  EXPECT_EQ(plain(encoded), input);
}

// ICU failures are rare; the injected calls below fail after the first
// chunk, so the error texts and the partial output can be checked.
int g_calls = 0;

void failingToUnicode(UConverter* converter, UChar** target, const UChar* targetLimit, const char** source,
                      const char* sourceLimit, int32_t* offsets, UBool flush, UErrorCode* status) {
  // The first call goes through to ICU, so one chunk is really converted; from the second call on
  // only the status is set.
  if (g_calls++ > 0) {
    *status = U_INVALID_CHAR_FOUND;
    return;
  }
  ucnv_toUnicode(converter, target, targetLimit, source, sourceLimit, offsets, flush, status);
}

void failingFromUnicode(UConverter* converter, char** target, const char* targetLimit, const UChar** source,
                        const UChar* sourceLimit, int32_t* offsets, UBool flush, UErrorCode* status) {
  // Mirrors the decoding replacement but sets another status, so the two error texts can be told
  // apart by their number.
  if (g_calls++ > 0) {
    *status = U_ILLEGAL_CHAR_FOUND;
    return;
  }
  ucnv_fromUnicode(converter, target, targetLimit, source, sourceLimit, offsets, flush, status);
}

UConverter* failingClone(const UConverter*, UErrorCode* status) {
  *status = U_MEMORY_ALLOCATION_ERROR;
  // Like ICU, reports failure in both ways, through the status and through a null result.
  return nullptr;
}

TEST(UnicodeConverterTest, IcuConversionFailuresCarryTheStatus) {
  // Only the two conversion functions are replaced; cloning stays the real one.
  const tools::detail::IcuCalls calls{&failingToUnicode, &failingFromUnicode, &ucnv_clone};
  tools::detail::IcuCallsOverride override(calls);
  UnicodeConverter converter("windows-1252");
  // Longer than one chunk, so a second call is needed and the injected error is reached.
  const std::string input(3000, 'a');

  g_calls = 0;
  tools::module_u16string out;
  try {
    converter.toUnicode(out, input.data(), static_cast<int>(input.size()));
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    // The number is the ICU status as an integer: U_INVALID_CHAR_FOUND is 10.
    EXPECT_STREQ(e.what(), "chyba pri prevodu dat na UNICODE, error code = 10");
  }
  // The first chunk of 1024 units stays in the output when the second call fails; nothing is
  // rolled back.
  EXPECT_EQ(out.size(), 1024u);

  g_calls = 0;
  const std::u16string text(3000, u'a');
  tools::module_std_string encoded;
  try {
    converter.fromUnicode(encoded, text.data(), static_cast<int>(text.size()));
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    // U_ILLEGAL_CHAR_FOUND is 12.
    EXPECT_STREQ(e.what(), "chyba pri prevodu dat z UNICODE, error code = 12");
  }
  EXPECT_EQ(encoded.size(), 1024u);
}

TEST(UnicodeConverterTest, CloneFailure) {
  UnicodeConverter converter("windows-1252");
  const tools::detail::IcuCalls calls{&ucnv_toUnicode, &ucnv_fromUnicode, &failingClone};
  tools::detail::IcuCallsOverride override(calls);
  try {
    UnicodeConverter copy(converter);
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "failed to clone ICU converter");
  }
  tools::ConverterBase base;
  base.init("ISO-8859-1");
  tools::ConverterBase target;
  EXPECT_THROW(target = base, std::runtime_error);
  // A failed assignment leaves the target without a converter, not with half a copy.
  EXPECT_FALSE(target.isInit());
  // The UTF-16 forms hold no ICU converter and copy without ICU.
  UnicodeConverter utf16("UTF-16");
  EXPECT_NO_THROW(UnicodeConverter{utf16});
}

TEST(ConverterBaseTest, OpensClonesResetsAndCloses) {
  tools::ConverterBase base;
  EXPECT_FALSE(base.isInit());
  // Resetting an object that holds no converter has to be harmless.
  base.clearState();
  base.init("ISO-8859-2");
  ASSERT_TRUE(base.isInit());
  tools::ConverterBase copy(base);
  ASSERT_TRUE(copy.isInit());
  // Copies hold separate ICU converters, because a converter carries conversion state that must
  // not be shared.
  EXPECT_NE(copy.get(), base.get());
  base.init(u"windows-1251");  // replaces (and closes) the held converter
  EXPECT_TRUE(base.isInit());
  base.clearState();
  base.destroy();
  EXPECT_FALSE(base.isInit());
  EXPECT_THROW(base.init("bogus-name"), tools::BadCharset);
  // A failed init leaves the object empty, so callers can rely on isInit() after catching the
  // exception.
  EXPECT_FALSE(base.isInit());
  tools::ConverterBase empty;
  copy = empty;
  // Assigning an empty object closes the converter that the target held.
  EXPECT_FALSE(copy.isInit());
}

// The native encoding follows the user's locale as the environment names it.
class NativeEncodingTest : public ::testing::Test {
 protected:
  // The value is copied because a later setenv may invalidate the pointer from getenv. A flag
  // tells an unset variable from one set to an empty string.
  void SetUp() override {
    const char* saved = std::getenv("LC_ALL");
    hadValue_ = saved != nullptr;
    if (hadValue_) saved_ = saved;
  }
  // Removes the variable again if it was not set before, so later tests see the environment they
  // started with.
  void TearDown() override {
    if (hadValue_) {
      ::setenv("LC_ALL", saved_.c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }
  bool hadValue_ = false;
  std::string saved_;
};

TEST_F(NativeEncodingTest, DefaultCharsetFollowsTheLocale) {
  ::setenv("LC_ALL", "C.UTF-8", 1);
  // The variable is changed three times within one test, so the charset has to be worked out at
  // each call and not remembered from the first.
  EXPECT_EQ(tools::detail::get_default_charset(), u"UTF-8");
  ::setenv("LC_ALL", "C", 1);
  // The name that the C library gives to the codeset of the plain C locale, which is ASCII.
  EXPECT_EQ(tools::detail::get_default_charset(), u"ANSI_X3.4-1968");
  ::setenv("LC_ALL", "xx_NOWHERE.BOGUS", 1);
  // A locale the system does not know falls back to lower-case "utf-8", which the charset lookup
  // does not class as UTF-8.
  EXPECT_EQ(tools::detail::get_default_charset(), u"utf-8");
}

TEST_F(NativeEncodingTest, ConversionsUseTheLocaleCodeset) {
  ::setenv("LC_ALL", "C.UTF-8", 1);
  // The conversion goes by size and does not stop at the zero byte: four bytes become three units.
  EXPECT_EQ(tools::detail::convert_from_native_encoding(bytes(std::string("\xC4\x8D\0x", 4))),
            tools::module_u16string(u"\u010D\0x", 3));
  EXPECT_EQ(plain(tools::detail::convert_to_native_encoding(u"\u010D")), "\xC4\x8D");
  // The message text is built in the native encoding, so the same name gives different bytes under
  // the C locale below.
  EXPECT_STREQ(tools::BadCharset(u"\u010Dx").what(), "Invalid charset: \xC4\x8Dx");
  ::setenv("LC_ALL", "C", 1);
  // A character that the codeset lacks becomes a question mark, so the conversion does not fail.
  EXPECT_EQ(plain(tools::detail::convert_to_native_encoding(u"a\u010D")), "a?");
  EXPECT_STREQ(tools::BadCharset(u"\u010Dx").what(), "Invalid charset: ?x");
  EXPECT_TRUE(tools::detail::convert_from_native_encoding(tools::module_std_string()).empty());
  EXPECT_TRUE(tools::detail::convert_to_native_encoding(tools::module_u16string()).empty());
}

}  // namespace
