// Conversions between wxString and UTF-16 / UTF-8 texts.
#include "app/utl/module_text.h"

#include <gtest/gtest.h>

namespace {

// The length check counts code points and the other two count UTF-16 units, so the row with a
// surrogate pair tells them apart: "a", the pair and "b" are 3 code points but 4 units.
TEST(ModuleTextTest, RoundTripsThroughUtf16) {
  struct Case {
    const char* name;
    std::u16string units;
    std::size_t code_points;
  };
  // The last row passes its length of 3 explicitly, because a plain literal would end at the zero
  // unit.
  const Case cases[] = {
      {"empty", u"", 0},
      {"ascii", u"index.html", 10},
      {"accents", u"caf\u00e9 Gr\u00fc\u00dfe", 10},
      {"beyond the basic plane", u"a\U0001F600b", 3},
      {"zero unit inside", std::u16string(u"a\0b", 3), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString text = utl::ToWxString(c.units);
    EXPECT_EQ(text.length(), c.code_points);
    EXPECT_EQ(utl::ToUtf16(text), c.units);
    EXPECT_EQ(utl::Utf16Length(text), c.units.size());
  }
}

// 0xD800 is followed by "b" instead of a low half, and 0xDC00 has no high half before it, so both
// become U+FFFD and their neighbours stay.
TEST(ModuleTextTest, LoneSurrogatesBecomeReplacementCharacters) {
  const std::u16string broken{u'a', 0xD800, u'b', 0xDC00};
  EXPECT_EQ(utl::ToWxString(broken), wxString(L"a\uFFFDb\uFFFD"));
}

// Texts longer than a line, with a pair beyond the basic plane split
// nowhere and a lone surrogate at the very end.
TEST(ModuleTextTest, LongTextsConvertWhole) {
  for (const std::size_t length : {255u, 256u, 257u, 4000u}) {
    SCOPED_TRACE(length);
    std::u16string units;
    std::wstring expected;
    // A round adds 3 units, and the 4 in the bound keeps one free for the final surrogate. For
    // 255, 84 rounds give 252, two "y" give 254 and the surrogate makes 255.
    while (units.size() + 4 <= length) {
      units += u"x\U0001F600";
      expected += L"x\U0001F600";
    }
    while (units.size() + 1 < length) {
      units += u'y';
      expected += L'y';
    }
    units += static_cast<char16_t>(0xD83D);
    expected += L'\uFFFD';
    ASSERT_EQ(length, units.size());
    EXPECT_EQ(wxString(expected), utl::ToWxString(units));
  }
}

TEST(ModuleTextTest, Utf8BothWays) {
  const wxString text(L"caf\u00e9 \U0001F600");
  EXPECT_EQ(utl::ToUtf8(text), "caf\xc3\xa9 \xf0\x9f\x98\x80");
  EXPECT_EQ(utl::FromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80"), text);
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(utl::FromUtf8("a\xff"
                          "b"),
            wxString(L"a\uFFFDb"));
}

}  // namespace
