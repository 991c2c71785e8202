// EllipsizeMiddle: the middle of a long caption gives way to "...".

#include "app/workspaces/ellipsize_middle.h"

#include <gtest/gtest.h>

namespace {

// By the expected values each side keeps max / 2 - 2 characters: 50 gives 23, while 30 and 31 both
// give 13 because the halving drops the remainder. At 3 that count falls below zero, so the dots
// stand alone.
TEST(EllipsizeMiddleTest, KeepsTheStartAndTheEndOfALongText) {
  wxString sixty;
  // The letters repeat every 26 characters, so the two ends differ: the first 23 start at 'a', the
  // last 23 at index 37, an 'l'. Swapped or shifted ends would fail.
  for (int i = 0; i < 60; ++i) sixty += wxUniChar('a' + i % 26);
  struct ellipsize_case {
    const char* name;
    wxString text;
    int max;
    wxString expected;
  };
  const ellipsize_case cases[] = {
      {"60 with 50", sixty, 50, sixty.Left(23) + "..." + sixty.Right(23)},
      {"60 with 30", sixty, 30, sixty.Left(13) + "..." + sixty.Right(13)},
      {"60 with 31 (odd: rounded down)", sixty, 31, sixty.Left(13) + "..." + sixty.Right(13)},
      {"exactly the maximum", sixty.Left(50), 50, sixty.Left(50)},
      {"one more than the maximum", sixty.Left(51), 50, sixty.Left(23) + "..." + sixty.Mid(28, 23)},
      {"short", "short", 50, "short"},
      {"empty", "", 0, ""},
      {"a maximum too small to keep anything", "abcdef", 3, "..."},
      {"a negative maximum", "abc", -1, "..."},
      {"characters beyond ASCII count once", wxString::FromUTF8("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"),
       5, wxString::FromUTF8("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9")},
  };
  for (const ellipsize_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EllipsizeMiddle(c.text, c.max), c.expected);
  }
  // 23 + 3 + 23 is 49, so an even maximum is undershot by one.
  EXPECT_EQ(EllipsizeMiddle(sixty, 50).length(), 49u);
}

}  // namespace
