// The main frame's timer and commands in the real program, run from the
// test tree with the test engine and WebKit in the first tab's View, driven
// with clicks and keys as a user drives them: saves in a tracked project's
// folder become one reload, the Design, View and Compare buttons switch the
// tab's workspace, the Options page's Ribbon check box folds the ribbon to
// its tabs and back, the Editor command starts the external editor of the
// options, which is reaped once it ends, and Insert Guide puts the typed
// guide over both engines' pages and on their rulers, each engine's in its
// own tab. What the user sees is read from the screen, what each engine was
// asked from the test engine's journal and the page server's log.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "app/shell/project_file.h"
#include "tests/app/shell/program_session.h"

namespace {

using namespace std::chrono_literals;
using qv_test::ProgramLayout;

// Client positions of the areas these tests read, at the desktop's
// default font (see ProgramLayout); the controls they click are found in
// the program's geometry report.
// The address bar's field, inside its frame.
constexpr int kFieldLeft = 320, kFieldTop = 197, kFieldWidth = 440, kFieldHeight = 14;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// A checked button of the ribbon and of the strip.
constexpr std::uint32_t kCheckedBlue = 0x87B5EE;
// The View workspace's active tab with its rulers shown (every engine's tab
// alike): the horizontal ruler at kRulerTop across the window, the vertical
// one at kRulerLeft, the page at kPageTop and kPageLeft (page position 0).
constexpr int kRulerTop = 225, kPageTop = 245;
constexpr int kRulerLeft = 3, kPageLeft = 23;
// The guide lines' colour at rest, and the rulers' background.
constexpr std::uint32_t kGuideRed = 0xFF0000, kRulerColour = 0xFBFBFF;
// A point in WebKit's page, and the view menu's "Rulers" from there.
constexpr int kWebKitPageX = 768, kWebKitPageY = 465, kRulersItemDX = 47, kRulersItemDY = 92;

class MainFrameCommandsProgramTest : public qv_test::ProgramSession {
 protected:
  // White pixels of the address bar's field: it is shown.
  int field_white() {
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + kFieldLeft, y_ + kFieldTop, kFieldWidth, kFieldHeight);
    return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, kWhite, 4);
  }
  // WebKit's page colour in a band just under the ribbon's tabs, where the
  // ribbon's panels are while it is pinned and the views once it is folded.
  int page_under_tabs() {
    const qv_test::screen_image image = qv_test::capture_screen(x_ + 560, y_ + 130, 440, 50);
    return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, kHomeColour, 6);
  }
  // Pixels of a strip button's checked look (the ribbon's pressed blue),
  // around the middle of the button of the command.
  int checked_pixels(int commandId) {
    const qv_test::ClientRect button = control(commandId);
    if (button.empty()) return 0;
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + button.centre_x() - 12, y_ + button.centre_y() - 6, 24, 12);
    return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, kCheckedBlue, 10);
  }
  // Whether the Options page's Ribbon check box shows its check (the
  // selection blue of a checked box).
  bool ribbon_box_checked() { return box_checked(ID_TOGGLE_RIBBON); }
  bool box_checked(int commandId) {
    const qv_test::ClientRect box = control(commandId);
    if (box.empty()) return false;
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + box.x, y_ + box.y, std::min(box.width, box.height + 4), box.height);
    return !image.empty() &&
           image.count(image.x, image.y, image.width, image.height, ProgramLayout::kSelection, 24) > 40;
  }
  // The lowest client row where WebKit's page shows across the middle of
  // its column; -1 when it shows nowhere.
  int page_bottom() {
    int width = 0, height = 0;
    if (!qv_test::window_size(window_, width, height)) return -1;
    const int left = page_area().x + page_area().width * 3 / 4 - 20;
    const qv_test::screen_image image = qv_test::capture_screen(x_ + left, y_, 40, height);
    if (image.empty()) return -1;
    for (int row = height - 1; row >= 0; --row) {
      if (image.count(image.x, image.y + row, 40, 1, kHomeColour, 6) >= 30) return row;
    }
    return -1;
  }
  // Guide-red pixels of a client rectangle.
  int red_in(int left, int top, int width, int height) {
    const qv_test::screen_image image = qv_test::capture_screen(x_ + left, y_ + top, width, height);
    return image.empty() ? -1 : image.count(image.x, image.y, image.width, image.height, kGuideRed, 8);
  }
  // The rulers' background in the active tab: the horizontal ruler across
  // the page's width, the vertical one down its left edge.
  bool rulers_shown() {
    const qv_test::screen_image image = qv_test::capture_screen(x_, y_ + kRulerTop, 1024, 420);
    return !image.empty() && image.count(x_ + kPageLeft, image.y, 900, 20, kRulerColour, 2) > 9000 &&
           image.count(x_ + kRulerLeft, y_ + kPageTop, 20, 400, kRulerColour, 2) > 4000;
  }
  // A horizontal guide at page position p over the active tab's page: one
  // red row across the page (a vertical guide may cross it, so the rows
  // beside it may hold a pixel or two), and its marker on the vertical
  // ruler beside it.
  bool horizontal_guide_at(int p) {
    const int y = kPageTop + p;
    return red_in(kPageLeft + 10, y, 900, 1) == 900 && red_in(kPageLeft + 10, y - 3, 900, 2) < 6 &&
           red_in(kPageLeft + 10, y + 2, 900, 2) < 6 && red_in(kRulerLeft, y - 5, 20, 11) > 10;
  }
  // A vertical guide at page position p: one red column down the page and
  // its marker on the horizontal ruler above it.
  bool vertical_guide_at(int p) {
    const int x = kPageLeft + p;
    return red_in(x, kPageTop + 20, 1, 300) == 300 && red_in(x - 3, kPageTop + 20, 2, 300) < 6 &&
           red_in(x + 2, kPageTop + 20, 2, 300) < 6 && red_in(x - 5, kRulerTop, 11, 20) > 10;
  }
  // Activates each engine's tab in turn (WebKit's, then the test engine's,
  // as a user clicks their labels) and checks there what check says, for
  // as long as the engine may take to draw its page again. A click the tab
  // strip did not take is made again, told by the page the tab shows:
  // WebKit's colour, or the test engine's grey band and none of WebKit's.
  void in_each_tab(const char* what, const std::function<bool()>& check) {
    const struct {
      const char* name;
      bool webkit;
    } tabs[] = {{"WebKit's tab", true}, {"the test engine's tab", false}};
    for (const auto& tab : tabs) {
      SCOPED_TRACE(tab.name);
      bool shown = false;
      for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
        ASSERT_TRUE(tab.webkit ? show_webkit() : show_test_engine());
        shown = qv_test::eventually([&] { return tab_shows(tab.webkit); }, 3000ms);
      }
      ASSERT_TRUE(shown) << "the tab did not show its page";
      EXPECT_TRUE(qv_test::eventually(check, 60000ms)) << what;
    }
  }
  bool tab_shows(bool webkit) {
    const qv_test::screen_image image = qv_test::capture_screen(x_ + kPageLeft, y_ + kPageTop, 900, 400);
    if (image.empty()) return false;
    const int green = image.count(image.x, image.y, image.width, image.height, kHomeColour, 6);
    if (webkit) return green > 20000;
    return green == 0 && image.count(image.x, image.y, image.width, 40, kTestBand, 2) > 10000;
  }
  // Whether the Insert Guide dialog is on the screen.
  bool guide_dialog_shown() {
    for (unsigned long window : qv_test::client_windows_of(program_->pid()))
      if (qv_test::is_viewable(window) && qv_test::window_title(window) == "Insert Guide") return true;
    return false;
  }
  // Opens the dialog (with the shortcut or the ribbon's button), types the
  // position, and closes it with the keys given (Return for OK, Escape for
  // Cancel, Tab and an arrow before them to choose an orientation).
  void insert_guide(bool shortcut, const std::string& position, const std::vector<std::string>& keys) {
    ASSERT_TRUE(activate());
    if (shortcut) {
      ASSERT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+g"}));
    } else {
      ASSERT_TRUE(click_ribbon(ID_GUIDE_INSERT));
    }
    ASSERT_TRUE(qv_test::eventually([&] { return guide_dialog_shown(); }, 60000ms)) << "no dialog";
    ASSERT_TRUE(other_window_active()) << "the dialog never gets the keyboard";
    ASSERT_TRUE(xdo({"type", "--delay", "2", position}));
    for (const std::string& key : keys) ASSERT_TRUE(xdo({"key", key}));
    ASSERT_TRUE(qv_test::eventually([&] { return !guide_dialog_shown(); }, 60000ms)) << "the dialog stays";
  }

  // The process's state letter from /proc ('Z' a zombie); 0 once it is gone.
  static char process_state(pid_t pid) {
    const std::string stat = qv_test::read_text_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
  }
};

