#pragma once

// The real program run from the test tree on the private display, driven
// as a user drives it: clicks on the ribbon's buttons and the address bar,
// keys typed with xdotool, and read back through screenshots, the test
// engine's journal file, the page server's log and the per-user files.
//
//   class MyTest : public qv_test::ProgramSession {};
//   TEST_F(MyTest, X) {
//     write_config();
//     ASSERT_TRUE(start());
//     type_address(server.url("/a"));
//     ASSERT_TRUE(webkit_shows(kGreen));
//   }
//
// Targets are found from the window's own geometry, so that another font
// or theme does not move a click: the page area is the window the X server
// has for the active engine (the one window of the layout it knows, as it
// holds the engine's process's window), the engine tabs are the labels
// drawn under it and the address field is the white field above it. The
// ribbon's buttons, its pages' tabs, the quick-access row and the strip's
// controls are drawn inside windows of the toolkit the X server does not
// know apart: the program writes where each lies (its geometry report,
// asked for with QV_LAYOUT_REPORT, the file layout.txt of the session's
// folder), and the session clicks there:
//
//   ASSERT_TRUE(click_ribbon(ID_BACK));            // a ribbon button
//   ASSERT_TRUE(click_ribbon("TestA"));            // an engine's, by caption
//   ASSERT_TRUE(click_ribbon_tab("Options"));      // a page's tab
//   ASSERT_TRUE(click_control(ID_WORKSPACE_VIEW)); // the strip, edits, combos
//   ASSERT_TRUE(click_quick(ID_FILE_MENU_BUTTON)); // the quick-access row
//
// ribbon_button(), control() and the others give the rectangle itself. A
// workspace change rebuilds some panels: the report follows at the
// program's next idle time.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/history_file.h"
#include "app/shell/ribbon_ids.h"
#include "app/shell/shell_ids.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validator_stub.h"
#include "tests/support/window_capture.h"
#include "tools/utf_conversion.h"

namespace qv_test {

// A rectangle in the main window's client coordinates.
struct ClientRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  int centre_x() const { return x + width / 2; }
  int centre_y() const { return y + height / 2; }
};

// One line of the program's geometry report: what (kind "button" for a
// ribbon panel's button, "quick" for the quick-access row's, "control" for
// the other windows of the panels and the strip, "tab" for a ribbon page's
// tab), its command id (a tab's page index), where in the main window's
// client area, and its caption.
struct LayoutElement {
  std::string kind;
  int id = 0;
  ClientRect rect;
  std::string caption;
};

inline std::vector<LayoutElement> parse_layout(const std::string& text) {
  std::vector<LayoutElement> elements;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    LayoutElement element;
    if (!(in >> element.kind >> element.id >> element.rect.x >> element.rect.y >> element.rect.width >>
          element.rect.height))
      continue;
    std::getline(in >> std::ws, element.caption);
    elements.push_back(element);
  }
  return elements;
}

// Fixed client positions of the main window's ribbon, from before the
// program reported its geometry (kept for tests that still click by
// them; ProgramSession's click_ribbon and the others find each target in
// the report instead), and the areas some cases read at the layout's own
// places.
struct ProgramLayout {
  static constexpr int kBackX = 25, kNextX = 67, kRefreshX = 115, kStopX = 164, kHomeX = 207;
  static constexpr int kNavigateY = 108;
  static constexpr int kFileX = 12, kFileY = 9;
  static constexpr int kGoX = 844;
  // Rows and columns inside the View workspace's page area: kColumn wide
  // areas at 0 and at kColumn both lie inside it.
  static constexpr int kViewsTop = 290, kViewsBottom = 640, kColumn = 512;
  // The row of the engine tabs' labels below the pages.
  static constexpr int kTabsY = 704;
  // The background of selected text.
  static constexpr std::uint32_t kSelection = 0x3584E4;
  // The red of the Stop button's picture.
  static constexpr std::uint32_t kStopRed = 0xDD1414;
};

