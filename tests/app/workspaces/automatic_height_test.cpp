// What a browser view does with its engine's height when its client area
// changes height under the workspace's automatic height, without a window.
#include "app/workspaces/automatic_height.h"

#include <gtest/gtest.h>

namespace {

TEST(AutomaticHeightTest, TheEngineFillsItsViewAndIsMeasuredAgainWhenAStretchedPageShrinks) {
  struct Case {
    const char* name;
    int browser, before, now;
    // What follows: the engine's height, and whether the pages are
    // measured again.
    int height;
    bool measure;
  };
  const Case cases[] = {
      // A short page stretched to its view (282), the web tool pane folded
      // or closed: the view grows to 597.
      {"a stretched page, the view grows", 282, 282, 597, 597, false},
      {"an engine short of its view already, the view grows", 200, 282, 597, 597, false},
      {"an engine short of its view, the view shrinks still below it", 200, 597, 400, 400, false},
      {"a tall page, the view grows below it", 3000, 282, 597, 3000, false},
      {"a tall page, the view grows past it", 500, 282, 597, 597, false},
      // The pane shown again, or its divider dragged up: the view shrinks.
      {"a stretched page, the view shrinks", 597, 597, 282, 282, true},
      {"a page no taller than the view, the view shrinks", 500, 597, 282, 282, true},
      {"a page as tall as the view it shrinks to", 282, 597, 282, 282, true},
      {"a tall page, the view shrinks", 3000, 597, 282, 3000, false},
      {"a page taller than the view by a pixel, the view shrinks", 598, 597, 282, 598, false},
      {"the same height", 597, 597, 597, 597, false},
      {"the view's first size", 1024, 0, 410, 1024, false},
      {"the view's first size, taller than the engine", 100, 0, 410, 410, false},
      {"a view left with no height", 597, 597, 0, 597, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AutomaticHeight::Follow follow = AutomaticHeight::OnClientHeight(c.browser, c.before, c.now);
    EXPECT_EQ(follow.height, c.height);
    EXPECT_EQ(follow.measure, c.measure);
  }
}

// A divider dragged up in steps over a stretched page: the engine follows
// the view down at every step, so that the measure the last step asks for
// is taken at the view's last height.
TEST(AutomaticHeightTest, ADividerDraggedOverAStretchedPageTakesTheEngineDownWithTheView) {
  int height = 378;
  int before = 378;
  for (int now : {353, 328, 303, 278}) {
    SCOPED_TRACE(now);
    const AutomaticHeight::Follow follow = AutomaticHeight::OnClientHeight(height, before, now);
    EXPECT_TRUE(follow.measure);
    height = follow.height;
    before = now;
    EXPECT_EQ(height, now);
  }
}

}  // namespace
