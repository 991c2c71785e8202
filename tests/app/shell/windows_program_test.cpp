// The program's windows in the real program from the test tree, driven with
// xdotool: a maximised main window's page fills the new height, a disabled
// Back looks disabled, the Options dialog opened from the ribbon opens
// centred on the main window, without a tip over it and without a toolkit
// warning on the program's standard error, and the main window opens where,
// as large and as maximised as it was closed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/shell/program_session.h"

namespace {

using namespace std::chrono_literals;
using qv_test::eventually;

// The short page's background.
constexpr std::uint32_t kShort = 0x7A2E8C;

// A rectangle on the screen.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class WindowsProgramTest : public qv_test::ProgramSession {
 protected:
  void TearDown() override {
    ProgramSession::TearDown();
    if (errors_ >= 0) ::close(errors_);
  }

  // Starts the program, its standard error going to a file (written anew at
  // each start), and waits for its main window.
  bool LaunchKeepingErrors() {
    if (errors_ >= 0) ::close(errors_);
    window_ = 0;
    errors_ = ::open(dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors_ < 0) return false;
    program_ = std::make_unique<qv_test::child_process>(kProgram, std::vector<std::string>{},
                                                        std::vector<std::pair<int, int>>{{errors_, 2}});
    return wait_for_window_and_origin();
  }
  // Starts the program as start() does, its standard error going to a file.
  bool StartKeepingErrors() {
    if (!LaunchKeepingErrors() || !wait_for_main_window()) return false;
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!show_webkit()) return false;
      if (eventually([&] { return webkit_count(kHomeColour) > 20000; }, 3000ms)) return true;
    }
    return false;
  }
  std::string Errors() const { return qv_test::read_text_file(dir.file("stderr.txt")); }

  // The main window's client area on the screen.
  ScreenRect Client() {
    ScreenRect rect;
    qv_test::window_origin(window_, rect.x, rect.y);
    qv_test::window_size(window_, rect.width, rect.height);
    return rect;
  }

  // The largest viewable child window of the main window: the shown
  // engine's page area (client coordinates).
  qv_test::ClientRect PageArea() {
    qv_test::ClientRect best;
    for (const qv_test::child_window& child : qv_test::child_windows(window_)) {
      if (!child.viewable || child.width <= 1 || child.height <= 1) continue;
      if (child.width * child.height > best.width * best.height)
        best = {child.x, child.y, child.width, child.height};
    }
    return best;
  }

  // The pixels of the ribbon's Back and of the quick-access row's.
  std::vector<std::uint32_t> BackLook(bool quickAccess) {
    const qv_test::ClientRect back = quickAccess ? quick_button(ID_BACK) : ribbon_button(ID_BACK);
    if (back.empty()) return {};
    // The picture: the quick-access button's middle, the ribbon button's
    // upper part (its caption below).
    const int x = back.centre_x();
    const int y = quickAccess ? back.centre_y() : back.y + back.height / 3;
    const int half = quickAccess ? 8 : 12;
    return qv_test::capture_screen(x_ + x - half, y_ + y - half, 2 * half, 2 * half).pixels;
  }

  // The height the test engine's browser was last given (its journal's
  // last SetPositionAndSize); 0 before any.
  int BrowserHeight() {
    int height = 0;
    for (const std::string& line : journal()) {
      if (line.rfind("SetPositionAndSize ", 0) != 0) continue;
      int handle = 0, x = 0, y = 0, width = 0, h = 0;
      if (std::sscanf(line.c_str(), "SetPositionAndSize %d %d %d %d %d", &handle, &x, &y, &width, &h) == 5)
        height = h;
    }
    return height;
  }

  // The toolkit's tips on the screen: mapped override-redirect windows
  // larger than a pixel (the toolkit keeps a 1 x 1 one off the screen; no
  // menu is open while these are looked for).
  static std::vector<ScreenRect> TipWindows() {
    std::vector<ScreenRect> tips;
    std::istringstream lines(qv_test::output_of("/usr/bin/xwininfo", {"-root", "-children"}));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t id = line.find("0x");
      if (id == std::string::npos || line.find_first_not_of(' ') != id) continue;
      // "  0x6003cb (has no name): ()  140x45+665+252  +665+252"
      ScreenRect rect;
      const std::size_t geometry = line.find(")  ");
      if (geometry == std::string::npos || std::sscanf(line.c_str() + geometry + 3, "%dx%d+%d+%d",
                                                       &rect.width, &rect.height, &rect.x, &rect.y) != 4)
        continue;
      if (rect.width <= 1 || rect.height <= 1 || rect.x < 0 || rect.y < 0) continue;
      const std::string info =
          qv_test::output_of("/usr/bin/xwininfo", {"-id", line.substr(id, line.find(' ', id) - id)});
      if (info.find("Override Redirect State: yes") != std::string::npos &&
          info.find("Map State: IsViewable") != std::string::npos)
        tips.push_back(rect);
    }
    return tips;
  }

  // The program's mapped client window of the title; 0 when none.
  unsigned long WindowTitled(const std::string& title) {
    for (unsigned long window : qv_test::client_windows_of(program_->pid()))
      if (qv_test::is_viewable(window) && qv_test::window_title(window) == title) return window;
    return 0;
  }

  // Whether a tip shows while the pointer rests on a client position (moved
  // by a pixel now and then: the toolkit shows a tip once the pointer rests
  // after a move).
  bool TipShowsOn(int x, int y) {
    int nudge = 0;
    return eventually([&] {
      nudge = 1 - nudge;
      return PointerTo(x + nudge, y) && eventually([] { return !TipWindows().empty(); }, 2000ms);
    });
  }

  bool PointerTo(int x, int y) { return xdo({"mousemove", std::to_string(x_ + x), std::to_string(y_ + y)}); }

  qv_test::page_server site{
      {{"/short", "<html><body style='margin:0;background:#7A2E8C'>short</body></html>"}}};
  // The test engine's page is shorter than its view.
  qv_test::scoped_env shortTestPage{
      "QV_TESTENGINE_PARAMETERS",
      ("short_name=Test\npage_size=1024,200\njournal_file=" + dir.file("journal.txt") + "\n").c_str()};
  int errors_ = -1;
};

