// The charset helpers on the charset library.
#include "app/utl/charset_helpers.h"

#include <gtest/gtest.h>

#include "charset/unicode_library.h"

namespace {

// Checks decoding, encoding and charset detection against literal bytes. Tables of cases drive the
// text helpers; the page helpers get whole HTML pages, and their results are also compared with
// one another, so detection and decoding have to agree on a page's charset. The fixture
// initializes the charset library once, before the first test of the suite, and holds no state for
// the tests to share.
class CharsetHelpersTest : public ::testing::Test {
 protected:
  // The library starts as the engine start starts it.
  static void SetUpTestSuite() { tools::unicodeLibInitialize(); }
};

TEST_F(CharsetHelpersTest, DecodeText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string charset;
    const wchar_t* text;
  };
  // Bytes with a zero among them need the explicit length: a bare literal would end at the first
  // zero, leaving one byte of the UTF-16LE pair E9 00. An unknown charset gives the same empty
  // text as empty input.
  const Case cases[] = {
      {"utf-8", "\xc3\xa9", u"UTF-8", L"\u00e9"},
      {"windows-1252", "\xe9", u"windows-1252", L"\u00e9"},
      {"utf-16le", std::string("\xe9\x00", 2), u"UTF-16LE", L"\u00e9"},
      {"unknown name", "abc", u"no-such-charset", L""},
      {"empty", "", u"UTF-8", L""},
      {"ends at U+0000", std::string("ab\0cd", 5), u"UTF-8", L"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utl::DecodeText(c.bytes, c.charset), wxString(c.text));
  }
}

TEST_F(CharsetHelpersTest, EncodeText) {
  struct Case {
    const char* name;
    const wchar_t* text;
    std::u16string charset;
    std::string bytes;
  };
  // Encoding to UTF-16LE puts the byte-order mark FF FE first, so one letter becomes four bytes,
  // while UTF-8 output gets no mark.
  const Case cases[] = {
      {"windows-1252", L"\u00e9", u"windows-1252", "\xe9"},
      {"utf-16le keeps zero bytes", L"\u00e9", u"UTF-16LE", std::string("\xff\xfe\xe9\x00", 4)},
      {"utf-8", L"\u00e9\U0001F600", u"UTF-8", "\xc3\xa9\xf0\x9f\x98\x80"},
      {"unknown name", L"abc", u"no-such-charset", ""},
      {"empty", L"", u"UTF-8", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utl::EncodeText(c.text, c.charset), c.bytes);
  }
}

// The editor's save: bytes only for a text the charset holds whole, through
// the single-byte table or through the converters and their read-back.
TEST_F(CharsetHelpersTest, EncodeWholeTextExactly) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string charset;
    bool ok;
    std::string bytes;
  };
  const std::string czech = "P\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd";
  // The same words as above with one byte per letter: C5 99 in UTF-8 is F8 here.
  const std::string czech1250 = "P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd";
  const Case cases[] = {
      {"windows-1250 holds Czech", czech, u"windows-1250", true, czech1250},
      {"zero bytes kept", std::string("a\0b", 3), u"windows-1250", true, std::string("a\0b", 3)},
      {"empty text", "", u"windows-1250", true, ""},
      {"windows-1250 lacks U+4E00", czech + "\xe4\xb8\x80", u"windows-1250", false, ""},
      {"windows-1252 lacks r with caron", czech, u"windows-1252", false, ""},
      {"invalid UTF-8 would be U+FFFD", "ab\xff", u"windows-1250", false, ""},
      {"multi-byte charset holds it", "\xe6\x97\xa5\xe6\x9c\xac", u"Shift_JIS", true, "\x93\xfa\x96\x7b"},
      {"multi-byte charset lacks it", "\xc5\x99", u"Shift_JIS", false, ""},
      {"UTF-8 holds everything", "\xf0\x9f\x98\x80", u"UTF-8", true, "\xf0\x9f\x98\x80"},
      {"unknown charset", "abc", u"no-such-charset", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts non-empty to tell two results apart: a refused text must leave it alone, while the
    // empty text succeeds and must clear it.
    std::string bytes = "untouched";
    EXPECT_EQ(utl::EncodeWholeTextExactly(c.utf8, c.charset, bytes), c.ok);
    EXPECT_EQ(bytes, c.ok ? c.bytes : "untouched");
  }
}