// Two saves in a tracked project's folder within one 200 ms period: the
// page is reloaded once without the cache, in both engines.
TEST_F(MainFrameCommandsProgramTest, TwoSavesInTheTrackedFolderReloadThePageOnce) {
  const std::string site = dir.file("site");
  ASSERT_EQ(::mkdir(site.c_str(), 0700), 0);
  {
    std::ofstream list(dir.file("config/Quenvar/prjmdata.dat"), std::ios::binary);
    list << project_file::Write({{u"Site", std::u16string(site.begin(), site.end())}});
  }
  write_config("TrackedProject=Site\nAutoRefresh=1\n");
  ASSERT_TRUE(start());
  ASSERT_TRUE(journal_has(call("LoadUri", server.url("/home"))));
  const std::size_t mark = journal().size();
  const std::size_t pages = requests_of("/home");

  for (const char* text : {"<p>one</p>", "<p>two</p>"}) std::ofstream(site + "/index.html") << text;
  ASSERT_TRUE(journal_has(call("Reload", "0"), mark));
  ASSERT_TRUE(qv_test::eventually([&] { return requests_of("/home") == pages + 1; }, 60000ms));
  // A refresh from the keyboard afterwards: once it has reached both
  // engines, a second reload of the saves would have too.
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_address());
  ASSERT_TRUE(xdo({"key", "F5"}));
  ASSERT_TRUE(journal_has(call("Reload", "1"), mark));
  ASSERT_TRUE(qv_test::eventually([&] { return requests_of("/home") == pages + 2; }, 60000ms));
  ASSERT_TRUE(webkit_shows(kHomeColour));
  const std::vector<std::string> lines = journal();
  EXPECT_EQ(std::count(lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end(), call("Reload", "0")),
            1)
      << "two saves, one reload";
  EXPECT_EQ(requests_of("/home"), pages + 2);
}