TEST_F(WindowsProgramTest, DisabledBackOptionsDialogAndMaximisedPage) {
  write_config();
  ASSERT_TRUE(StartKeepingErrors());

  // Only the home page in the history: Back is disabled. Once a second page
  // is open it is enabled, and looks it.
  ASSERT_TRUE(PointerTo(5, 300));
  const std::vector<std::uint32_t> disabledBack = BackLook(false);
  const std::vector<std::uint32_t> disabledQuickBack = BackLook(true);
  ASSERT_FALSE(disabledBack.empty());
  ASSERT_FALSE(disabledQuickBack.empty());
  ASSERT_TRUE(type_address(site.url("/short")));
  ASSERT_TRUE(webkit_shows(kShort));
  EXPECT_TRUE(eventually([&] { return BackLook(false) != disabledBack; }))
      << "an enabled Back looks as the disabled one did";
  EXPECT_TRUE(eventually([&] { return BackLook(true) != disabledQuickBack; }))
      << "the quick-access row's enabled Back looks as the disabled one did";

  // The Options dialog from its ribbon button: first the button's tip
  // shows, as the pointer rests on it.
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon_tab("Options"));
  const qv_test::ClientRect optionsButton = ribbon_button(ID_OPTIONS);
  ASSERT_FALSE(optionsButton.empty());
  const int optionsX = optionsButton.centre_x(), optionsY = optionsButton.y + optionsButton.height / 3;
  ASSERT_TRUE(TipShowsOn(optionsX, optionsY));
  const std::size_t errorsBefore = Errors().size();
  ASSERT_TRUE(xdo({"click", "1"}));
  unsigned long dialog = 0;
  ASSERT_TRUE(eventually([&] { return (dialog = WindowTitled("Options")) != 0; }));
  const ScreenRect main = Client();
  ScreenRect options;
  ASSERT_TRUE(eventually([&] {
    return qv_test::window_origin(dialog, options.x, options.y) &&
           qv_test::window_size(dialog, options.width, options.height) && options.width > 100;
  }));
  EXPECT_LE(std::abs((main.x + main.width / 2) - (options.x + options.width / 2)), 20)
      << "the dialog stands at " << options.x << " over a main window at " << main.x;
  EXPECT_LE(std::abs((main.y + main.height / 2) - (options.y + options.height / 2)), 30)
      << "the dialog stands at " << options.y << " over a main window at " << main.y;
  // The pointer moves on over the button while the dialog is open: no tip
  // shows. The toolkit shows a tip half a second after the pointer rests;
  // four times that passes without one.
  ASSERT_TRUE(PointerTo(optionsX + 2, optionsY));
  ASSERT_TRUE(PointerTo(optionsX + 3, optionsY));
  EXPECT_FALSE(eventually([] { return !TipWindows().empty(); }, 2000ms)) << "a tip shows over the dialog";
  const std::string errors = Errors().substr(errorsBefore);
  EXPECT_EQ(errors.find("Gtk-CRITICAL"), std::string::npos) << errors;

  // Closed, the main window shows its tips again.
  ASSERT_TRUE(xdo({"key", "Escape"}));
  ASSERT_TRUE(eventually([&] { return WindowTitled("Options") == 0; }));
  EXPECT_TRUE(TipShowsOn(optionsX, optionsY)) << "no tip once the dialog closed";

  // Maximised, the test engine's page, shorter than its view and so
  // stretched to the view's height, is stretched to the taller view.
  ASSERT_TRUE(show_test_engine());
  qv_test::ClientRect before;
  ASSERT_TRUE(eventually([&] {
    before = PageArea();
    return !before.empty() && BrowserHeight() >= before.height;
  })) << "the page is "
      << BrowserHeight() << " high in a page area " << before.height << " high";
  ASSERT_TRUE(qv_test::request_maximise(window_));
  qv_test::ClientRect after;
  ASSERT_TRUE(eventually([&] {
    after = PageArea();
    return after.height > before.height + 100;
  }));
  EXPECT_TRUE(eventually([&] { return BrowserHeight() >= PageArea().height; }))
      << "the page keeps its height of " << BrowserHeight() << " in a page area " << after.height << " high";
}

