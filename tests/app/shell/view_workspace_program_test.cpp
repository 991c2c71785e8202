// The View workspace in the real program run from the test tree, with the
// test engine and WebKit each in a tab of its own, driven with xdotool
// through the strip's workspace buttons, the address bar, the tab strip and
// the ribbon: a round through Design keeps every tab's engine and page, an
// address no engine can load completes in every tab and the next one loads,
// and closing every tab leaves an empty tabbed view that an engine turned on
// again fills with a working tab. What the user sees is read from the
// screen, what each engine was asked from the test engine's journal and the
// page server's log.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/shell/program_session.h"

namespace {

using namespace std::chrono_literals;
using qv_test::ProgramLayout;

// Client positions at the desktop's default font (see ProgramLayout): the
// top of the active tab's page (no rulers), and the tab strip's rows with
// the labels' ink: two tabs reach past kSecondTabLeft, one alone does not.
constexpr int kPageTop = 225;
constexpr int kTabStripTop = ProgramLayout::kTabsY - 8, kTabStripHeight = 16, kTabStripWidth = 400;
constexpr int kSecondTabLeft = 150;

class ViewWorkspaceProgramTest : public qv_test::ProgramSession {
 protected:
  // The test engine's journal lines of a call, from index from: "<name>"
  // followed by its arguments, or only those on one browser ("<name>
  // <browser>" alone or followed by the rest).
  std::vector<std::string> calls_of(const std::string& name, std::size_t from,
                                    const std::string& browser = std::string()) {
    const std::string head = browser.empty() ? name : name + " " + browser;
    std::vector<std::string> found;
    const std::vector<std::string> lines = journal();
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i] == head || lines[i].rfind(head + " ", 0) == 0) found.push_back(lines[i]);
    return found;
  }

  // Whether the test engine's tab shows its page: its white page with the
  // grey band and none of WebKit's colours, in both halves of the page
  // area (a tab drawn at full width).
  bool test_engine_shown() {
    for (int left : {0, ProgramLayout::kColumn}) {
      const qv_test::screen_image image =
          qv_test::capture_screen(x_ + left, y_ + ProgramLayout::kViewsTop, ProgramLayout::kColumn,
                                  ProgramLayout::kViewsBottom - ProgramLayout::kViewsTop);
      if (image.empty() || image.count(image.x, image.y, image.width, image.height, 0xFFFFFF, 0) < 100000)
        return false;
    }
    return page_area_count(kTestBand, 2) > 10000 && webkit_count(kHomeColour) == 0 &&
           webkit_count(kPageA) == 0 && webkit_count(kPageB) == 0;
  }

  // Activates the test engine's tab with a click on its label, again
  // while the click was lost (the strip not drawn yet), until its page
  // shows.
  bool activate_test_engine_tab() {
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!show_test_engine()) return false;
      if (qv_test::eventually([&] { return test_engine_shown(); }, 3000ms)) return true;
    }
    return false;
  }
  bool activate_webkit_tab(std::uint32_t colour) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!show_webkit()) return false;
      if (qv_test::eventually([&] { return webkit_count(colour) > 20000; }, 3000ms)) return true;
    }
    return false;
  }

  // Dark pixels of the tab labels' text in the tab strip, from left on.
  int tab_label_ink(int left = 0) {
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + left, y_ + kTabStripTop, kTabStripWidth - left, kTabStripHeight);
    return image.empty() ? -1 : image.count(image.x, image.y, image.width, image.height, 0x000000, 90);
  }

  // Pixels of a colour anywhere in the page area, from its top across the
  // window.
  int page_area_count(std::uint32_t colour, int tolerance) {
    const qv_test::screen_image image = qv_test::capture_screen(x_, y_ + kPageTop, 2 * ProgramLayout::kColumn,
                                                                ProgramLayout::kViewsBottom - kPageTop);
    return image.empty() ? -1 : image.count(image.x, image.y, image.width, image.height, colour, tolerance);
  }
};

