// The browser views of the first tab's View in the real program run from
// the test tree (the test engine on the left, WebKit on the right, each in
// its rulers), driven with xdotool: a link followed in WebKit loads in the
// test engine once and joins the workspace's history, the wheel in WebKit's
// page scrolls the test engine's view as well, and a right click in the
// page opens the view's menu at the pointer, which a press in the page
// closes again; a page far taller than WebKit draws in one piece shows from
// its top to its end, and the page after it shows.

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tests/app/shell/program_session.h"
#include "tests/support/wx_display_test.h"

namespace {

using namespace std::chrono_literals;

class BrowserViewProgramTest : public qv_test::ProgramSession {
 protected:
  // The test engine's journal lines that start with prefix, from index from.
  std::vector<std::string> matching(const std::string& prefix, std::size_t from = 0) {
    std::vector<std::string> found;
    const std::vector<std::string> lines = journal();
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) found.push_back(lines[i]);
    return found;
  }
  // A point in the middle of WebKit's column (the page area's right half).
  int webkit_x() const { return page_area().x + page_area().width * 3 / 4; }
  int page_y() const { return page_area().centre_y(); }
};

TEST_F(BrowserViewProgramTest, ALinkFollowedInWebKitLoadsInTheTestEngineOnceAndBackReturns) {
  write_config();
  // A page that is one big link to /a.
  const std::string file = dir.file("link.html");
  std::ofstream(file) << "<html><body style='margin:0'><a href='" << server.url("/a")
                      << "' style='display:block;height:3000px;background:#B4661F'>&nbsp;</a></body></html>";
  ASSERT_TRUE(start());
  const std::string link = "file://" + file;
  ASSERT_TRUE(type_address(link));
  ASSERT_TRUE(webkit_shows(kPageB));
  EXPECT_TRUE(journal_has(call("LoadUri", link)));
  const std::size_t mark = journal().size();
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click(webkit_x(), page_y()));
  ASSERT_TRUE(webkit_shows(kPageA));
  const std::string a = server.url("/a");
  EXPECT_TRUE(journal_has(call("LoadUri", a), mark));
  // Every report of WebKit's load has been handled once the test engine's
  // page completed and a further address went round both engines.
  ASSERT_TRUE(type_address(server.url("/b")));
  ASSERT_TRUE(webkit_shows(kPageB));
  EXPECT_EQ(matching("LoadUri ", mark),
            (std::vector<std::string>{call("LoadUri", a), call("LoadUri", server.url("/b"))}))
      << "the link loaded in the test engine once";
  EXPECT_EQ(requests_of("/a"), 1u) << "WebKit followed the link itself and was not asked again";

  // The link joined the workspace's history: Back returns to it, then to
  // the link page.
  std::size_t back = journal().size();
  ASSERT_TRUE(click_ribbon(ID_BACK));
  ASSERT_TRUE(webkit_shows(kPageA));
  EXPECT_TRUE(journal_has(call("LoadUri", a), back));
  back = journal().size();
  ASSERT_TRUE(click_ribbon(ID_BACK));
  ASSERT_TRUE(webkit_shows(kPageB));
  EXPECT_TRUE(journal_has(call("LoadUri", link), back));
}