inline std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ProgramSession : public ::testing::Test {
 protected:
  using milliseconds = std::chrono::milliseconds;

  void SetUp() override {
    // The screen is kept at a case's first failure, while the program still
    // shows what failed (a case goes on after a failed expectation and may
    // have closed the program by its end).
    static bool listening = false;
    if (!listening) {
      // Made during the first case: it learns that case's name now.
      auto* listener = new first_failure_screen;
      if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
        listener->OnTestStart(*info);
      ::testing::UnitTest::GetInstance()->listeners().Append(listener);
      listening = true;
    }
    ASSERT_TRUE(eventually([] { return window_manager_running(); }, milliseconds(60000)));
    for (const char* folder : {"run", "config", "config/Quenvar", "tmp"})
      ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0700), 0);
    // The page validation asks the session's stub, never the public service.
    std::ofstream(dir.file("config/Quenvar/profile.ini"), std::ios::binary)
        << "[Settings/WebTool]\nValidatorAddress=" << validator.address() << "\n";
  }

  void TearDown() override {
    if (program_ && !program_->wait_for_exit(milliseconds(0))) {
      if (window_ != 0) request_close(window_);
      if (!program_->wait_for_exit(milliseconds(60000))) program_->kill();
    }
  }

  // What the display showed when a case failed, kept for whoever reads the
  // failure: a screenshot of the whole screen and the X window tree, in
  // tests/failures of the build tree, named after the case (a later run's
  // failure of the case replaces it).
  static void save_screen(std::string name) {
    if (name.empty() || std::getenv("DISPLAY") == nullptr) return;
    const std::string folder = std::string(QV_TEST_BINARY_DIR) + "/failures";
    ::mkdir(folder.c_str(), 0755);
    // A parameterised case's names hold "/": the file stays in the folder.
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string stem = folder + "/" + name;
    child_process shot("/usr/bin/import", {"-window", "root", stem + ".png"});
    shot.wait_for_exit(milliseconds(30000));
    // The tree, then each of its windows' map state (the tree leaves it out).
    const std::string tree = output_of("/usr/bin/xwininfo", {"-root", "-tree"});
    std::ofstream out(stem + ".tree.txt");
    out << tree << "\nMap states:\n";
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t id = line.find("0x");
      if (id == std::string::npos || line.find_first_not_of(' ') != id) continue;
      const std::string window = line.substr(id, line.find(' ', id) - id);
      const std::string info = output_of("/usr/bin/xwininfo", {"-id", window});
      const std::size_t state = info.find("Map State: ");
      if (state != std::string::npos)
        out << window << " " << info.substr(state + 11, info.find('\n', state) - state - 11) << "\n";
    }
    std::fprintf(stderr, "the screen and the window tree at the failure: %s.png, %s.tree.txt\n", stem.c_str(),
                 stem.c_str());
  }

  // Saves the screen at the first failed check of each case. GoogleTest
  // reports a check's result while it holds its own lock, so the case's name
  // is taken when the case starts, never asked of GoogleTest then (asking
  // waited for that lock for good: a failed check hung the test).
  class first_failure_screen : public ::testing::EmptyTestEventListener {
   public:
    void OnTestStart(const ::testing::TestInfo& info) override {
      saved_ = false;
      name_ = std::string(info.test_suite_name()) + "." + info.name();
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
      if (!result.failed() || saved_) return;
      saved_ = true;
      save_screen(name_);
    }

   private:
    std::string name_;
    bool saved_ = false;
  };

  // config.ini of the per-user folder: View in the first tab, the server's
  // /home as the home page.
  void write_config(const std::string& extra = std::string()) {
    std::ofstream out(dir.file("config/Quenvar/config.ini"), std::ios::binary);
    out << "Version=1\nHomePage=" << server.url("/home") << "\nStartup=0\nLastWorkspace=1\n" << extra;
  }

  // Waits until the started program's main window is viewable and its
  // client origin known.
  bool wait_for_window_and_origin() {
    if (!eventually(
            [&] {
              for (unsigned long window : client_windows_of(program_->pid()))
                if (is_viewable(window) && window_title(window) == "Untitled - Quenvar") window_ = window;
              return window_ != 0;
            },
            milliseconds(60000)))
      return false;
    return eventually([&] { return client_origin(x_, y_); }, milliseconds(20000));
  }

  // Starts the program in a workspace of its first tab (0 Design, 1 View)
  // with the server's /home as the home page, and waits for its main window
  // only: a Design workspace shows no page area until a pane is turned on.
  bool start_in_workspace(int workspace) {
    {
      std::ofstream out(dir.file("config/Quenvar/config.ini"), std::ios::binary);
      out << "Version=1\nHomePage=" << server.url("/home") << "\nStartup=0\nLastWorkspace=" << workspace
          << "\n";
    }
    program_ = std::make_unique<child_process>(kProgram, std::vector<std::string>{});
    return wait_for_window_and_origin();
  }

  // Waits until the started program's main window is viewable, its client
  // origin known and its first page area and address field shown.
  bool wait_for_main_window() {
    if (!wait_for_window_and_origin()) return false;
    // The page area, once the first engine's view shows, and the address
    // field above it.
    return eventually([&] { return find_page_area(page_); }, milliseconds(60000)) &&
           eventually([&] { return !address_field().empty(); }, milliseconds(20000));
  }

  // The View workspace's page area (of the active engine tab), as found
  // when the main window came up.
  const ClientRect& page_area() const { return page_; }

  // The engine tabs' labels under the page area, left to right (the test
  // engines' first, WebKit's last): clusters of dark text in the strip,
  // wider than the active tab's close button. Empty until the strip is
  // drawn.
  std::vector<ClientRect> tab_labels() {
    std::vector<ClientRect> labels;
    const int band = 60;
    const screen_image image = capture_screen(x_ + page_.x, y_ + page_.bottom(), page_.width, band);
    if (image.empty()) return labels;
    const auto dark = [&](int column, int row) {
      return near_colour(image.at(image.x + column, image.y + row), 0x000000, 80);
    };
    // The text's rows: the run of rows with dark pixels around the row that
    // has the most.
    int best = -1, bestCount = 0;
    for (int row = 0; row < band; ++row) {
      int count = 0;
      for (int column = 0; column < page_.width; ++column) count += dark(column, row);
      if (count > bestCount) best = row, bestCount = count;
    }
    if (best < 0 || bestCount < 4) return labels;
    const auto rowHasDark = [&](int row) {
      for (int column = 0; column < page_.width; ++column)
        if (dark(column, row)) return true;
      return false;
    };
    int top = best, bottom = best;
    while (top > 0 && rowHasDark(top - 1)) --top;
    while (bottom + 1 < band && rowHasDark(bottom + 1)) ++bottom;
    // Columns with text, split where a gap wider than a space lies.
    constexpr int kGap = 8, kNarrowest = 20;
    int start = -1, last = -1;
    const auto close = [&] {
      if (start >= 0 && last - start + 1 >= kNarrowest)
        labels.push_back({page_.x + start, page_.bottom() + top, last - start + 1, bottom - top + 1});
      start = -1;
    };
    for (int column = 0; column < page_.width; ++column) {
      bool any = false;
      for (int row = top; row <= bottom && !any; ++row) any = dark(column, row);
      if (!any) continue;
      if (start >= 0 && column - last > kGap) close();
      if (start < 0) start = column;
      last = column;
    }
    close();
    return labels;
  }

  // The address field, found once while nothing covers the window (a
  // dialog just closed can leave its pixels on the window until the
  // window draws again) and kept: the layout does not move it.
  ClientRect address_field() {
    if (address_.empty()) address_ = find_address_field();
    return address_;
  }

  // The address field: above every engine's window (the workspaces lie
  // below the address bar), the first row from the top with a run of white
  // at least a quarter of the window wide (the field's padding above its
  // text), down to the last row whose both ends of that run are still
  // white. Empty when none shows.
  ClientRect find_address_field() {
    ClientRect field;
    int width = 0, height = 0;
    if (!window_size(window_, width, height)) return field;
    int bottom = height;
    for (const child_window& child : child_windows(window_))
      if (child.viewable && child.width > 1 && child.height > 1) bottom = std::min(bottom, child.y);
    const screen_image image = capture_screen(x_, y_, width, bottom);
    if (image.empty()) return field;
    const auto white = [&](int column, int row) {
      return near_colour(image.at(image.x + column, image.y + row), 0xFFFFFF, 3);
    };
    for (int row = 0; row < bottom; ++row) {
      int runStart = 0, bestStart = 0, bestLength = 0;
      for (int column = 0; column <= width; ++column) {
        if (column < width && white(column, row)) continue;
        if (column - runStart > bestLength) bestStart = runStart, bestLength = column - runStart;
        runStart = column + 1;
      }
      if (bestLength < width / 4) continue;
      const int left = bestStart + 2, right = bestStart + bestLength - 3;
      int last = row;
      while (last + 1 < bottom && white(left, last + 1) && white(right, last + 1)) ++last;
      field = {bestStart, row, bestLength, last - row + 1};
      return field;
    }
    return field;
  }

  // A click in the address field (its left part, over its text).
  bool click_address() {
    ClientRect field;
    if (!eventually([&] { return !(field = address_field()).empty(); }, milliseconds(20000))) return false;
    return click_through(field.x + std::min(field.width / 4, 80), field.centre_y());
  }

  // Starts the program and waits until its main window shows WebKit's home
  // page, WebKit's tab made active by a click as a user would.
  bool start(const std::vector<std::string>& args = {}) {
    program_ = std::make_unique<child_process>(kProgram, args);
    if (!wait_for_main_window()) return false;
    // A click made before the tab strip is drawn is lost: it is made again
    // until the page shows.
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!show_webkit()) return false;
      if (eventually([&] { return webkit_count(kHomeColour) > 20000; }, milliseconds(3000))) return true;
    }
    return false;
  }

  // Activates an engine's tab with a click on its label. The page drawn
  // there is the caller's to wait for.
  bool show_webkit() { return activate() && click_tab(kLastTab); }
  bool show_test_engine() { return activate() && click_tab(0); }

  // A click on the label of the engine tab at index (0 the first; the
  // tabs come in the engines' name order, so the test engines' tabs are
  // first and WebKit's is the last), once the strip shows that tab (for
  // the last, at least two).
  static constexpr std::size_t kLastTab = static_cast<std::size_t>(-1);
  bool click_tab(std::size_t index, const char* button = "1") {
    std::vector<ClientRect> labels;
    if (!eventually(
            [&] {
              labels = tab_labels();
              return index == kLastTab ? labels.size() >= 2 : labels.size() > index;
            },
            milliseconds(20000)))
      return false;
    const ClientRect& label = index == kLastTab ? labels.back() : labels[index];
    return click(label.centre_x(), label.centre_y(), button);
  }

  // The status bar's validation text ("Not validated", "2 error(s)\n1
  // warning(s)"); empty while the report shows no pane.
  std::string validation_text() const {
    for (const LayoutElement& element : layout())
      if (element.kind == "status" && element.id == ID_VALIDATE_PAGE) {
        std::string text;
        for (std::size_t i = 0; i < element.caption.size(); ++i) {
          if (element.caption[i] == '\\' && i + 1 < element.caption.size()) {
            text += element.caption[i + 1] == 'n' ? '\n' : element.caption[i + 1];
            ++i;
          } else {
            text += element.caption[i];
          }
        }
        return text;
      }
    return std::string();
  }

  // The program's geometry report as it stands (empty before the main
  // window's first idle time).
  std::vector<LayoutElement> layout() const { return parse_layout(read_text_file(dir.file("layout.txt"))); }

  // The rectangle of the first element of the report that matches, once
  // the report shows one (the caller's bound); empty when none came.
  ClientRect layout_element(const std::function<bool(const LayoutElement&)>& matches,
                            milliseconds bound = milliseconds(20000)) {
    ClientRect found;
    eventually(
        [&] {
          for (const LayoutElement& element : layout())
            if (matches(element) && !element.rect.empty()) {
              found = element.rect;
              return true;
            }
          return false;
        },
        bound);
    return found;
  }
  ClientRect layout_element(const std::string& kind, int id) {
    return layout_element([&](const LayoutElement& e) { return e.kind == kind && e.id == id; });
  }
  ClientRect layout_element(const std::string& kind, const std::string& caption) {
    return layout_element([&](const LayoutElement& e) { return e.kind == kind && e.caption == caption; });
  }

  // Whether the report shows an element now, and its caption (empty when
  // it shows none); neither waits.
  bool in_layout(const std::string& kind, int id) const {
    for (const LayoutElement& element : layout())
      if (element.kind == kind && element.id == id && !element.rect.empty()) return true;
    return false;
  }
  std::string layout_caption(const std::string& kind, int id) const {
    for (const LayoutElement& element : layout())
      if (element.kind == kind && element.id == id) return element.caption;
    return std::string();
  }

  // A button of the ribbon's shown page, by command id or caption (the
  // engines' buttons carry their names).
  ClientRect ribbon_button(int commandId) { return layout_element("button", commandId); }
  ClientRect ribbon_button(const std::string& caption) { return layout_element("button", caption); }
  // A window of the strip or of a panel (edits, combos, check boxes, the
  // workspace buttons, the address bar, Go), by command id.
  ClientRect control(int commandId) { return layout_element("control", commandId); }
  // A button of the quick-access row (File, Open, Back, Next, Refresh,
  // Stop), by command id.
  ClientRect quick_button(int commandId) { return layout_element("quick", commandId); }
  // A page's tab of the ribbon, by caption.
  ClientRect ribbon_tab(const std::string& caption) { return layout_element("tab", caption); }

  // A click on a ribbon button's picture: its upper part, which is a
  // hybrid button's command (its lower part opens the button's menu).
  bool click_ribbon(int commandId, const char* button = "1") {
    return click_picture(ribbon_button(commandId), button);
  }
  bool click_ribbon(const std::string& caption, const char* button = "1") {
    return click_picture(ribbon_button(caption), button);
  }
  bool click_control(int commandId, const char* button = "1") {
    return click_centre(control(commandId), button);
  }
  bool click_quick(int commandId, const char* button = "1") {
    return click_centre(quick_button(commandId), button);
  }
  bool click_ribbon_tab(const std::string& caption) { return click_centre(ribbon_tab(caption), "1"); }

  bool click_centre(const ClientRect& target, const char* button = "1") {
    return !target.empty() && click(target.centre_x(), target.centre_y(), button);
  }
  bool click_picture(const ClientRect& target, const char* button = "1") {
    return !target.empty() && click(target.centre_x(), target.y + std::max(1, target.height / 3), button);
  }

  // Red pixels of the Stop button's picture: many while it is enabled (a
  // page of the workspace loads), none in its grey disabled look; -1 while
  // the report shows no Stop button (so that neither look is taken for it).
  int stop_red() {
    const ClientRect stop = ribbon_button(ID_STOP);
    if (stop.empty()) return -1;
    const screen_image image = capture_screen(x_ + stop.x, y_ + stop.y, stop.width, stop.height);
    return image.count(image.x, image.y, image.width, image.height, ProgramLayout::kStopRed, 24);
  }

  // Checks that a page loads (Stop is enabled only then): the Stop
  // button's picture shows its red.
  void expect_layout() {
    ASSERT_TRUE(eventually([&] { return stop_red() > 20; }))
        << "the Stop button does not show its red: no page is loading, or the report places it wrongly";
  }

  // The rightmost column of the address bar's text (dark letters in its
  // white field), in client coordinates; -1 when the field shows no text.
  int address_text_end() {
    const ClientRect field = address_field();
    if (field.empty()) return -1;
    const int left = field.x, top = field.y, width = field.width, height = field.height;
    const screen_image image = capture_screen(x_ + left, y_ + top, width, height);
    if (image.empty()) return -1;
    for (int column = width - 1; column >= 0; --column)
      if (image.count(image.x + column, image.y, 1, height, 0x000000, 110) > 0) return left + column;
    return -1;
  }

  bool xdo(const std::vector<std::string>& args) {
    child_process child("/usr/bin/xdotool", args);
    return child.wait_for_exit(milliseconds(30000)) && child.exit_code() == 0;
  }

  // A click at a client position of the main window. The X server takes
  // xdotool's move and click in order, so the move needs no --sync (which
  // would wait for a move that never comes when the pointer is there
  // already).
  bool click(int x, int y, const char* button = "1") {
    return xdo({"mousemove", std::to_string(x_ + x), std::to_string(y_ + y), "click", button});
  }

  // A click that has reached the program: the window manager takes each
  // press first (to focus and raise the window) and holds the pointer until
  // it lets the press through, while keys go on at once; typed before that,
  // they would reach the field that had the focus before the click.
  bool click_through(int x, int y) {
    return click(x, y) && eventually([] { return !pointer_grabbed_elsewhere(); }, milliseconds(10000));
  }

  // Waits until a window of the program other than the main window (a
  // dialog, a file chooser) is shown and active: keys typed before the
  // window manager has given it the keyboard reach the main window.
  bool other_window_active(milliseconds bound = milliseconds(60000)) {
    return eventually(
        [&] {
          const unsigned long active = active_window();
          if (active == 0 || active == window_) return false;
          for (unsigned long window : client_windows_of(program_->pid()))
            if (window == active) return is_viewable(window);
          return false;
        },
        bound);
  }

  bool activate() { return xdo({"windowactivate", "--sync", std::to_string(window_)}); }

  // Types text into the address bar (a click, the old text selected and
  // deleted) and commits it with Enter.
  bool type_address(const std::string& text) {
    if (!activate() || !click_address()) return false;
    if (!xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"})) return false;
    if (!text.empty() && !xdo({"type", "--delay", "2", text})) return false;
    return xdo({"key", "Return"});
  }

  // Pixels of a colour in the page area while WebKit's tab is active (its
  // right half), and while the test engine's is (its left half); the
  // caller activates the tab.
  int webkit_count(std::uint32_t colour) { return column_count(page_.width / 2, colour); }
  int test_engine_count(std::uint32_t colour) { return column_count(0, colour); }
  bool webkit_shows(std::uint32_t colour) {
    return eventually([&] { return webkit_count(colour) > 20000; }, milliseconds(60000));
  }

  // Whether the address bar shows selected text (the selection's blue
  // inside the field, its focus frame left out).
  bool address_selected() {
    const ClientRect field = address_field();
    if (field.empty()) return false;
    const screen_image image =
        capture_screen(x_ + field.x, y_ + field.centre_y() - 7, std::min(field.width, 400), 14);
    return !image.empty() &&
           image.count(image.x, image.y, image.width, image.height, ProgramLayout::kSelection, 10) > 200;
  }

  // The journal's lines (test engine) and a wait for one that holds after
  // the first from lines.
  std::vector<std::string> journal() const { return lines_of(read_text_file(dir.file("journal.txt"))); }
  bool journal_has(const std::string& line, std::size_t from = 0) {
    return eventually(
        [&] {
          const std::vector<std::string> lines = journal();
          for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i] == line) return true;
          return false;
        },
        milliseconds(60000));
  }
  // The journal's line for a call on the first tab's test-engine browser,
  // as "LoadUri <handle> <url>"; handle() is read from the first LoadUri.
  std::string handle() {
    for (const std::string& line : journal())
      if (line.rfind("LoadUri ", 0) == 0) return line.substr(8, line.find(' ', 8) - 8);
    return std::string();
  }
  std::string call(const std::string& name, const std::string& argument = std::string()) {
    return name + " " + handle() + (argument.empty() ? std::string() : " " + argument);
  }

  std::size_t requests_of(const std::string& path) const { return server.count(path); }

  // history.dat's addresses, newest first.
  std::vector<std::string> history() const {
    std::vector<std::string> addresses;
    for (const std::u16string& line :
         history_file::Read(read_text_file(dir.file("config/Quenvar/history.dat"))).lines)
      addresses.push_back(tools::windows::utf16_to_utf8(line.data(), line.size()));
    return addresses;
  }

  bool close_program(int& exitCode) {
    if (!request_close(window_) || !program_->wait_for_exit(milliseconds(60000))) return false;
    exitCode = program_->exit_code();
    return true;
  }

  static constexpr std::uint32_t kHomeColour = 0x2A7F3C;
  // The test engine's picture: a grey band along the top of a white page.
  static constexpr std::uint32_t kTestBand = 0xD9D9D9;
  static constexpr std::uint32_t kPageA = 0x1F4FB4;
  static constexpr std::uint32_t kPageB = 0xB4661F;
  static constexpr std::uint32_t kBusyPage = 0x7A1FB4;
  static std::string page(const char* colour) {
    return std::string("<html><head><title>t</title></head><body style='margin:0;background:") + colour +
           "'><div style='height:3000px'></div></body></html>";
  }

  const std::string kProgram = std::string(QV_TEST_TREE_DIR) + "/Quenvar";
  temp_dir dir;
  // The validation service the program's profile names (SetUp).
  validator_stub validator;
  page_server server{
      {{"/home", page("#2A7F3C")},
       {"/a", page("#1F4FB4")},
       {"/b", page("#B4661F")},
       {"/slow", page("#FF00FF")},
       // Changes its own fragment every 5 ms for as long as it is shown.
       {"/busy", page("#7A1FB4") + "<script>var n = 0; (function step() { location.hash = 'n' + ++n; "
                                   "setTimeout(step, 5); })();</script>"},
       {"/log", "<html><body><script>console.log('the page says hello')</script></body></html>"}},
      std::chrono::minutes(10)};
  scoped_env runtime{"XDG_RUNTIME_DIR", dir.file("run").c_str()};
  scoped_env config{"XDG_CONFIG_HOME", dir.file("config").c_str()};
  scoped_env temporary{"TMPDIR", dir.file("tmp").c_str()};
  scoped_env compositing{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  scoped_env layoutReport{"QV_LAYOUT_REPORT", dir.file("layout.txt").c_str()};
  scoped_env engines{"QV_TESTENGINE_PARAMETERS",
                     ("short_name=Test\njournal_file=" + dir.file("journal.txt") + "\n").c_str()};
  std::unique_ptr<child_process> program_;
  unsigned long window_ = 0;
  int x_ = 0, y_ = 0;
  ClientRect page_;
  ClientRect address_;

 private:
  // The largest viewable child window the X server has in the main window:
  // the window that embeds the shown engine's host.
  bool find_page_area(ClientRect& area) {
    ClientRect best;
    for (const child_window& child : child_windows(window_)) {
      if (!child.viewable || child.width <= 1 || child.height <= 1) continue;
      if (child.width * child.height > best.width * best.height)
        best = {child.x, child.y, child.width, child.height};
    }
    if (best.empty()) return false;
    area = best;
    return true;
  }

  // The client area's top-left corner on the screen, from the X server
  // (xwininfo's absolute corner).
  bool client_origin(int& x, int& y) {
    const std::string text = output_of("/usr/bin/xwininfo", {"-id", std::to_string(window_)});
    const std::size_t ax = text.find("Absolute upper-left X:");
    const std::size_t ay = text.find("Absolute upper-left Y:");
    if (ax == std::string::npos || ay == std::string::npos) return false;
    return std::sscanf(text.c_str() + ax, "Absolute upper-left X: %d", &x) == 1 &&
           std::sscanf(text.c_str() + ay, "Absolute upper-left Y: %d", &y) == 1;
  }

  // Half the page area's width from left (inside the area), its rows below
  // the test engine's grey band.
  int column_count(int left, std::uint32_t colour) {
    constexpr int kBelowBand = 65, kRows = 350;
    const int top = page_.y + kBelowBand;
    const screen_image image =
        capture_screen(x_ + page_.x + left, y_ + top, page_.width / 2, std::min(kRows, page_.bottom() - top));
    if (image.empty()) return 0;
    return image.count(image.x, image.y, image.width, image.height, colour, 6);
  }

 protected:
  // Starts the program with the home page and start choice given (0 the
  // home page, 1 the last pages, 2 a blank page) and waits for its main
  // window only (start() waits for the server's home page as well).
  bool start_with(const std::string& homePage, int startup) {
    {
      std::ofstream out(dir.file("config/Quenvar/config.ini"), std::ios::binary);
      out << "Version=1\nHomePage=" << homePage << "\nStartup=" << startup << "\nLastWorkspace=1\n";
    }
    program_ = std::make_unique<child_process>(kProgram, std::vector<std::string>{});
    return wait_for_main_window();
  }
};

}  // namespace qv_test