// The strip's Design, View and Compare buttons switch the tab's workspace:
// Design and Compare show no engine's page here, View shows both; in
// Compare the address bar and Go are gone. The current mode's button is
// drawn checked, the others not. The main window's shortcuts work at once
// after each switch, by a click or by a key: the keyboard held in the
// workspace left goes with it, and the new workspace takes it.
TEST_F(MainFrameCommandsProgramTest, TheWorkspaceButtonsSwitchTheTabsMode) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(activate());
  ASSERT_GT(field_white(), 2000) << "the address bar shows in View";
  const struct {
    const char* mode;
    int button;
    bool page;
    bool addressBar;
  } modes[] = {{"Design", ID_WORKSPACE_DESIGN, false, true},
               {"View", ID_WORKSPACE_VIEW, true, true},
               {"Compare", ID_WORKSPACE_COMPARE, false, false}};
  // The tab shows a mode: its page and address bar, its button alone
  // checked (the pointer away from the strip, so no button is drawn
  // hovered).
  const auto expect_mode = [&](int mode) {
    SCOPED_TRACE(modes[mode].mode);
    ASSERT_TRUE(qv_test::eventually(
        [&] { return modes[mode].page ? webkit_count(kHomeColour) > 20000 : webkit_count(kHomeColour) == 0; },
        60000ms));
    ASSERT_TRUE(
        qv_test::eventually([&] { return modes[mode].addressBar == (field_white() > 2000); }, 60000ms))
        << "white pixels of the address bar: " << field_white();
    ASSERT_TRUE(qv_test::eventually(
        [&] {
          for (int other = 0; other < 3; ++other)
            if ((checked_pixels(modes[other].button) > 100) != (other == mode)) return false;
          return true;
        },
        60000ms))
        << "checked pixels of Design, View, Compare: " << checked_pixels(ID_WORKSPACE_DESIGN) << ", "
        << checked_pixels(ID_WORKSPACE_VIEW) << ", " << checked_pixels(ID_WORKSPACE_COMPARE);
  };
  constexpr int kDesign = 0, kView = 1, kCompare = 2;
  const struct {
    const char* step;
    // The buttons clicked, in order, and the modes they show.
    std::vector<int> clicks;
    // Keys typed then, and the mode they lead to; Ctrl+L and F6 select the
    // address bar's text.
    std::vector<std::string> keys;
    int after;
    bool addressSelected;
  } steps[] = {
      {"Design clicked, F10", {kDesign}, {"F10"}, kView, false},
      {"Compare clicked, F9", {kCompare}, {"F9"}, kDesign, false},
      {"Compare clicked, F10", {kCompare}, {"F10"}, kView, false},
      {"Design and View clicked, Ctrl+L", {kDesign, kView}, {"ctrl+l"}, kView, true},
      // The keyboard in the address bar, which Compare hides.
      {"Compare by F11 from the address bar, F10", {}, {"F11", "F10"}, kView, false},
      {"Compare and View clicked, F6", {kCompare, kView}, {"F6"}, kView, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    for (int mode : step.clicks) {
      ASSERT_TRUE(click_control(modes[mode].button));
      ASSERT_TRUE(xdo({"mousemove", "0", "0"}));
      ASSERT_NO_FATAL_FAILURE(expect_mode(mode));
    }
    if (step.addressSelected) ASSERT_FALSE(address_selected());
    for (const std::string& key : step.keys) ASSERT_TRUE(xdo({"key", "--clearmodifiers", key}));
    ASSERT_NO_FATAL_FAILURE(expect_mode(step.after));
    if (step.addressSelected)
      EXPECT_TRUE(qv_test::eventually([&] { return address_selected(); }, 60000ms))
          << "the address bar's text";
  }
}

