// Navigation in the real program, run from the test tree with the test
// engine and WebKit in the first tab's View: a typed address, Back, Next,
// Refresh, Stop and Home from the ribbon, Open through the file dialog, a
// second start handing its address over, an address typed over a page
// that changes its own fragment every 5 ms, addresses that cannot load, and
// New Tab while an engine has the keyboard (the first tab's caption naming
// its home page). What the user sees is read from the screen (WebKit's
// column and the tab strip), what each engine was asked from the test
// engine's journal and the page server's log.

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "tests/app/shell/program_session.h"

namespace {

using namespace std::chrono_literals;

class NavigationProgramTest : public qv_test::ProgramSession {
 protected:
  // The width of each label's dark text in the program's tab strip (shown
  // from two tabs on, under the views), left to right: the columns from a
  // label's first dark pixel to its last, split where kLabelGap or more
  // columns without one lie between. The active tab's close button follows
  // its label as a group of its own.
  std::vector<int> tab_strip_label_widths() {
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + kStripLeft, y_ + kStripTop, kStripWidth, kStripHeight);
    std::vector<int> widths;
    if (image.empty()) return widths;
    int gap = kLabelGap;
    for (int column = 0; column < image.width; ++column) {
      if (image.count(image.x + column, image.y, 1, image.height, 0x000000, 80) == 0) {
        ++gap;
        continue;
      }
      if (gap >= kLabelGap) {
        widths.push_back(1);
      } else {
        widths.back() += gap + 1;
      }
      gap = 0;
    }
    return widths;
  }

  // The band of the tab strip's labels (client positions).
  static constexpr int kStripLeft = 8, kStripTop = 694, kStripWidth = 600, kStripHeight = 20;
  static constexpr int kLabelGap = 12;
};

TEST_F(NavigationProgramTest, ATypedAddressAndTheNavigationButtonsActInBothEngines) {
  write_config();
  ASSERT_TRUE(start());
  const std::string a = server.url("/a");
  const std::string b = server.url("/b");

  // A typed address: both engines load it, the server sees it, and it heads
  // history.dat.
  ASSERT_TRUE(type_address(a));
  ASSERT_TRUE(webkit_shows(kPageA));
  EXPECT_TRUE(journal_has(call("LoadUri", a)));
  EXPECT_EQ(requests_of("/a"), 1u);
  ASSERT_TRUE(qv_test::eventually([&] { return !history().empty() && history().front() == a; }));
  ASSERT_TRUE(type_address(b));
  ASSERT_TRUE(webkit_shows(kPageB));
  ASSERT_TRUE(qv_test::eventually([&] {
    return history().size() >= 2 && history()[0] == b && history()[1] == a;
  })) << "newest first";

  // Back and Next walk the workspace's history and add nothing to it.
  std::size_t mark = journal().size();
  ASSERT_TRUE(click_ribbon(ID_BACK));
  ASSERT_TRUE(webkit_shows(kPageA));
  EXPECT_TRUE(journal_has(call("LoadUri", a), mark));
  EXPECT_EQ(requests_of("/a"), 2u);
  mark = journal().size();
  ASSERT_TRUE(click_ribbon(ID_NEXT));
  ASSERT_TRUE(webkit_shows(kPageB));
  EXPECT_TRUE(journal_has(call("LoadUri", b), mark));
  EXPECT_EQ(history().size(), 2u);

  // Refresh: the page is asked for again, the test engine reloads using its
  // cache.
  mark = journal().size();
  const std::size_t asked = requests_of("/b");
  ASSERT_TRUE(click_ribbon(ID_REFRESH));
  EXPECT_TRUE(journal_has(call("Reload", "1"), mark));
  EXPECT_TRUE(qv_test::eventually([&] { return requests_of("/b") == asked + 1; }, 60000ms));

  // Stop while the server holds a page back: WebKit drops the request and
  // keeps showing the page it had, the test engine is told to stop.
  const std::string slow = server.url("/slow");
  ASSERT_TRUE(type_address(slow));
  ASSERT_TRUE(qv_test::eventually([&] { return requests_of("/slow") == 1u; }, 60000ms));
  expect_layout();
  mark = journal().size();
  ASSERT_TRUE(click_ribbon(ID_STOP));
  EXPECT_TRUE(journal_has(call("Stop"), mark));
  EXPECT_TRUE(
      qv_test::eventually([&] { return server.cancelled() == std::vector<std::string>{"/slow"}; }, 60000ms))
      << "WebKit closed the held request";
  EXPECT_GT(webkit_count(kPageB), 20000) << "the page shown before stays";

  // Home opens the home page in both engines.
  mark = journal().size();
  ASSERT_TRUE(click_ribbon(ID_HOME));
  ASSERT_TRUE(webkit_shows(kHomeColour));
  EXPECT_TRUE(journal_has(call("LoadUri", server.url("/home")), mark));

  // A typed address replaces a page that changes its own fragment every
  // 5 ms, and its load ends.
  const std::string busy = server.url("/busy");
  ASSERT_TRUE(type_address(busy));
  ASSERT_TRUE(webkit_shows(kBusyPage));
  ASSERT_TRUE(type_address(b));
  EXPECT_TRUE(webkit_shows(kPageB)) << "the busy page stays";
  EXPECT_TRUE(qv_test::eventually([&] { return stop_red() == 0; }, 60000ms)) << "the load never ends";

  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
  // The typed addresses stay in history.dat over the close.
  const std::vector<std::string> kept = history();
  ASSERT_GE(kept.size(), 3u);
  EXPECT_EQ(kept[0], b);
  EXPECT_EQ(kept[1], busy);
  EXPECT_EQ(kept[2], slow);
}

