// What the control library decides without a display: the caption
// gradient's arithmetic, MulDiv's rounding, COLORREF colours, the program's
// command ids in wx menus, the addresses a link opens and the menus named
// by resource id.
#include <gtest/gtest.h>
#include <wx/defs.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/controls/caption_gradient.h"
#include "app/controls/command_menu.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/menu_resources.h"
#include "app/controls/static_link.h"

namespace {

// Red goes in the low byte, green in bits 8 to 15 and blue in bits 16 to 23, so Rgb(241, 240, 238)
// is 0xEEF0F1. Nothing is clamped: each channel must be 0 to 255, or it spills into its
// neighbours.
constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
         (static_cast<std::uint32_t>(b) << 16);
}

// The wanted colours depend on the part taken being cut to a whole number before it is subtracted.
// At width 400, x 200, red loses 241 * 40401 / 160000 = 60.85, cut to 60, which leaves 181;
// cutting only the final result would give 180.
TEST(CaptionGradientTest, StripsFollowTheFormula) {
  const std::uint32_t face = Rgb(241, 240, 238);
  struct Case {
    int width, x;
    std::uint32_t want;
  };
  // Worked by hand: k = the strip counted from the right, d = k * strip,
  // channel - channel * d * d / (width * width).
  const Case cases[] = {
      {400, 399, Rgb(241, 240, 238)},  // k 1, d 3: nothing taken
      {400, 397, Rgb(241, 240, 238)},  // the first strip is three pixels wide
      {400, 396, Rgb(241, 240, 238)},  // k 2, d 6: 241 * 36 / 160000 = 0
      {400, 200, Rgb(181, 180, 178)},  // k 67 (199 to 202), d 201
      {400, 1, Rgb(2, 2, 2)},          // k 133, the last strip (1 to 4), d 399
      {400, 0, 0},                     // left of the last strip: black
      {100, 50, Rgb(181, 180, 179)},   // one-pixel strips: k 50, d 50
      {100, 1, Rgb(5, 5, 5)},          // k 99, the last strip, d 99
      {100, 0, 0},
      {127, 126, Rgb(241, 240, 238)},
      {256, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.x));
    EXPECT_EQ(c.want, CaptionGradient(c.width, face).ColorAt(c.x));
  }
}

TEST(CaptionGradientTest, StripWidthAndTheBlackEdge) {
  struct Case {
    int width, strip, black;
  };
  // The wanted strips agree with width / 128 and at least 1: 400 / 128 gives 3. Strips stop before
  // their distance reaches the full width, so 256 has 127 strips of 2 pixels and 2 black ones, not
  // 0. At width 1 the single strip covers everything.
  const Case cases[] = {{1, 1, 0},   {100, 1, 1}, {127, 1, 1}, {128, 1, 1},
                        {256, 2, 2}, {400, 3, 1}, {1000, 7, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const CaptionGradient gradient(c.width, Rgb(200, 200, 200));
    EXPECT_EQ(c.strip, gradient.GetStripWidth());
    EXPECT_EQ(c.black, gradient.GetBlackWidth());
    // Every strip but the first is strip wide, and they tile the rest.
    int covered = 0;
    for (const auto& strip : gradient.GetStrips()) covered += strip.right - strip.left;
    EXPECT_EQ(c.width - c.black, covered);
  }
  // Darker towards the left, never lighter.
  const CaptionGradient gradient(400, Rgb(241, 240, 238));
  // The mask takes red, the low byte. Neighbours may be equal because the pixels of one strip
  // share a colour; x starts at 1 so that x - 1 stays inside the caption.
  for (int x = 1; x < 400; ++x) EXPECT_LE(gradient.ColorAt(x - 1) & 0xFF, gradient.ColorAt(x) & 0xFF) << x;
}

TEST(GdiHelpersTest, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int number, numerator, denominator, want;
  };
  // Halves move away from zero on both sides: 10 * 3 / -4 = -7.5 gives -8. A zero denominator or a
  // result too large for int gives -1, which is also the proper answer for -1 * 1 / 2. INT_MAX * 2
  // / 2 must come back whole, so the product needs more than 32 bits.
  const Case cases[] = {
      {7, 96, 72, 9},           {700, 120, 96, 875}, {1, 1, 2, 1}, {-1, 1, 2, -1}, {3, 2, 4, 2},
      {-3, 2, 4, -2},           {10, 3, -4, -8},     {5, 0, 3, 0}, {1, 2, 0, -1},  {INT_MAX, 2, 1, -1},
      {INT_MAX, 2, 2, INT_MAX}, {4, 1, 3, 1},        {5, 1, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " * " + std::to_string(c.numerator) + " / " +
                 std::to_string(c.denominator));
    EXPECT_EQ(c.want, MulDiv(c.number, c.numerator, c.denominator));
  }
}

TEST(GdiHelpersTest, ColorRefIsBlueGreenRed) {
  // Blue is the third byte: 0xC0 is 192.
  const wxColour link = ColorRefToColour(0x00C00000);
  EXPECT_EQ(0, link.Red());
  EXPECT_EQ(0, link.Green());
  EXPECT_EQ(192, link.Blue());
  // The top byte is no part of the colour and is dropped on the round trip.
  EXPECT_EQ(0x00123456u, ColourToColorRef(ColorRefToColour(0xFF123456)));
  EXPECT_EQ(0x000000FFu, ColourToColorRef(wxColour(255, 0, 0)));
}