// The Options page's Ribbon check box folds the ribbon to its tabs (the
// views move up under them); the page the folded ribbon drops down shows the
// box clear, and checking it there pins the ribbon again.
TEST_F(MainFrameCommandsProgramTest, TheRibbonCheckBoxFoldsTheRibbonToItsTabsAndBack) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(activate());
  ASSERT_EQ(page_under_tabs(), 0) << "the pinned ribbon covers the band";
  ASSERT_TRUE(click_ribbon_tab("Options"));
  ASSERT_TRUE(qv_test::eventually([&] { return ribbon_box_checked(); }, 60000ms));
  ASSERT_TRUE(click_control(ID_TOGGLE_RIBBON));
  EXPECT_TRUE(qv_test::eventually([&] { return page_under_tabs() > 10000; }, 60000ms))
      << "the ribbon did not fold";
  EXPECT_TRUE(webkit_shows(kHomeColour));

  // The folded ribbon drops its page down over the views, the box clear.
  ASSERT_TRUE(click_ribbon_tab("Options"));
  ASSERT_TRUE(qv_test::eventually([&] { return page_under_tabs() == 0; }, 60000ms))
      << "the page did not drop down";
  EXPECT_TRUE(qv_test::eventually([&] { return !ribbon_box_checked(); }, 60000ms))
      << "the box says the folded ribbon is pinned";
  ASSERT_TRUE(click_control(ID_TOGGLE_RIBBON));
  EXPECT_TRUE(qv_test::eventually([&] { return ribbon_box_checked(); }, 60000ms));
  // Pinned: a click into the views leaves the panels where they are (a
  // dropped-down page would fold away).
  ASSERT_TRUE(click(page_area().x + page_area().width / 4, page_area().bottom() - 60));
  EXPECT_TRUE(qv_test::eventually([&] { return field_white() > 2000; }, 60000ms))
      << "the strip is back under the ribbon";
  EXPECT_EQ(page_under_tabs(), 0) << "the ribbon was not pinned again";
}