TEST_F(NavigationProgramTest, OpenLoadsTheFileChosenInTheDialogAndACancelledDialogLoadsNothing) {
  write_config();
  const std::string file = dir.file("chosen.html");
  std::ofstream(file) << page("#1F4FB4");
  ASSERT_TRUE(start());

  // Cancelled: Escape closes the dialog and nothing is loaded; a typed
  // address afterwards is the next thing the engines are asked for.
  std::size_t mark = journal().size();
  ASSERT_TRUE(activate());
  ASSERT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+o"}));
  ASSERT_TRUE(other_window_active()) << "the file dialog opened and has the keyboard";
  ASSERT_TRUE(xdo({"key", "Escape"}));
  ASSERT_TRUE(qv_test::eventually([&] {
    std::size_t shown = 0;
    for (unsigned long window : qv_test::client_windows_of(program_->pid()))
      shown += qv_test::is_viewable(window);
    return shown == 1;
  }));
  ASSERT_TRUE(type_address(server.url("/b")));
  ASSERT_TRUE(webkit_shows(kPageB));
  std::vector<std::string> lines = journal();
  const auto firstLoad = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end(),
                                      [](const std::string& line) { return line.rfind("LoadUri ", 0) == 0; });
  ASSERT_NE(firstLoad, lines.end());
  EXPECT_EQ(*firstLoad, call("LoadUri", server.url("/b"))) << "the cancelled dialog loaded nothing";

  // Chosen: the file's path typed into the dialog's location field.
  mark = journal().size();
  ASSERT_TRUE(activate());
  ASSERT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+o"}));
  ASSERT_TRUE(other_window_active()) << "the file dialog opened and has the keyboard";
  ASSERT_TRUE(xdo({"key", "ctrl+l"}));
  ASSERT_TRUE(xdo({"type", "--delay", "2", file}));
  ASSERT_TRUE(xdo({"key", "Return"}));
  ASSERT_TRUE(webkit_shows(kPageA));
  EXPECT_TRUE(journal_has(call("LoadUri", "file://" + file), mark));
  EXPECT_TRUE(qv_test::eventually([&] {
    return !history().empty() && history().front() == server.url("/b");
  })) << "Open adds to the workspace's history, not the address bar's";
}

TEST_F(NavigationProgramTest, ASecondStartsAddressOpensInTheRunningWindow) {
  write_config();
  ASSERT_TRUE(start());
  // Another program's window is the active one.
  qv_test::child_process other("/usr/bin/xmessage", {"-center", "another program"});
  unsigned long otherWindow = 0;
  ASSERT_TRUE(qv_test::eventually(
      [&] {
        // xmessage names no process on its window: found by its class.
        otherWindow = std::strtoul(
            qv_test::output_of("/usr/bin/xdotool", {"search", "--onlyvisible", "--class", "Xmessage"})
                .c_str(),
            nullptr, 10);
        return otherWindow != 0;
      },
      60000ms));
  ASSERT_TRUE(xdo({"windowactivate", "--sync", std::to_string(otherWindow)}));
  ASSERT_TRUE(qv_test::eventually([&] { return qv_test::active_window() == otherWindow; }));

  const std::string a = server.url("/a");
  const std::size_t mark = journal().size();
  qv_test::child_process second(kProgram, {a});
  bool mappedWindow = false;
  ASSERT_TRUE(qv_test::eventually(
      [&] {
        for (unsigned long window : qv_test::client_windows_of(second.pid()))
          mappedWindow = mappedWindow || qv_test::is_viewable(window);
        return second.wait_for_exit(0ms);
      },
      60000ms));
  EXPECT_EQ(second.exit_code(), 0);
  EXPECT_FALSE(mappedWindow) << "the second start shows no window";

  ASSERT_TRUE(webkit_shows(kPageA));
  EXPECT_TRUE(journal_has(call("LoadUri", a), mark));
  EXPECT_TRUE(qv_test::eventually([&] { return qv_test::active_window() == window_; }))
      << "the running window became the active one";

  // The address joined the View's history: Back returns to the home page.
  ASSERT_TRUE(click_ribbon(ID_BACK));
  ASSERT_TRUE(webkit_shows(kHomeColour));
  other.kill();
}

