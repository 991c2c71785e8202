// The text rules of the browser size inputs, without a display.

#include <gtest/gtest.h>

#include "app/shell/browser_size_text.h"

namespace {

TEST(BrowserSizeTextTest, DigitsAreKeptAndTheNumberIsClampedToItsRange) {
  const struct {
    const char* text;
    int maximum;
    int value;
    bool clamped;
  } cases[] = {
      {"3000", 4000, 3000, false},
      {"5000", 4000, 4000, true},
      {"4000", 4000, 4000, false},
      {"4001", 4000, 4000, true},
      {"12ab3", 4000, 123, false},
      {"1 024 px", 8000, 1024, false},
      {"", 4000, 0, false},
      {"px", 8000, 0, false},
      // A sign before the digits is a number below the range, not the
      // digits alone.
      {"-300", 4000, 0, true},
      {"-5", 4000, 0, true},
      {" - 5 px", 8000, 0, true},
      {"-99999999999999999999", 4000, 0, true},
      {"-0", 4000, 0, false},
      {"-", 4000, 0, false},
      {"5-3", 4000, 53, false},
      {"0000000000000000000000042", 4000, 42, false},
      // Far past any integer type: clamped, never wrapped to a small or
      // negative value.
      {"99999999999999999999", 4000, 4000, true},
      {"18446744073709551617", 8000, 8000, true},
      {"9223372036854775808", 8000, 8000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const BrowserSizeValue size = ParseBrowserSize(c.text, c.maximum);
    EXPECT_EQ(size.value, c.value);
    EXPECT_EQ(size.clamped, c.clamped);
  }
}

TEST(BrowserSizeTextTest, APresetSplitsAtItsFirstXWithBothPartsTrimmed) {
  const struct {
    const char* text;
    const char* width;
    const char* height;
  } cases[] = {
      {"1920 x 1200", "1920", "1200"}, {"800x600", "800", "600"}, {"  1024  x  768 ", "1024", "768"},
      {"1 x 2 x 3", "1", "2 x 3"},     {"1600", "", "1600"},      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const BrowserSizePreset preset = SplitBrowserSizePreset(c.text);
    EXPECT_EQ(preset.width, c.width);
    EXPECT_EQ(preset.height, c.height);
  }
}

}  // namespace
