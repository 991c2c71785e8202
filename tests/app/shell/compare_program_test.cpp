// The Compare workspace in the real program, run from the test tree with
// the test engine and WebKit: the strip's Compare button, WebKit chosen on
// the ribbon, an address typed into each pane's box, keys typed inside
// WebKit's page, an empty box, the page's menu into the Design workspace,
// the ribbon's Import and browser width, an address nothing answers and a
// page the server holds back. What the user sees is read from the screen
// (each pane's area, the windows the program shows), what each engine was
// asked from the test engine's journal and the page server's log, what the
// page-source window was given from the program's usage statistics.

#include <sstream>
#include <string>

#include "engine/statistics/statistics_manager_impl.h"
#include "tests/app/shell/program_session.h"
#include "tests/support/scoped_env.h"
#include "tools/scrambled_stream.h"

namespace {

using namespace std::chrono_literals;

// Client positions of the Compare workspace at the main window's default
// size: each pane's address box and the pages below. The strip's Compare
// button and the ribbon's buttons are found in the program's geometry
// report.
constexpr int kLeftBoxX = 185, kRightBoxX = 697, kBoxY = 255;
constexpr int kPagesTop = 310, kPagesBottom = 690;
constexpr int kLeftX = 30, kRightX = 542, kPaneWidth = 460;
// Each pane's tool bar (the right pane's lies kPaneOffset further right).
constexpr int kPaneBackX = 15, kPaneStopX = 76, kPaneOffset = 512;
// The Design workspace's panes (its WebKit pane fills the first cell).
constexpr int kDesignTop = 224, kDesignBottom = 700;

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
    if (!activate() || !click_through(boxX, kBoxY)) return false;
    if (!xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"})) return false;
    if (!text.empty() && !xdo({"type", "--delay", "2", text})) return false;
    return xdo({"key", "Return"});
  }

  // Pixels of a colour in a band of a pane's page area, from its left edge
  // (client x) and this wide.
  int band_count(int left, int width, std::uint32_t colour) {
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + left, y_ + kPagesTop, width, kPagesBottom - kPagesTop);
    return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, colour, 6);
  }
  // The windows of the program that are shown (the main window, dialogs).
  std::size_t shown_windows() {
    std::size_t shown = 0;
    for (unsigned long window : qv_test::client_windows_of(program_->pid()))
      shown += qv_test::is_viewable(window);
    return shown;
  }
  std::size_t requests_for(const std::string& path) const { return pages.count(path); }

  // WebKit chosen on the ribbon: both panes' test-engine browsers go. A
  // click that came while the ribbon was still being laid out for the
  // workspace just shown is lost there; it is made again.
  bool choose_webkit() {
    const auto destroyed = [&] {
      std::size_t count = 0;
      for (const std::string& line : journal()) count += line.rfind("DestroyBrowser ", 0) == 0;
      return count;
    };
    const std::size_t before = destroyed();
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!click_ribbon("WebKit")) return false;
      if (qv_test::eventually([&] { return destroyed() >= before + 2; }, 20000ms)) return true;
    }
    return false;
  }

  // The strip's Compare button, WebKit on the ribbon, and each fixture in
  // its pane.
  void open_both_in_webkit() {
    ASSERT_TRUE(activate());
    ASSERT_TRUE(click_control(ID_WORKSPACE_COMPARE));
    ASSERT_TRUE(qv_test::eventually([&] { return pane_count(kRightX, kHomeColour) == 0; }, 60000ms));
    ASSERT_TRUE(choose_webkit());
    ASSERT_TRUE(type_into(kLeftBoxX, pages.url("/Site/Left.html")));
    ASSERT_TRUE(pane_shows(kLeftX, kLeftColour));
    ASSERT_TRUE(type_into(kRightBoxX, pages.url("/Site/Right.html")));
    ASSERT_TRUE(pane_shows(kRightX, kRightColour));
  }

  // Moves the keyboard into the left pane's page: a click there, and the
  // page's focus mark shows. A key pressed before the keyboard has gone
  // there is the main window's (F5 there reloads both panes); a click
  // that came while the program was busy elsewhere is made again.
  bool left_page_has_keyboard() { return pane_count(kLeftX, kFocusMark) > 300; }
  bool keyboard_into_left_page() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!click(kLeftX + 200, kPagesTop + 150)) return false;
      if (qv_test::eventually([&] { return left_page_has_keyboard(); }, 20000ms)) return true;
    }
    return false;
  }

  // A usage count of the program's statistics file (stats.dat: a signature,
  // the scrambled UTF-16LE "key:value" lines, a check value); -1 when the
  // file or the key is not there.
  int statistic(const std::string& key) const {
    const std::string bytes = qv_test::read_text_file(dir.file("config/Quenvar/stats.dat"));
    if (bytes.size() < 12) return -1;
    std::istringstream scrambled(bytes.substr(8, bytes.size() - 12));
    std::ostringstream plain;
    tools::read_scrambled_stream(qvengine::kStatisticsStoreKey, scrambled, plain);
    std::string text;
    const std::string units = plain.str();
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) text += units[i];
    for (const std::string& line : qv_test::lines_of(text))
      if (line.rfind(key + ":", 0) == 0) return std::atoi(line.c_str() + key.size() + 1);
    return -1;
  }

  static constexpr std::uint32_t kLeftColour = 0x1F4FB4;
  static constexpr std::uint32_t kRightColour = 0xB4661F;
  // The left page shows a small square of this colour while it has the
  // keyboard (its document has the focus).
  static constexpr std::uint32_t kFocusMark = 0x30C030;
  static std::string focus_marked_page(const char* colour) {
    return std::string("<html><head><title>t</title></head><body style='margin:0;background:") + colour +
           "'><div id='mark' style='position:absolute;left:120px;top:120px;width:24px;height:24px'></div>"
           "<div style='height:3000px'></div><script>function mark() {"
           " document.getElementById('mark').style.background = document.hasFocus() ? '#30C030' : '" +
           colour +
           "'; }"
           " addEventListener('focus', mark); addEventListener('blur', mark); mark();</script></body></html>";
  }
  // "/slow" is held back until the test ends or stops it.
  qv_test::page_server pages{{{"/Site/Left.html", focus_marked_page("#1F4FB4")},
                              {"/Site/Right.html", page("#B4661F")},
                              {"/slow", page("#FF00FF")}},
                             std::chrono::minutes(10)};
};