TEST_F(NavigationProgramTest, AddressesThatCannotLoadAreKeptAsTypedAndTheProgramGoesOn) {
  write_config();
  ASSERT_TRUE(start());
  const std::vector<std::string> before = history();

  // An empty field: nothing is loaded, nothing is added.
  const std::size_t mark = journal().size();
  ASSERT_TRUE(type_address(""));
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(qv_test::page_server::closed_port()) + "/Gone";
  for (const std::string& address : {closed, std::string("nosuchscheme:x")}) {
    SCOPED_TRACE(address);
    ASSERT_TRUE(type_address(address));
    EXPECT_TRUE(journal_has(call("LoadUri", address), mark));
    EXPECT_TRUE(qv_test::eventually([&] { return !history().empty() && history().front() == address; }))
        << "stored as typed";
  }
  // The empty Enter was the first thing after the mark and loaded nothing.
  std::vector<std::string> lines = journal();
  const auto firstLoad = std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end(),
                                      [](const std::string& line) { return line.rfind("LoadUri ", 0) == 0; });
  ASSERT_NE(firstLoad, lines.end());
  EXPECT_EQ(*firstLoad, call("LoadUri", closed));
  EXPECT_EQ(history().size(), before.size() + 2) << "no entry for the empty field";

  // Every engine came through its failed load: a good address loads next.
  ASSERT_TRUE(type_address(server.url("/a")));
  ASSERT_TRUE(webkit_shows(kPageA));
  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

TEST_F(NavigationProgramTest, NewTabTakesTheKeyboardBackFromAnEngine) {
  write_config("DefaultWorkspace=1\n");
  ASSERT_TRUE(start());
  // The keyboard goes into the test engine's page, its tab shown first.
  ASSERT_TRUE(show_test_engine());
  ASSERT_TRUE(qv_test::eventually(
      [&] { return webkit_count(kHomeColour) == 0 && test_engine_count(0xFFFFFF) > 20000; }, 60000ms))
      << "the test engine's white page replaced WebKit's";
  const std::size_t mark = journal().size();
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click(page_area().x + page_area().width / 4, page_area().centre_y()));

  // New Tab from the File menu, its first item.
  ASSERT_TRUE(click_quick(ID_FILE_MENU_BUTTON));
  ASSERT_TRUE(xdo({"key", "Down"}));
  ASSERT_TRUE(xdo({"key", "Return"}));
  // Each host gave the keyboard up; then the address bar has it with its
  // text selected, so what is typed replaces it.
  EXPECT_TRUE(journal_has(call("EnableBrowserFocus", "0"), mark));
  ASSERT_TRUE(qv_test::eventually([&] { return address_selected(); }, 60000ms))
      << "the address bar's text is selected";
  // The strip shows both tabs: the first names its page, the home page
  // (http://127.0.0.1:<port>/home), the new one its "about:blank" in bold.
  // A first tab still named "about:blank" would be no wider than the bold
  // one; the home page's address, more than twice as long, is far wider.
  std::vector<int> labels;
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        labels = tab_strip_label_widths();
        return labels.size() >= 2 && labels[0] * 2 > labels[1] * 3;
      },
      60000ms))
      << "the first tab's caption is not the home page's address: label widths "
      << ::testing::PrintToString(labels);
  const std::string typed = server.url("/b");
  ASSERT_TRUE(xdo({"type", "--delay", "2", typed}));
  ASSERT_TRUE(xdo({"key", "Return"}));
  EXPECT_TRUE(qv_test::eventually([&] { return !history().empty() && history().front() == typed; }))
      << "the keys went into the address bar";
  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