TEST_F(BrowserViewProgramTest, TheWheelInWebKitsPageScrollsBothViews) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(type_address(server.url("/a")));
  ASSERT_TRUE(webkit_shows(kPageA));
  ASSERT_TRUE(journal_has(call("LoadUri", server.url("/a"))));
  // The views have taken the page's height (Auto): before that there is
  // nothing to scroll, and a wheel step then moves nothing.
  ASSERT_TRUE(qv_test::eventually(
      [&] {
        for (const std::string& line : matching(call("SetPositionAndSize") + " 0 0 ")) {
          int width = 0, height = 0;
          if (std::sscanf(line.c_str() + call("SetPositionAndSize").size(), " 0 0 %d %d", &width, &height) ==
                  2 &&
              height >= 3000)
            return true;
        }
        return false;
      },
      60000ms));
  const std::size_t mark = journal().size();
  ASSERT_TRUE(activate());
  ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + webkit_x()), std::to_string(y_ + page_y())}));
  // The toolkit may drop the first notch after the pointer comes into a
  // window where the X server reports the wheel as smooth scrolling (it has
  // no earlier position of the wheel to measure from): a notch that moved
  // nothing is turned again, up to three times.
  const auto moved = [&] { return !matching(call("SetPositionAndSize") + " 0 -", mark).empty(); };
  for (int notch = 0; notch < 3 && !moved(); ++notch) {
    ASSERT_TRUE(xdo({"click", "5"}));
    qv_test::eventually(moved, 3000ms);
  }
  // The test engine's page moves up by one wheel step.
  ASSERT_TRUE(qv_test::eventually(moved, 60000ms));
  const std::vector<std::string> moves = matching(call("SetPositionAndSize") + " 0 -", mark);
  EXPECT_EQ(moves.front().rfind(call("SetPositionAndSize") + " 0 -30 ", 0), 0u) << moves.front();
}

TEST_F(BrowserViewProgramTest, ARightClickInThePageOpensTheMenuAtThePointerAndAPressClosesIt) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(type_address(server.url("/a")));
  ASSERT_TRUE(webkit_shows(kPageA));
  ASSERT_TRUE(activate());
  // The page's colour just below and right of the pointer.
  const auto page_below_pointer = [&] {
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + webkit_x() + 4, y_ + page_y() + 4, 60, 40);
    return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, kPageA, 6);
  };
  ASSERT_TRUE(qv_test::eventually([&] { return page_below_pointer() == 60 * 40; }));
  ASSERT_TRUE(click(webkit_x(), page_y(), "3"));
  ASSERT_TRUE(qv_test::eventually([&] { return page_below_pointer() < 60 * 40 / 4; }, 60000ms))
      << "a menu covers the page at the pointer";
  // A press in the page, away from the menu.
  ASSERT_TRUE(click(webkit_x() - 200, page_y() - 100));
  EXPECT_TRUE(qv_test::eventually([&] { return page_below_pointer() == 60 * 40; }, 60000ms))
      << "the menu closed";
}

TEST_F(BrowserViewProgramTest, ACompletedPageIsZoomedAndMeasuredAndStopGreysOnceBothCompleted) {
  write_config();
  ASSERT_TRUE(start());
  // While the server holds WebKit's page back, Stop is available (its red
  // picture) although the test engine completed at once.
  ASSERT_TRUE(type_address(server.url("/slow")));
  ASSERT_TRUE(qv_test::eventually([&] { return requests_of("/slow") == 1u; }, 60000ms));
  expect_layout();
  const std::size_t mark = journal().size();
  ASSERT_TRUE(type_address(server.url("/a")));
  ASSERT_TRUE(webkit_shows(kPageA));
  // The completion re-applies the workspace's zoom in the test engine.
  EXPECT_TRUE(journal_has(call("SetZoomLevel", "1"), mark));
  // The main window's timer gives both engines the larger measured page
  // height: WebKit's 3000 pixels, over the test engine's 2048.
  EXPECT_TRUE(qv_test::eventually(
      [&] { return !matching(call("SetPositionAndSize", "0 0 1280 3000"), mark).empty(); }, 60000ms));
  // Stop shows its red picture only while a page loads.
  ASSERT_FALSE(ribbon_button(ID_STOP).empty());
  EXPECT_TRUE(qv_test::eventually([&] { return stop_red() == 0; }))
      << "Stop is greyed once both pages completed";
}

