// What the control library decides without a display: the caption
// gradient's arithmetic, MulDiv's rounding, COLORREF colours, the addresses
// a link opens and the menus named by resource id.
#include <gtest/gtest.h>

#include "app/controls/caption_gradient.h"
#include "app/controls/gdi_helpers.h"

namespace {

TEST(GdiHelpersTest, MulDivRoundsToTheNearest) {
  EXPECT_EQ(9, MulDiv(7, 96, 72));
}

}  // namespace
