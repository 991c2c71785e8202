// Guides over WebKit's page in the real program run from the test tree: the
// View workspace's WebKit tab with its rulers turned on from the view's
// menu and two guides typed into Insert Guide, a vertical one at page x 100
// and a horizontal one at page y 50. The guide lines are red one-pixel
// lines over the page at those places, and stay there relative to the page
// after a wheel scroll and at a zoom of 200 %; the horizontal ruler labels
// 0, 50 and 100; a click on a guide line reaches the page beneath it (the
// page reports the click to the page server); a guide held on the ruler
// turns blue and shows its position beside its line over the page.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/shell/program_session.h"

namespace {

using namespace std::chrono_literals;
using qv_test::ProgramLayout;

// Client positions at the desktop's default font (see ProgramLayout): the
// active tab with its rulers shown, the horizontal ruler at kRulerTop, the
// page position 0 at kPageLeft and kPageTop; a point in WebKit's page and
// the view menu's "Rulers" from there.
constexpr int kRulerTop = 225, kPageTop = 245;
constexpr int kPageLeft = 23;
constexpr int kWebKitPageX = 768, kWebKitPageY = 465, kRulersItemDX = 47, kRulersItemDY = 92;
// The width and height of page checked below the ruler.
constexpr int kAreaWidth = 900, kAreaHeight = 380;

// The guides' colours at rest and while selected, and the rulers' ink.
constexpr std::uint32_t kGuideRed = 0xFF0000, kGuideBlue = 0x0000FF;

// The page: one colour all over, and a block of another at page (110, 60),
// 60 x 60, clear of both guides, that shows where the page's content is
// drawn after a scroll or a zoom. Every press in the page is reported to
// the server as /click?x=<page x>&y=<page y>.
constexpr std::uint32_t kPageColour = 0x1F4FB4, kBlockColour = 0xB4661F;
constexpr int kBlockX = 110, kBlockY = 60;
const char* const kGuidesPage =
    "<html><head><title>guides</title><script>"
    "document.addEventListener('mousedown',function(e){"
    "new Image().src='/click?x='+e.pageX+'&y='+e.pageY;});"
    "</script></head><body style='margin:0;background:#1F4FB4'>"
    "<div style='position:absolute;left:110px;top:60px;width:60px;height:60px;background:#B4661F'></div>"
    "<div style='height:3000px'></div></body></html>";

class GuidesProgramTest : public qv_test::ProgramSession {
 protected:
  // Colour pixels of a client rectangle.
  int count_in(int left, int top, int width, int height, std::uint32_t colour, int tolerance = 8) {
    const qv_test::screen_image image = qv_test::capture_screen(x_ + left, y_ + top, width, height);
    return image.empty() ? -1 : image.count(image.x, image.y, image.width, image.height, colour, tolerance);
  }
  int red_in(int left, int top, int width, int height) {
    return count_in(left, top, width, height, kGuideRed);
  }

  // The block's top-left corner over the page, in client coordinates:
  // false while it does not show.
  bool block_corner(int& left, int& top) {
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + kPageLeft, y_ + kPageTop, kAreaWidth, kAreaHeight);
    if (image.empty()) return false;
    left = top = -1;
    for (int row = 0; row < image.height && top < 0; ++row)
      for (int column = 0; column < image.width; ++column)
        if (qv_test::near_colour(image.pixels[row * image.width + column], kBlockColour, 6)) {
          top = row;
          left = column;
          break;
        }
    if (top < 0) return false;
    left += kPageLeft;
    top += kPageTop;
    return true;
  }

  // A red vertical line one pixel wide at client column x down the page
  // (rows clear of the horizontal guide), nothing red beside it.
  bool vertical_line_at(int x) {
    const int top = kPageTop + 150, height = 200;
    return red_in(x, top, 1, height) == height && red_in(x - 3, top, 2, height) == 0 &&
           red_in(x + 2, top, 2, height) == 0;
  }
  // A red horizontal line one pixel high at client row y across the page
  // right of the vertical guide.
  bool horizontal_line_at(int y) {
    const int left = kPageLeft + 300, width = 500;
    return red_in(left, y, width, 1) == width && red_in(left, y - 3, width, 2) == 0 &&
           red_in(left, y + 2, width, 2) == 0;
  }
  // The page's own colour around the guides: the overlays cover nothing
  // but their lines.
  bool page_shown() {
    return count_in(kPageLeft + 300, kPageTop + 150, 500, 200, kPageColour, 6) == 500 * 200;
  }