TEST_F(CompareProgramTest, TwoAddressesLoadSideBySideInWebKitAndEachPaneKeepsItsPageAcrossEngines) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_control(ID_WORKSPACE_COMPARE));
  // Both panes start on the first engine (the test engine) with a blank
  // page: WebKit's home page is gone. WebKit is chosen as soon as the
  // workspace shows, before the panes' first browsers need be ready.
  ASSERT_TRUE(qv_test::eventually([&] { return pane_count(kRightX, kHomeColour) == 0; }, 60000ms));
  ASSERT_TRUE(choose_webkit());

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
  EXPECT_EQ(pages.count("/Site/Left.html"), 1u);

  // An empty box and Enter change nothing: no request, the page stays.
  const std::size_t before = pages.requests().size();
  ASSERT_TRUE(type_into(kRightBoxX, ""));
  ASSERT_TRUE(type_into(kRightBoxX, "   "));
  ASSERT_TRUE(pane_shows(kRightX, kRightColour));
  EXPECT_EQ(pages.requests().size(), before);

  // F5 typed inside WebKit's left page, once the keyboard is there, reloads
  // that page once. Only the two pages count: the engine may ask for other
  // things of the server on its own (seen once under load: one request
  // more).
  const auto page_requests = [&] { return pages.count("/Site/Left.html") + pages.count("/Site/Right.html"); };
  const std::size_t pagesBefore = page_requests();
  EXPECT_FALSE(left_page_has_keyboard()) << "the keyboard is in the right box";
  ASSERT_TRUE(keyboard_into_left_page()) << "the left page never showed that it has the keyboard";
  ASSERT_TRUE(xdo({"key", "F5"}));
  ASSERT_TRUE(qv_test::eventually([&] { return page_requests() > pagesBefore; }, 60000ms));
  const std::vector<std::string> all = pages.requests();
  std::string since;
  for (std::size_t i = before; i < all.size(); ++i) since += " " + all[i];
  EXPECT_EQ(page_requests(), pagesBefore + 1) << "one request for the press; the server saw:" << since;
  EXPECT_EQ(pages.count("/Site/Left.html"), 2u) << "the left page, then its reload; the server saw:" << since;
  EXPECT_TRUE(pane_shows(kLeftX, kLeftColour));

  // Back on the test engine each pane loads its own address there.
  const std::size_t mark = journal().size();
  ASSERT_TRUE(click_ribbon("Test"));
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
  ASSERT_TRUE(click_ribbon("WebKit"));
  EXPECT_TRUE(pane_shows(kLeftX, kLeftColour));
  EXPECT_TRUE(pane_shows(kRightX, kRightColour));

  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