// The Editor button with the external editor on starts the program of the
// options (a path with a blank and a quote) with its path alone; once it
// ends it is reaped, no zombie is left, and the program goes on.
TEST_F(MainFrameCommandsProgramTest, TheEditorButtonStartsTheExternalEditorWhichIsReaped) {
  const std::string folder = dir.file("my editor's");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string editor = folder + "/edit it";
  const std::string record = dir.file("editor.txt");
  const std::string release = dir.file("release");
  ASSERT_EQ(::mkfifo(release.c_str(), 0600), 0);
  {
    // Writes its pid, $0 and its arguments, then waits for the test.
    std::ofstream script(editor, std::ios::binary);
    script << "#!/bin/sh\nprintf '%s\\n' \"$$\" \"$0\" \"$#\" \"$@\" > '" << record << ".part'\nmv '"
           << record << ".part' '" << record << "'\nread line < '" << release << "'\n";
  }
  ASSERT_EQ(::chmod(editor.c_str(), 0700), 0);
  write_config("ExternalEditor=1\nExternalEditorPath=" + editor + "\n");
  ASSERT_TRUE(start());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon(ID_EDITOR));
  ASSERT_TRUE(qv_test::eventually([&] { return !qv_test::read_text_file(record).empty(); }, 60000ms))
      << "the editor did not start";
  const std::vector<std::string> seen = qv_test::lines_of(qv_test::read_text_file(record));
  ASSERT_GE(seen.size(), 3u);
  const pid_t pid = static_cast<pid_t>(std::stol(seen[0]));
  EXPECT_EQ(seen[1], editor);
  EXPECT_EQ(seen[2], "0") << "no arguments";
  EXPECT_NE(process_state(pid), 0) << "it runs until released";

  // Released: it ends and is reaped, not left as a zombie.
  const int end = ::open(release.c_str(), O_WRONLY);
  ASSERT_GE(end, 0);
  ASSERT_EQ(::write(end, "x\n", 2), 2);
  ::close(end);
  EXPECT_TRUE(qv_test::eventually([&] { return process_state(pid) == 0; }, 60000ms))
      << "state " << process_state(pid);
  // The program goes on.
  ASSERT_TRUE(type_address(server.url("/a")));
  EXPECT_TRUE(webkit_shows(kPageA));
}