// A page far taller than WebKit can draw in one piece (69,000 pixels, as
// tall as a page of 10,000 elements), its height followed by the browsers
// (Auto height, the default): WebKit shows its top, the view's own scroll
// bar dragged to its end shows its end, and a page loaded after it shows.
TEST_F(BrowserViewProgramTest, APageTallerThanWebKitDrawsShowsToItsEndAndAPageAfterItShows) {
  constexpr std::uint32_t kTop = 0xC83C28, kMiddle = 0x3C78C8, kEnd = 0x28A050;
  const std::string file = dir.file("tall.html");
  std::ofstream(file) << "<html><body style='margin:0'><div style='height:1000px;background:#C83C28'></div>"
                         "<div style='height:67000px;background:#3C78C8'></div>"
                         "<div style='height:1000px;background:#28A050'></div></body></html>";
  write_config();
  ASSERT_TRUE(start());
  const std::size_t mark = journal().size();
  ASSERT_TRUE(type_address("file://" + file));
  ASSERT_TRUE(webkit_shows(kTop));
  // Both browsers are as tall as the page.
  ASSERT_TRUE(qv_test::eventually(
      [&] { return !matching(call("SetPositionAndSize", "0 0 1280 69000"), mark).empty(); }, 60000ms));
  ASSERT_TRUE(webkit_shows(kTop)) << "the page's top shows once the browser is as tall as the page";
  qv_test::KeepShot(
      qv_test::capture_screen(x_ + page_area().x, y_ + page_area().y, page_area().width, page_area().height),
      "tall_page_top");
  // The view's scroll bar lies right of the page: its thumb, at the top,
  // dragged down past the bar's end.
  ASSERT_TRUE(activate());
  const int bar = x_ + page_area().right() + 6;
  ASSERT_TRUE(
      xdo({"mousemove", std::to_string(bar), std::to_string(y_ + page_area().y + 8), "mousedown", "1"}));
  ASSERT_TRUE(xdo({"mousemove", std::to_string(bar), std::to_string(y_ + page_area().bottom() + 300)}));
  ASSERT_TRUE(xdo({"mouseup", "1"}));
  EXPECT_TRUE(webkit_shows(kEnd)) << "the page's end shows at the end of the scroll";
  EXPECT_EQ(webkit_count(kMiddle), 0);
  qv_test::KeepShot(
      qv_test::capture_screen(x_ + page_area().x, y_ + page_area().y, page_area().width, page_area().height),
      "tall_page_end");
  // A later page shows whole, measured at its own height. It starts in a
  // browser as tall as the view, given with the load, before the engine
  // completes the page (the zoom its view gives it then): no engine lays
  // the new page out 69,000 pixels tall first.
  const std::size_t later = journal().size();
  ASSERT_TRUE(type_address(server.url("/a")));
  EXPECT_TRUE(webkit_shows(kPageA));
  ASSERT_TRUE(journal_has(call("SetZoomLevel", "1"), later));
  {
    const std::vector<std::string> lines = journal();
    const auto load = std::find(lines.begin() + static_cast<std::ptrdiff_t>(later), lines.end(),
                                call("LoadUri", server.url("/a")));
    ASSERT_NE(load, lines.end());
    const auto next = std::find_if(load, lines.end(), [&](const std::string& line) {
      return line.rfind(call("SetPositionAndSize"), 0) == 0 || line.rfind(call("SetZoomLevel"), 0) == 0;
    });
    ASSERT_NE(next, lines.end());
    ASSERT_EQ(next->rfind(call("SetPositionAndSize"), 0), 0u) << "the completion came first: " << *next;
    int x = -1, y = -1, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(next->c_str() + call("SetPositionAndSize").size(), " %d %d %d %d", &x, &y, &width,
                          &height),
              4)
        << *next;
    EXPECT_EQ(width, 1280);
    EXPECT_GT(height, 0);
    EXPECT_LE(height, page_area().height) << *next;
  }
  EXPECT_TRUE(qv_test::eventually(
      [&] { return !matching(call("SetPositionAndSize", "0 0 1280 3000"), later).empty(); }, 60000ms))
      << [&] {
           std::string sizes;
           for (const std::string& line : matching("SetPositionAndSize", later)) sizes += line + "\n";
           return sizes;
         }();
}

}  // namespace