TEST_F(CompareProgramTest, TheRibbonsWidthKeysInsideWebKitThePagesMenuAndImportReachTheirPanes) {
  // View Source goes to an external editor that writes down its arguments.
  const std::string editorLog = dir.file("editor.log");
  qv_test::scoped_env logEnv("QV_FAKE_EDITOR_LOG", editorLog.c_str());
  write_config("ExternalEditor=1\nExternalEditorPath=" QV_TEST_FAKE_EDITOR "\n");
  ASSERT_TRUE(start());
  ASSERT_NO_FATAL_FAILURE(open_both_in_webkit());

  // The ribbon's browser width reaches both panes: each page is 200 pixels
  // wide, the rest of each pane is the view's own background.
  const auto setWidth = [&](const char* width) {
    const qv_test::ClientRect box = control(ID_BROWSER_WIDTH);
    return !box.empty() && click_through(box.centre_x(), box.centre_y()) &&
           xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}) && xdo({"type", "--delay", "2", width}) &&
           xdo({"key", "Return"});
  };
  const struct {
    int left;
    std::uint32_t colour;
  } panes[] = {{kLeftX, kLeftColour}, {kRightX, kRightColour}};
  ASSERT_TRUE(setWidth("200"));
  for (const auto& pane : panes) {
    SCOPED_TRACE(pane.left);
    // Both at once: while the pane redraws, nothing of the page shows at all.
    EXPECT_TRUE(qv_test::eventually(
        [&] {
          return band_count(pane.left + 210, 240, pane.colour) == 0 &&
                 band_count(pane.left, 170, pane.colour) > 170 * 300;
        },
        60000ms))
        << "the page up to its width and nothing of it past its width: "
        << band_count(pane.left, 170, pane.colour) << " pixels up to it, "
        << band_count(pane.left + 210, 240, pane.colour) << " past it";
  }
  ASSERT_TRUE(setWidth("1280"));
  for (const auto& pane : panes)
    ASSERT_TRUE(qv_test::eventually([&] { return band_count(pane.left + 210, 240, pane.colour) > 240 * 300; },
                                    60000ms));

  // Keys typed inside WebKit's page act in that pane, once per press:
  // Ctrl+O opens one file dialog; Ctrl+U fetches the page again into the
  // temporary folder and hands the external editor its path as its one
  // argument (counted in the statistics, read after the close).
  ASSERT_TRUE(keyboard_into_left_page());
  ASSERT_EQ(shown_windows(), 1u);
  ASSERT_TRUE(xdo({"key", "ctrl+o"}));
  ASSERT_TRUE(qv_test::eventually([&] { return shown_windows() == 2u; }, 60000ms)) << "Open's file dialog";
  ASSERT_TRUE(xdo({"key", "Escape"}));
  ASSERT_TRUE(qv_test::eventually([&] { return shown_windows() == 1u; }, 60000ms));
  ASSERT_TRUE(keyboard_into_left_page());
  const std::size_t fetched = pages.requests().size();
  ASSERT_TRUE(xdo({"key", "ctrl+u"}));
  ASSERT_TRUE(qv_test::eventually(
      [&] { return qv_test::read_text_file(editorLog).find("--\n") != std::string::npos; }, 60000ms))
      << "the external editor started";
  const std::vector<std::string> arguments = qv_test::lines_of(qv_test::read_text_file(editorLog));
  ASSERT_EQ(arguments.size(), 2u) << "one argument, then the end of the run";
  EXPECT_EQ(arguments[0].front(), '/') << arguments[0];
  EXPECT_NE(arguments[0].find("_Site_Left.html"), std::string::npos) << arguments[0];
  EXPECT_EQ(pages.requests().size(), fetched + 1) << "the page fetched again";
  EXPECT_EQ(pages.requests().back(), "/Site/Left.html");
  EXPECT_EQ(shown_windows(), 1u) << "no window of the program's own";

  // The page's menu over the left page (it covers part of it), and its
  // "View in the Website Design Mode" (the one item before the last): the
  // main window turns to the Design workspace, whose page is the left
  // pane's, as its WebKit pane shows once turned on.
  constexpr int kWholePane = kPaneWidth * (kPagesBottom - kPagesTop);
  ASSERT_TRUE(
      qv_test::eventually([&] { return pane_count(kLeftX, kLeftColour) > kWholePane * 95 / 100; }, 60000ms))
      << "the page drawn again where the dialog was";
  ASSERT_TRUE(click(kLeftX + 60, kPagesTop + 40, "3"));
  ASSERT_TRUE(
      qv_test::eventually([&] { return pane_count(kLeftX, kLeftColour) < kWholePane * 80 / 100; }, 60000ms))
      << "the page's menu";
  ASSERT_TRUE(xdo({"key", "End", "Up", "Return"}));
  const auto designCount = [&](std::uint32_t colour) {
    const qv_test::screen_image image =
        qv_test::capture_screen(x_, y_ + kDesignTop, 1000, kDesignBottom - kDesignTop);
    return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, colour, 6);
  };
  constexpr std::uint32_t kPlaceholder = 0xE6E6E6;
  ASSERT_TRUE(qv_test::eventually([&] { return designCount(kPlaceholder) > 200000; }, 60000ms))
      << "the Design workspace, no pane on yet";
  ASSERT_TRUE(click_ribbon("WebKit"));
  EXPECT_TRUE(qv_test::eventually([&] { return designCount(kLeftColour) > 20000; }, 60000ms))
      << "the Design workspace loads the left pane's page";

  // Back in Compare, with another page in the left pane: the ribbon's
  // Import loads the Design workspace's page there, and the right pane
  // keeps its own.
  ASSERT_TRUE(click_control(ID_WORKSPACE_COMPARE));
  ASSERT_TRUE(type_into(kLeftBoxX, pages.url("/Site/Right.html")));
  ASSERT_TRUE(pane_shows(kLeftX, kRightColour));
  const std::size_t lefts = requests_for("/Site/Left.html");
  ASSERT_TRUE(click_ribbon(ID_IMPORT));
  EXPECT_TRUE(pane_shows(kLeftX, kLeftColour));
  EXPECT_EQ(requests_for("/Site/Left.html"), lefts + 1);
  EXPECT_TRUE(pane_shows(kRightX, kRightColour));

  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(statistic("view_source_code_n"), 1) << "Ctrl+U inside the page, once";
}