// Insert Guide needs the rulers, which View hides at first: its shortcut
// opens nothing until the view's menu shows them (in every engine's tab).
// Then, from the shortcut and from the ribbon, the typed position becomes a
// red guide line of one pixel over each engine's page, in its own tab, and
// a marker on its rulers; Cancel adds nothing; the orientation chosen is
// preselected the next time.
TEST_F(MainFrameCommandsProgramTest, InsertGuidePutsTheTypedGuideOverBothPagesAndOnTheRulers) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(activate());
  ASSERT_FALSE(rulers_shown());
  ASSERT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+g"}));
  // The rulers from the view's menu: were the dialog open, its modality
  // would keep the menu from opening.
  ASSERT_TRUE(click(kWebKitPageX, kWebKitPageY, "3"));
  ASSERT_TRUE(qv_test::eventually(
      [&] {
        const qv_test::screen_image image =
            qv_test::capture_screen(x_ + kWebKitPageX + 4, y_ + kWebKitPageY + 4, 60, 40);
        return !image.empty() && image.count(image.x, image.y, 60, 40, kHomeColour, 6) < 60 * 40 / 4;
      },
      60000ms))
      << "the view's menu covers the page at the pointer";
  ASSERT_TRUE(click(kWebKitPageX + kRulersItemDX, kWebKitPageY + kRulersItemDY));
  ASSERT_TRUE(qv_test::eventually([&] { return rulers_shown(); }, 60000ms)) << "the rulers did not show";
  EXPECT_FALSE(guide_dialog_shown()) << "Insert Guide opened without rulers";
  in_each_tab("the rulers and no guide yet",
              [&] { return rulers_shown() && red_in(0, kRulerTop, 1024, 420) == 0; });

  // The shortcut, the orientation preselected (horizontal), OK.
  insert_guide(true, "120", {"Return"});
  in_each_tab("a horizontal guide at 120", [&] { return horizontal_guide_at(120); });

  // The ribbon's button, Vertical chosen, OK.
  insert_guide(false, "200", {"Tab", "Down", "Return"});
  in_each_tab("a vertical guide at 200, the first guide staying",
              [&] { return vertical_guide_at(200) && horizontal_guide_at(120); });

  // Cancel: nothing is added. The next OK, with the orientation left as
  // preselected, gives a vertical guide: Vertical was kept.
  insert_guide(true, "300", {"Escape"});
  insert_guide(true, "250", {"Return"});
  in_each_tab("the kept orientation is vertical: a vertical guide at 250, the others staying", [&] {
    return vertical_guide_at(250) && vertical_guide_at(200) && horizontal_guide_at(120) &&
           // Only the horizontal guide at 120 crosses the columns around
           // 300, and only the vertical guides the rows around 300.
           red_in(kPageLeft + 300 - 2, kPageTop + 20, 5, 300) <= 5 &&
           red_in(kPageLeft + 10, kPageTop + 300 - 2, 900, 5) <= 2 * 5;
  });
  EXPECT_NE(qv_test::read_text_file(dir.file("config/Quenvar/profile.ini")).find("AddGuideOrientation=1"),
            std::string::npos)
      << "the orientation is stored for the next start";
}

}  // namespace

// The Options page's Status Bar check box: checked while the status bar
// shows; a click hides the bar and the views take over its rows (WebKit's
// page reaches lower), the box clear; a second click brings the bar back
// with the views where they were, the box checked.
TEST_F(MainFrameCommandsProgramTest, TheStatusBarCheckBoxHidesAndShowsTheStatusBar) {
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(activate());
  int withBar = -1;
  ASSERT_TRUE(
      qv_test::eventually([&] { return (withBar = page_bottom()) > ProgramLayout::kViewsTop; }, 60000ms));
  ASSERT_TRUE(click_ribbon_tab("Options"));
  ASSERT_TRUE(qv_test::eventually([&] { return box_checked(ID_VIEW_STATUS_BAR); }, 60000ms))
      << "the box says the shown status bar is hidden";

  ASSERT_TRUE(click_control(ID_VIEW_STATUS_BAR));
  EXPECT_TRUE(qv_test::eventually([&] { return page_bottom() >= withBar + 15; }, 60000ms))
      << "the views did not take over the bar's rows: bottom " << page_bottom() << ", was " << withBar;
  EXPECT_TRUE(qv_test::eventually([&] { return !box_checked(ID_VIEW_STATUS_BAR); }, 60000ms));
  EXPECT_TRUE(ribbon_box_checked()) << "the Ribbon box changed with it";

  ASSERT_TRUE(click_control(ID_VIEW_STATUS_BAR));
  EXPECT_TRUE(qv_test::eventually([&] { return box_checked(ID_VIEW_STATUS_BAR); }, 60000ms));
  EXPECT_TRUE(qv_test::eventually([&] { return page_bottom() == withBar; }, 60000ms))
      << "bottom " << page_bottom() << ", was " << withBar;
}
