// The Compare workspace in the real program, run from the test tree with
// the test engine and WebKit: the strip's Compare button, WebKit chosen on
// the ribbon, an address typed into each pane's box, keys typed inside
// WebKit's page, and an empty box. What the user sees is read from the
// screen (each pane's area), what each engine was asked from the test
// engine's journal and the page server's log.

#include <string>

#include "tests/app/shell/program_session.h"

namespace {

using namespace std::chrono_literals;

// Client positions of the Compare workspace at the main window's default
// size: the strip's Compare button, the ribbon's WebKit and Test buttons,
// each pane's address box and the pages below.
constexpr int kCompareX = 125, kStripY = 204;
constexpr int kWebKitX = 306, kTestX = 258, kEnginesY = 105;
constexpr int kLeftBoxX = 185, kRightBoxX = 697, kBoxY = 255;
constexpr int kPagesTop = 310, kPagesBottom = 690;
constexpr int kLeftX = 30, kRightX = 542, kPaneWidth = 460;

class CompareProgramTest : public qv_test::ProgramSession {
 protected:
  // Pixels of a colour in a pane's page area.
  int pane_count(int left, std::uint32_t colour) {
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + left, y_ + kPagesTop, kPaneWidth, kPagesBottom - kPagesTop);
    return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, colour, 6);
  }
  bool pane_shows(int left, std::uint32_t colour) {
    return qv_test::eventually([&] { return pane_count(left, colour) > 20000; }, 60000ms);
  }
  // Text into a pane's box (its old text selected and deleted) and Enter.
  bool type_into(int boxX, const std::string& text) {
    if (!activate() || !click(boxX, kBoxY)) return false;
    if (!xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"})) return false;
    if (!text.empty() && !xdo({"type", "--delay", "2", text})) return false;
    return xdo({"key", "Return"});
  }

  static constexpr std::uint32_t kLeftColour = 0x1F4FB4;
  static constexpr std::uint32_t kRightColour = 0xB4661F;
  qv_test::page_server pages{{{"/Site/Left.html", page("#1F4FB4")}, {"/Site/Right.html", page("#B4661F")}}};
};

TEST_F(CompareProgramTest, TwoAddressesLoadSideBySideInWebKitAndEachPaneKeepsItsPageAcrossEngines) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click(kCompareX, kStripY));
  // Both panes start on the first engine (the test engine) with a blank
  // page: WebKit's home page is gone. WebKit is chosen at once, before the
  // panes' first browsers need be ready: the switch is not lost.
  ASSERT_TRUE(qv_test::eventually([&] { return pane_count(kRightX, kHomeColour) == 0; }, 60000ms));
  ASSERT_TRUE(click(kWebKitX, kEnginesY));

  // The left address typed with its scheme and host in capitals: the
  // server sees the path as typed.
  const std::string left = pages.url("/Site/Left.html");
  const std::string right = pages.url("/Site/Right.html");
  std::string shouted = left;
  shouted.replace(0, 4, "HTTP");
  ASSERT_TRUE(type_into(kLeftBoxX, shouted));
  ASSERT_TRUE(pane_shows(kLeftX, kLeftColour));
  ASSERT_TRUE(type_into(kRightBoxX, right));
  ASSERT_TRUE(pane_shows(kRightX, kRightColour));
  EXPECT_TRUE(pane_shows(kLeftX, kLeftColour)) << "the left pane keeps its page";
  EXPECT_EQ(pane_count(kLeftX, kRightColour), 0);
  const std::size_t leftRequests = [&] {
    std::size_t count = 0;
    for (const std::string& seen : pages.requests()) count += seen == "/Site/Left.html";
    return count;
  }();
  EXPECT_EQ(leftRequests, 1u);

  // An empty box and Enter change nothing: no request, the page stays.
  const std::size_t before = pages.requests().size();
  ASSERT_TRUE(type_into(kRightBoxX, ""));
  ASSERT_TRUE(type_into(kRightBoxX, "   "));
  ASSERT_TRUE(pane_shows(kRightX, kRightColour));
  EXPECT_EQ(pages.requests().size(), before);

  // F5 typed inside WebKit's left page reloads that page once. A press that
  // came before the click had moved the keyboard out of the right box
  // reloads the right page (once, as it must); the click is made again.
  std::size_t presses = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(click(kLeftX + 200, kPagesTop + 150));
    ASSERT_TRUE(xdo({"key", "F5"}));
    ++presses;
    ASSERT_TRUE(qv_test::eventually([&] { return pages.requests().size() >= before + presses; }, 60000ms));
    if (pages.requests().back() == "/Site/Left.html") break;
  }
  EXPECT_EQ(pages.requests().size(), before + presses) << "one request per press";
  EXPECT_EQ(pages.requests().back(), "/Site/Left.html");

  // Back on the test engine each pane loads its own address there.
  const std::size_t mark = journal().size();
  ASSERT_TRUE(click(kTestX, kEnginesY));
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        bool sawLeft = false, sawRight = false;
        const std::vector<std::string> lines = journal();
        for (std::size_t i = mark; i < lines.size(); ++i) {
          if (lines[i].rfind("LoadUri ", 0) != 0) continue;
          sawLeft = sawLeft || lines[i].find(" " + left) != std::string::npos;
          sawRight = sawRight || lines[i].find(" " + right) != std::string::npos;
        }
        return sawLeft && sawRight;
      },
      60000ms))
      << "both panes' addresses in the test engine";
  // And on WebKit again both colours return.
  ASSERT_TRUE(click(kWebKitX, kEnginesY));
  EXPECT_TRUE(pane_shows(kLeftX, kLeftColour));
  EXPECT_TRUE(pane_shows(kRightX, kRightColour));

  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