  // Whether the Insert Guide dialog is on the screen.
  bool guide_dialog_shown() {
    for (unsigned long window : qv_test::client_windows_of(program_->pid()))
      if (qv_test::is_viewable(window) && qv_test::window_title(window) == "Insert Guide") return true;
    return false;
  }
  // Insert Guide from its shortcut: the position typed, then the keys
  // given (Return for OK; Tab and Down first for Vertical).
  void insert_guide(const std::string& position, const std::vector<std::string>& keys) {
    ASSERT_TRUE(activate());
    ASSERT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+g"}));
    ASSERT_TRUE(qv_test::eventually([&] { return guide_dialog_shown(); }, 60000ms)) << "no dialog";
    ASSERT_TRUE(other_window_active()) << "the dialog never gets the keyboard";
    ASSERT_TRUE(xdo({"type", "--delay", "2", position}));
    for (const std::string& key : keys) ASSERT_TRUE(xdo({"key", key}));
    ASSERT_TRUE(qv_test::eventually([&] { return !guide_dialog_shown(); }, 60000ms)) << "the dialog stays";
  }

  // The program on the guides page in WebKit's tab, its rulers turned on
  // from the view's menu, and the two guides inserted.
  void start_with_guides() {
    write_config();
    ASSERT_TRUE(start());
    ASSERT_TRUE(type_address(site.url("/guides")));
    ASSERT_TRUE(webkit_shows(kPageColour));
    ASSERT_TRUE(activate());
    ASSERT_TRUE(click(kWebKitPageX, kWebKitPageY, "3"));
    ASSERT_TRUE(qv_test::eventually(
        [&] { return count_in(kWebKitPageX + 4, kWebKitPageY + 4, 60, 40, kPageColour, 6) < 60 * 40 / 4; },
        60000ms))
        << "the view's menu covers the page at the pointer";
    ASSERT_TRUE(click(kWebKitPageX + kRulersItemDX, kWebKitPageY + kRulersItemDY));
    ASSERT_TRUE(qv_test::eventually([&] { return block_corner(blockLeft_, blockTop_); }, 60000ms));
    ASSERT_TRUE(qv_test::eventually(
        [&] { return block_corner(blockLeft_, blockTop_) && blockLeft_ == kPageLeft + kBlockX; }, 60000ms))
        << "the rulers did not move the page to the right: block at " << blockLeft_;
    ASSERT_EQ(blockTop_, kPageTop + kBlockY) << "the rulers did not move the page down";
    insert_guide("50", {"Return"});
    insert_guide("100", {"Tab", "Down", "Return"});
  }

  // Dark pixels of the horizontal ruler's label row (its upper part, where
  // the labels' digits are) between client columns left and left + width.
  int ruler_ink(int left, int width) { return count_in(left, kRulerTop, width, 10, 0x000000, 90); }

  // Whether the page server saw a request.
  bool requested(const std::string& path) {
    return qv_test::eventually(
        [&] {
          for (const std::string& seen : site.requests())
            if (seen == path) return true;
          return false;
        },
        60000ms);
  }

  qv_test::page_server site{{{"/guides", kGuidesPage}}, std::chrono::minutes(10)};
  int blockLeft_ = -1, blockTop_ = -1;
};

