// The Computed tab's column widths and row tips, without a window.

#include "app/webtools/computed_columns.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ComputedColumnsTest, TheNameColumnFitsTheLongestNameUntilTheUserDragsAColumn) {
  struct Case {
    const char* name;
    int longestName;
    std::vector<std::pair<int, int>> dragged;  // (column, width) in order
    int client;
    int nameWidth, valueWidth;
  };
  const int m = ComputedColumns::kMargin;
  const std::vector<Case> cases = {
      {"wide: the value column takes the rest", 130, {}, 500, 130 + m, 500 - 130 - m},
      {"narrow: the names still whole, the values at their least",
       130,
       {},
       160,
       130 + m,
       ComputedColumns::kMinValue},
      {"no names yet", 0, {}, 300, m, 300 - m},
      {"the name column dragged narrower", 130, {{0, 60}}, 500, 60, 440},
      {"the name column dragged, then the value column", 130, {{0, 90}, {1, 700}}, 500, 90, 700},
      {"the value column dragged alone", 130, {{1, 50}}, 500, 130 + m, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComputedColumns columns;
    columns.SetLongestName(c.longestName);
    for (const auto& [column, width] : c.dragged) columns.UserSized(column, width);
    EXPECT_EQ(columns.Widths(c.client), std::make_pair(c.nameWidth, c.valueWidth));
    // A new fill with longer names keeps what the user chose.
    if (!c.dragged.empty() && c.dragged.front().first == 0) {
      columns.SetLongestName(c.longestName * 2);
      EXPECT_EQ(columns.Widths(c.client).first, c.nameWidth);
    }
  }
}

TEST(ComputedColumnsTest, ARowsTipIsItsWholeNameAndValue) {
  EXPECT_EQ(ComputedColumns::RowToolTip("animation-direction", "alternate-reverse", false),
            "animation-direction: alternate-reverse");
  EXPECT_EQ(ComputedColumns::RowToolTip("Text", "", true), "Text");
}

}  // namespace