TEST_F(CharsetHelpersTest, Utf8PagesStayByteForByte) {
  // The literal is split after \x9f because the e that follows is a hex digit and would be read as
  // part of the escape.
  const std::string page =
      "\xef\xbb\xbf<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>"
      "<body>Gr\xc3\xbc\xc3\x9f"
      "e, caf\xc3\xa9, \xc5\xbe\xc3\xa1\xc4\x8f\xc3\xa9</body></html>";
  EXPECT_EQ(utl::DetectPageCharset(page), u"UTF-8");
  // Equality covers the three bytes EF BB BF at the front too: the conversion keeps the mark that
  // decoding drops.
  EXPECT_EQ(utl::ConvertPageToUtf8(page), page);
  const wxString text = utl::DecodePageText(page);
  EXPECT_TRUE(text.StartsWith("<html>"));  // the byte-order mark is no character
  EXPECT_NE(text.Find(L"caf\u00e9"), wxNOT_FOUND);
}

TEST_F(CharsetHelpersTest, DeclaredWindows1250PageBecomesUtf8) {
  std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=windows-1250\"></head><body>";
  for (int i = 0; i < 20; ++i) {
    // Split before b and d for the same reason: both are hex digits and would lengthen the escape.
    page +=
        "P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2 \xfap\xecl \xef\xe1"
        "belsk\xe9 \xf3"
        "dy. ";
  }
  page += "</body></html>";
  const std::u16string charset = utl::DetectPageCharset(page);
  EXPECT_EQ(charset, u"windows-1250");
  const std::string utf8 = utl::ConvertPageToUtf8(page);
  EXPECT_NE(utf8.find("P\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd"),
            std::string::npos);
  // Decoding by detection must match decoding with the charset named outright.
  EXPECT_EQ(utl::DecodePageText(page), utl::DecodeText(page, u"windows-1250"));
}

TEST_F(CharsetHelpersTest, ListHoldsOnlyTheLastDetection) {
  // Leftover names show whether the call replaces the list or appends to it.
  std::vector<std::u16string> names = {u"left over", u"from before"};
  utl::ListDetectedCharsets("<html><body>plain ascii text, nothing more</body></html>", names);
  // Without this an empty list would pass the loop below unchecked.
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) {
    EXPECT_NE(name, u"left over");
    EXPECT_NE(name, u"from before");
  }
  std::vector<std::u16string> again = names;
  utl::ListDetectedCharsets("", again);
  EXPECT_TRUE(again.empty());
}

// For a short text the detector may offer only the UTF-16 forms; bytes
// without a byte-order mark or a zero byte are never read as those.
TEST_F(CharsetHelpersTest, ShortPagesAreNotTakenForUtf16UnlessTheyCanBe) {
  const std::string latin = "<html><head><meta charset=\"windows-1252\"></head><body>caf\xE9</body></html>";
  const std::u16string charset = utl::DetectPageCharset(latin);
  // Comparing the first six characters covers both byte orders, UTF-16LE and UTF-16BE.
  EXPECT_NE(charset.compare(0, 6, u"UTF-16"), 0) << std::string(charset.begin(), charset.end());
  std::string wide = "\xFF\xFE";
  // A zero after each byte makes it a little-endian UTF-16 unit, E9 becoming E9 00, behind the
  // mark FF FE.
  for (char c : std::string("<p>caf\xE9</p>")) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  EXPECT_EQ(utl::DetectPageCharset(wide).compare(0, 6, u"UTF-16"), 0);
}

TEST_F(CharsetHelpersTest, EmptyPage) {
  EXPECT_TRUE(utl::DecodePageText("").empty());
  EXPECT_TRUE(utl::ConvertPageToUtf8("").empty());
  // Even with no bytes to judge by, detection still names a charset.
  EXPECT_FALSE(utl::DetectPageCharset("").empty());
}

}  // namespace