// View, Design and back to View: the first View workspace comes back with
// its engines as they were. Each tab shows its page again without a new
// browser, load or reload (the test engine's journal for its View browser)
// and without a request to the page server (WebKit's).
TEST_F(ViewWorkspaceProgramTest, HiddenViewsKeepTheirEngines) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(journal_has(call("LoadUri", server.url("/home"))));
  ASSERT_TRUE(activate_test_engine_tab()) << "the test engine's own tab";
  ASSERT_TRUE(activate_webkit_tab(kHomeColour));
  const std::string browser = handle();
  ASSERT_FALSE(browser.empty());
  const std::size_t mark = journal().size();
  const std::vector<std::string> requests = server.requests();

  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_control(ID_WORKSPACE_DESIGN));
  ASSERT_TRUE(qv_test::eventually([&] { return page_area_count(kHomeColour, 6) == 0; }, 60000ms))
      << "Design hides the View workspace's pages";
  ASSERT_TRUE(click_control(ID_WORKSPACE_VIEW));
  EXPECT_TRUE(qv_test::eventually([&] { return webkit_count(kHomeColour) > 20000; }, 60000ms))
      << "WebKit's tab, the active one, shows its page again";
  EXPECT_TRUE(activate_test_engine_tab()) << "the test engine's tab shows its page again";
  EXPECT_TRUE(activate_webkit_tab(kHomeColour)) << "and WebKit's once more";

  EXPECT_EQ(server.requests(), requests) << "WebKit asked the server for nothing";
  EXPECT_EQ(calls_of("CreateBrowser", mark), std::vector<std::string>{}) << "no new test engine browser";
  for (const char* name : {"DestroyBrowser", "LoadUri", "Reload"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(calls_of(name, mark, browser), std::vector<std::string>{});
  }
  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

// An address on a port of 127.0.0.1 where nothing listens: every tab's
// engine is asked to load it and completes (Stop greys again, which it does
// only once every engine has), WebKit's tab shows the engine's error page
// in place of the last page, and the next address loads in every tab.
TEST_F(ViewWorkspaceProgramTest, AnAddressNoEngineCanLoadCompletesInEveryTabAndTheNextOneLoads) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(journal_has(call("LoadUri", server.url("/home"))));
  const std::size_t mark = journal().size();
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(qv_test::page_server::closed_port()) + "/Gone";
  ASSERT_TRUE(type_address(closed));
  EXPECT_TRUE(journal_has(call("LoadUri", closed), mark)) << "the test engine's tab was asked";
  ASSERT_FALSE(ribbon_button(ID_STOP).empty());
  EXPECT_TRUE(qv_test::eventually([&] { return stop_red() == 0; }, 60000ms))
      << "Stop is greyed: every engine completed";
  // WebKit's error page: the home page's colour gone, the engine's text on
  // its own background.
  EXPECT_TRUE(qv_test::eventually(
      [&] { return webkit_count(kHomeColour) == 0 && page_area_count(0x000000, 90) > 200; }, 60000ms))
      << "WebKit's error page";
  EXPECT_TRUE(activate_test_engine_tab());

  ASSERT_TRUE(type_address(server.url("/a")));
  EXPECT_TRUE(journal_has(call("LoadUri", server.url("/a")), mark));
  EXPECT_TRUE(activate_webkit_tab(kPageA)) << "the next address loads in WebKit";
  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

// A middle click on each tab closes it (its engine turned off): after the
// last one the tabbed view is empty, no engine's page or tab label left.
// WebKit turned on again from the ribbon gets a tab of its own, active,
// showing the workspace's page, and a new address loads in it.
TEST_F(ViewWorkspaceProgramTest, ClosingTheLastTabLeavesAnEmptyTabbedViewThatATurnOnFillsAgain) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_GT(tab_label_ink(kSecondTabLeft), 50) << "the tab strip shows two labels";
  // The test engine's tab, the first, then WebKit's, which takes its place.
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_tab(0, "2"));
  ASSERT_TRUE(qv_test::eventually(
      [&] {
        return tab_label_ink(kSecondTabLeft) == 0 && tab_label_ink() > 50 &&
               webkit_count(kHomeColour) > 20000;
      },
      60000ms))
      << "WebKit's tab is left alone, first in the strip";
  ASSERT_TRUE(click_tab(0, "2"));
  EXPECT_TRUE(qv_test::eventually(
      [&] { return tab_label_ink() == 0 && page_area_count(kHomeColour, 6) == 0; }, 60000ms))
      << "an empty tabbed view: ink " << tab_label_ink() << ", page " << page_area_count(kHomeColour, 6);
  EXPECT_LT(page_area_count(kTestBand, 2), 500) << "no test engine page either";

  ASSERT_TRUE(click_ribbon("WebKit"));
  EXPECT_TRUE(qv_test::eventually([&] { return tab_label_ink() > 50; }, 60000ms)) << "a tab again";
  EXPECT_TRUE(qv_test::eventually([&] { return webkit_count(kHomeColour) > 20000; }, 60000ms))
      << "WebKit's new tab shows the workspace's page";
  ASSERT_TRUE(type_address(server.url("/b")));
  EXPECT_TRUE(qv_test::eventually([&] { return webkit_count(kPageB) > 20000; }, 60000ms))
      << "and loads the next address";
  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