// The lines at their page positions over the page, at rest, after a wheel
// notch down (the horizontal one moves up with the page, the vertical one
// stays), and at 200 % (both twice as far from the page's corner, still one
// pixel wide); the ruler's labels at 0, 50 and 100.
TEST_F(GuidesProgramTest, GuideLinesStayAtTheirPagePositionsWhenThePageScrollsAndZooms) {
  ASSERT_NO_FATAL_FAILURE(start_with_guides());
  EXPECT_TRUE(qv_test::eventually(
      [&] { return vertical_line_at(kPageLeft + 100) && horizontal_line_at(kPageTop + 50) && page_shown(); },
      60000ms))
      << "the guides at page x 100 and page y 50";

  // Labels " 0", " 50", " 100" just right of their page positions; none
  // between them, where only ticks are drawn lower down.
  for (int position : {0, 50, 100}) {
    SCOPED_TRACE(position);
    EXPECT_GT(ruler_ink(kPageLeft + position + 2, 18), 5) << "no label";
  }
  EXPECT_EQ(ruler_ink(kPageLeft + 25, 20), 0) << "ink between the labels 0 and 50";

  // A wheel notch down in the page scrolls the workspace: the block and
  // the horizontal guide move up together.
  ASSERT_TRUE(activate());
  ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + kPageLeft + 600), std::to_string(y_ + kPageTop + 250),
                   "click", "5"}));
  int left = -1, top = -1;
  ASSERT_TRUE(
      qv_test::eventually([&] { return block_corner(left, top) && top < kPageTop + kBlockY; }, 60000ms))
      << "the page did not scroll";
  const int scrolled = kPageTop + kBlockY - top;
  ASSERT_LT(scrolled, 50) << "the horizontal guide is scrolled out of sight";
  EXPECT_EQ(left, kPageLeft + kBlockX) << "the page moved sideways";
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        return vertical_line_at(kPageLeft + 100) && horizontal_line_at(kPageTop + 50 - scrolled) &&
               red_in(kPageLeft + 300, kPageTop + 50 - 1, 500, 3) == 0;
      },
      60000ms))
      << "after a scroll of " << scrolled << " the guides are not at their page positions";

  // 200 % from the zoom box's list (one item below 100 %). The list opens
  // in the toolkit's own time: keys that came before it are tried again.
  bool zoomed = false;
  for (int attempt = 0; attempt < 3 && !zoomed; ++attempt) {
    ASSERT_TRUE(activate());
    ASSERT_TRUE(click_control(ID_ZOOM));
    ASSERT_TRUE(xdo({"key", "Down", "Return"}));
    zoomed = qv_test::eventually(
        [&] {
          int l = -1, t = -1;
          return block_corner(l, t) && l == kPageLeft + 2 * kBlockX;
        },
        20000ms);
    if (!zoomed) {
      ASSERT_TRUE(xdo({"key", "Escape"}));
    }
  }
  ASSERT_TRUE(zoomed) << "WebKit's page is not drawn at 200 %";
  ASSERT_TRUE(block_corner(left, top));
  // The block's top at 200 % is 2 * (60 - s) from the page area's top for a
  // scroll position s in page pixels, the horizontal guide's 2 * (50 - s):
  // 20 pixels above the block, whatever the zoom kept of the scroll.
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        return block_corner(left, top) && vertical_line_at(kPageLeft + 200) && horizontal_line_at(top - 20) &&
               red_in(kPageLeft + 100 - 2, kPageTop + 150, 5, 200) == 0;
      },
      60000ms))
      << "at 200 % the guides are not twice as far (block top at " << top << ")";
}

// A press on each guide line reaches the page beneath it: the page reports
// the press at the line's page position. A guide held on the ruler turns
// blue and shows its position beside its line near the page's top; let go,
// it is red again and its label goes.
TEST_F(GuidesProgramTest, AClickOnAGuideReachesThePageAndAHeldGuideShowsItsLabel) {
  ASSERT_NO_FATAL_FAILURE(start_with_guides());
  ASSERT_TRUE(qv_test::eventually(
      [&] { return vertical_line_at(kPageLeft + 100) && horizontal_line_at(kPageTop + 50); }, 60000ms));

  ASSERT_TRUE(activate());
  ASSERT_TRUE(click(kPageLeft + 100, kPageTop + 200));
  EXPECT_TRUE(requested("/click?x=100&y=200")) << "the press on the vertical line did not reach the page";
  ASSERT_TRUE(click(kPageLeft + 400, kPageTop + 50));
  EXPECT_TRUE(requested("/click?x=400&y=50")) << "the press on the horizontal line did not reach the page";

  // No label at rest: nothing but the red line near the page's top.
  const int labelLeft = kPageLeft + 100 + 5, labelTop = kPageTop + 5;
  EXPECT_EQ(count_in(labelLeft - 2, labelTop - 2, 30, 16, kGuideBlue), 0);
  ASSERT_TRUE(activate());
  ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + kPageLeft + 100), std::to_string(y_ + kRulerTop + 10),
                   "mousedown", "1"}));
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        return count_in(kPageLeft + 100, kPageTop + 150, 1, 200, kGuideBlue) == 200 &&
               count_in(labelLeft - 2, labelTop - 2, 30, 16, kGuideBlue) > 10;
      },
      60000ms))
      << "the held guide is not blue with its label beside it";
  ASSERT_TRUE(xdo({"mouseup", "1"}));
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        return vertical_line_at(kPageLeft + 100) &&
               count_in(labelLeft - 2, labelTop - 2, 30, 16, kGuideBlue) == 0;
      },
      60000ms))
      << "let go, the guide is not red again without its label";
}

}  // namespace
