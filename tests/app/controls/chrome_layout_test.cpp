// What the chrome decides without a display: the tool-bar resource and image
// size by resolution, the close button's cross pixel by pixel, and the
// window placement text, its parsing and keeping a place on the screen.

#include <gtest/gtest.h>
#include <wx/image.h>

#include "app/controls/close_button.h"
#include "app/controls/ex_tool_bar.h"
#include "app/controls/window_placement.h"

namespace {

TEST(ChromeLayoutTest, ToolBarResourceAndImageSizeByResolution) {
  struct Case {
    int dpi;
    unsigned int id;
    int size;
  } cases[] = {{72, 1, 16}, {96, 1, 16}, {97, 2, 16}, {120, 2, 20}, {121, 3, 20}, {144, 3, 24}, {192, 3, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    const ToolBarChoice choice = ChooseToolBarResource(c.dpi, c.dpi, 1, 2, 3, 16, 16);
    EXPECT_EQ(choice.id, c.id);
    EXPECT_EQ(choice.cx, c.size);
    EXPECT_EQ(choice.cy, c.size);
  }
  // Each axis scales by its own resolution; the vertical one chooses.
  const ToolBarChoice mixed = ChooseToolBarResource(96, 144, 1, 2, 3, 16, 16);
  EXPECT_EQ(mixed.id, 3u);
  EXPECT_EQ(mixed.cx, 16);
  EXPECT_EQ(mixed.cy, 24);
}

TEST(ChromeLayoutTest, TheCloseButtonCrossIsTwoPixelStrokesFromThreeToThirteen) {
  const std::uint32_t cross = 0x0000FF;  // red as 0x00BBGGRR
  const std::uint32_t back = 0xC0C0C0;
  const wxImage image = CCloseButton::Render(16, cross, back);
  ASSERT_TRUE(image.IsOk());
  int crossPixels = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The four lines: (3,3)-(13,13), (4,3)-(14,13), (12,3)-(2,13),
      // (13,3)-(3,13), end points left out.
      const int i = y - 3;
      const bool onCross = i >= 0 && i < 10 && (x == 3 + i || x == 4 + i || x == 12 - i || x == 13 - i);
      const bool red = image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
      const bool grey =
          image.GetRed(x, y) == 0xC0 && image.GetGreen(x, y) == 0xC0 && image.GetBlue(x, y) == 0xC0;
      EXPECT_TRUE(onCross ? red : grey) << x << "," << y;
      crossPixels += red ? 1 : 0;
    }
  }
  EXPECT_EQ(crossPixels, 38);  // four lines of 10 pixels, two pixels shared where they cross
}

TEST(ChromeLayoutTest, PlacementTextIsParsedOnlyWhenWhole) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"0,1,-1,-1,-1,-1,10,20,610,420", true},
      {"2,3,-1,-1,-1,-1,10,20,610,420 trailing", true},
      {"0,1,-1,-1,-1,-1,10,20,610", false},       // nine numbers
      {"x0,1,-1,-1,-1,-1,10,20,610,420", false},  // text before the first number
      {"", false},
      {"0;1;-1;-1;-1;-1;10;20;610;420", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WindowPlacement placement;
    placement.left = 777;
    EXPECT_EQ(ParseWindowPlacement(c.text, placement), c.ok);
    if (!c.ok) {
      EXPECT_EQ(placement.left, 777) << "a refused text changes nothing";
    }
  }
  WindowPlacement read;
  ASSERT_TRUE(ParseWindowPlacement("2,3,-1,-1,-1,-1,10,20,610,420", read));
  EXPECT_EQ(read.flags, WPF_RESTORETOMAXIMIZED);
  EXPECT_EQ(read.showCmd, SW_SHOWMAXIMIZED);
  EXPECT_EQ(read.NormalRect(), wxRect(10, 20, 600, 400));
  EXPECT_EQ(FormatWindowPlacement(read), "2,3,-1,-1,-1,-1,10,20,610,420");
}

TEST(ChromeLayoutTest, APlaceOnNoMonitorMovesOntoTheNearestWorkArea) {
  const std::vector<wxRect> areas{wxRect(0, 0, 1280, 1000), wxRect(1280, 0, 800, 600)};
  struct Case {
    const char* name;
    wxRect in;
    wxRect out;
  } cases[] = {
      {"on the first monitor stays", wxRect(100, 100, 600, 400), wxRect(100, 100, 600, 400)},
      {"partly on a monitor stays", wxRect(-500, 50, 600, 400), wxRect(-500, 50, 600, 400)},
      {"far right goes to the second", wxRect(4000, 100, 600, 400), wxRect(1480, 100, 600, 400)},
      {"far below goes to the first", wxRect(100, 5000, 600, 400), wxRect(100, 600, 600, 400)},
      {"too large shrinks to the area", wxRect(5000, 5000, 1000, 900), wxRect(1280, 0, 800, 600)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeepOnScreen(c.in, areas), c.out);
  }
  EXPECT_EQ(KeepOnScreen(wxRect(9000, 9000, 10, 10), {}), wxRect(9000, 9000, 10, 10));
}

}  // namespace