TEST(CommandMenuTest, CommandIdsFitWxMenusAndComeBack) {
  struct Case {
    int command, menu;
  };
  // Positive commands move down by 0x8000, so 57602 becomes 24834. The negative ones are counted
  // back from 0x7FFF: -107 becomes 32660.
  const Case cases[] = {{32772, 4},     {32971, 203},  {57602, 24834},
                        {57644, 24876}, {-107, 32660}, {-108, 32659}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(c.menu, MenuIdOf(c.command));
    EXPECT_EQ(c.command, CommandIdOf(c.menu));
    EXPECT_GE(c.menu, 0);
    // wx accepts explicit menu item ids from 0 to below 0x7FFF, the largest signed 16-bit number.
    EXPECT_LT(c.menu, 0x7FFF);
  }
  // wx's own ids and its "none" pass unchanged.
  for (int id : {static_cast<int>(wxID_CUT), static_cast<int>(wxID_NONE), static_cast<int>(wxID_ANY),
                 static_cast<int>(wxID_SEPARATOR), static_cast<int>(wxID_AUTO_LOWEST)}) {
    // Unlike -107, the small negative ids that wx reserves must not be shifted, or a separator
    // would turn into an ordinary command. Both directions have to leave them alone.
    EXPECT_EQ(id, MenuIdOf(id));
    EXPECT_EQ(id, CommandIdOf(id));
  }
}

TEST(StaticLinkTest, OnlyWebAddressesAreOpened) {
  struct Case {
    const char* text;
    bool opens;
  };
  const Case cases[] = {
      {"http://127.0.0.1:1/", true},
      {"https://example.test/a?b=1&c=2#d", true},
      {"HTTP://EXAMPLE.TEST", true},
      {"", false},
      {"http://", false},
      {"https:///etc/passwd", false},
      {"file:///usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"xterm", false},
      {"ftp://example.test/", false},
      {"http://example.test/ ; xterm", false},
      {"http://example.test/\nxterm", false},
      {" http://example.test/", false},
      {"mailto:someone@example.test", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.opens, CStaticLink::IsWebAddress(c.text));
  }
}

TEST(MenuResourcesTest, MenusHoldTheirCommandsInOrder) {
  // Flattens the first popup into one string per direct child. A failed lookup gives an empty
  // list, which matches none of the lists expected below.
  auto texts = [](unsigned int id) {
    std::vector<std::string> out;
    std::vector<MENUITEMDESC> popups;
    if (!FindMenuResource(id, popups) || popups.empty()) return out;
    // An item without text counts as a separator and is written as "-", so the comparisons also
    // fix where the separators stand.
    for (const MENUITEMDESC& item : popups.front().children)
      out.push_back(item.text.empty() ? std::string("-")
                                      : std::to_string(item.id) + " " + item.text.ToStdString());
    return out;
  };
  EXPECT_EQ((std::vector<std::string>{"57635 Cut", "57634 Copy", "57637 Paste"}), texts(IDR_CONTEXT_EDIT));
  EXPECT_EQ((std::vector<std::string>{"32776 Refresh", "32777 Refresh (no cache)"}), texts(IDR_REFRESH));
  EXPECT_EQ((std::vector<std::string>{"32969 Hide"}), texts(IDR_TITLE_BAR));
  EXPECT_EQ((std::vector<std::string>{"32970 Hide"}), texts(IDR_TOOL_BAR));
  EXPECT_EQ((std::vector<std::string>{"32971 Hide", "-", "32796 Show Guides", "32797 Clear All Guides"}),
            texts(IDR_RULERS));
  EXPECT_EQ((std::vector<std::string>{"32924 Add Project...", "32925 Remove Project", "-", "32900 Close"}),
            texts(IDR_PROJECT_MANAGER));
  // The part after the tab is the shortcut that wx shows beside the label, and it belongs to the
  // stored text.
  EXPECT_EQ((std::vector<std::string>{"57643 Undo\tCtrl+Z", "57644 Redo\tCtrl+Y", "-", "57635 Cut\tCtrl+X",
                                      "57634 Copy\tCtrl+C", "57637 Paste\tCtrl+V", "-",
                                      "32918 Show in Browser", "-", "57602 Close"}),
            texts(IDR_EDITOR));
  std::vector<MENUITEMDESC> popups;
  EXPECT_FALSE(FindMenuResource(999, popups));
  // A failed lookup must stop the test here, since front() on an empty vector is undefined.
  ASSERT_TRUE(FindMenuResource(IDR_CONTEXT_EDIT, popups));
  EXPECT_EQ("Edit", popups.front().text) << "string 306";
  // The vector still holds the Edit menu, so the count below is the design view's only if this
  // call replaces the old contents.
  ASSERT_TRUE(FindMenuResource(IDR_DESIGN_VIEW, popups));
  int checkable = 0;
  for (const MENUITEMDESC& item : popups.front().children) checkable += item.checkable ? 1 : 0;
  EXPECT_EQ(3, checkable) << "Title Bars, Toolbars and Rulers are checked by the views";
}

}  // namespace