// The main window moved and sized by the user opens there and so at the
// next start; closed maximised, it opens maximised, and goes back to where
// it was when the user restores it.
TEST_F(WindowsProgramTest, TheMainWindowOpensWhereAsLargeAndAsMaximisedAsItWasClosed) {
  const auto startProgram = [&] {
    window_ = 0;
    program_ = std::make_unique<qv_test::child_process>(kProgram, std::vector<std::string>{});
    return wait_for_window_and_origin();
  };
  const auto closeProgram = [&] {
    int exitCode = -1;
    return close_program(exitCode) && exitCode == 0;
  };
  write_config("RestrictedPlugins=webkit.so\n");
  ASSERT_TRUE(startProgram());
  // Where the user puts it: 900 x 640, away from the corner.
  ScreenRect placed;
  ASSERT_TRUE(eventually([&] {
    xdo({"windowsize", std::to_string(window_), "900", "640"});
    xdo({"windowmove", std::to_string(window_), "60", "40"});
    placed = Client();
    return placed.width == 900 && placed.height == 640 && placed.x > 30 && placed.x < 120;
  })) << "the window is at "
      << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height;
  ASSERT_TRUE(qv_test::eventually(
      [&] {
        const ScreenRect now = Client();
        return now.x == placed.x && now.y == placed.y && now.width == 900 && now.height == 640;
      },
      5000ms));
  ASSERT_TRUE(closeProgram());
  EXPECT_NE(qv_test::read_text_file(dir.file("config/Quenvar/profile.ini")).find("MainWindowState="),
            std::string::npos);

  ASSERT_TRUE(startProgram());
  ScreenRect reopened;
  EXPECT_TRUE(eventually([&] {
    reopened = Client();
    return reopened.x == placed.x && reopened.y == placed.y && reopened.width == 900 &&
           reopened.height == 640;
  })) << "opened at "
      << reopened.x << "," << reopened.y << " " << reopened.width << "x" << reopened.height << ", closed at "
      << placed.x << "," << placed.y << " 900x640";

  // Maximised and closed: maximised at the next start.
  ASSERT_TRUE(qv_test::request_maximise(window_));
  ScreenRect maximised;
  ASSERT_TRUE(eventually([&] {
    maximised = Client();
    return maximised.width > 1100 && maximised.height > 800;
  }));
  ASSERT_TRUE(closeProgram());
  ASSERT_TRUE(startProgram());
  EXPECT_TRUE(eventually([&] {
    const ScreenRect now = Client();
    return now.width == maximised.width && now.height == maximised.height;
  })) << "not maximised at the start";
  // Restored by the user: where it was before it was maximised.
  ASSERT_TRUE(qv_test::request_unmaximise(window_));
  EXPECT_TRUE(eventually([&] {
    const ScreenRect now = Client();
    return now.x == placed.x && now.y == placed.y && now.width == 900 && now.height == 640;
  })) << "restored at "
      << Client().x << "," << Client().y << " " << Client().width << "x" << Client().height;
  ASSERT_TRUE(closeProgram());
}

// Keys pressed right after a start with the state a run before saved, before
// any click, reach a widget that is shown: the web tool's tab restored at
// the start took the keyboard into the strip of its pane, never shown, and
// each key then went nowhere (the toolkit's failed check on standard error
// for each, and Ctrl+E showed no editor).
TEST_F(WindowsProgramTest, KeysPressedRightAfterASecondStartReachAShownWidget) {
  {
    std::ofstream out(dir.file("config/Quenvar/config.ini"), std::ios::binary);
    out << "Version=1\nHomePage=" << server.url("/home") << "\nStartup=0\nLastWorkspace=0\n";
  }
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_TRUE(LaunchKeepingErrors());
    ASSERT_TRUE(eventually([&] { return !find_address_field().empty(); }, 60000ms));
    ASSERT_TRUE(activate());
    ASSERT_TRUE(xdo({"key", "shift", "ctrl", "shift"}));
    // Ctrl+E shows the editor.
    ASSERT_EQ(WindowTitled("Editor"), 0u);
    ASSERT_TRUE(xdo({"key", "ctrl+e"}));
    EXPECT_TRUE(eventually([&] { return WindowTitled("Editor") != 0; }, 10000ms)) << "Ctrl+E did nothing";
    int exitCode = -1;
    ASSERT_TRUE(close_program(exitCode));
    EXPECT_EQ(exitCode, 0);
    const std::string errors = Errors();
    EXPECT_EQ(errors.find("Gtk-CRITICAL"), std::string::npos) << errors;
  }
}

}  // namespace