TEST_F(CompareProgramTest, AnAddressNothingAnswersShowsTheErrorPageAndStopEndsAHeldLoad) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_NO_FATAL_FAILURE(open_both_in_webkit());

  // A closed port on 127.0.0.1: WebKit's error page in the left pane, the
  // right pane as it was; Back returns to the page before, and the next
  // address loads.
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(qv_test::page_server::closed_port()) + "/Gone";
  ASSERT_TRUE(type_into(kLeftBoxX, closed));
  EXPECT_TRUE(qv_test::eventually([&] { return pane_count(kLeftX, kLeftColour) == 0; }, 60000ms))
      << "WebKit's error page";
  // The right pane may be drawing again after the left one changed.
  EXPECT_TRUE(qv_test::eventually([&] { return pane_count(kRightX, kRightColour) > 20000; }, 60000ms));
  ASSERT_TRUE(click(kPaneBackX, kBoxY));
  EXPECT_TRUE(pane_shows(kLeftX, kLeftColour));
  ASSERT_TRUE(type_into(kLeftBoxX, pages.url("/Site/Right.html")));
  EXPECT_TRUE(pane_shows(kLeftX, kRightColour));

  // Stop while the server holds the right pane's next page back: WebKit
  // drops the request and keeps the page it had; the pane counts as loaded
  // and takes its next address.
  ASSERT_TRUE(type_into(kRightBoxX, pages.url("/slow")));
  ASSERT_TRUE(qv_test::eventually([&] { return requests_for("/slow") == 1u; }, 60000ms));
  ASSERT_TRUE(click(kPaneStopX + kPaneOffset, kBoxY));
  EXPECT_TRUE(
      qv_test::eventually([&] { return pages.cancelled() == std::vector<std::string>{"/slow"}; }, 60000ms))
      << "WebKit closed the held request";
  EXPECT_GT(pane_count(kRightX, kRightColour), 20000) << "the page shown before stays";
  EXPECT_GT(pane_count(kLeftX, kRightColour), 20000) << "the left pane is untouched";
  ASSERT_TRUE(type_into(kRightBoxX, pages.url("/Site/Left.html")));
  EXPECT_TRUE(pane_shows(kRightX, kLeftColour));

  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
