// The web tool pane and its JavaScript console in the real program run from
// the test tree, on the private display, with two test engines ("Test" and
// "test two", each with a journal of its own) and WebKit in the Design
// workspace: the WebTool button shows the pane below the engines with its
// tabs on top; in the Console tab, typed with xdotool, Ctrl+Enter runs the
// input in every engine (or in the one chosen in the Send to box) and each
// answer shows under its engine's name (a script that throws or does not
// parse: its error, in red), Enter breaks the line, Escape stays
// in the console, and a navigation empties the output and keeps the input;
// the pages' console lines show under their engines' names.
// Folded or closed by its caption's buttons, the pane comes back as it was
// from the View workspace, and F12 works at once after either with the
// keyboard in the pane. In the CSS tab, a click on a property's icon of
// the page's own sheet switches it off in WebKit's page. The inspector's
// Style and Computed tabs answer for the browser width typed into the
// ribbon. The pane, its buttons, tabs, the console's windows, the
// inspector's rows and their texts are read from the program's geometry
// report. A
// screenshot of the console with the engines' answers is kept
// (web_tool_console.png), and one with their errors
// (web_tool_console_errors.png).
// The pane's place as a user changes it: the divider above it dragged over
// an engine's page lets go on the release; its depth and tool tab come back
// after a workspace switch, after folding and at the next start; floated,
// it docks back by a double-click on its caption or a drag onto a side of
// the main window, comes back by F12 when closed while floating, and after
// a restart the first F12 shows it in front of the main window. Opening it
// and shrinking the window print no toolkit warning, and the page area
// keeps a usable height. Short pages fill their panes whatever room the
// pane leaves them, at each of its changes.

#include <fcntl.h>
#include <unistd.h>
#include <wx/aui/framemanager.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/ribbon_ids.h"
#include "app/webtools/web_tool_console_frame.h"
#include "tests/app/shell/program_processes.h"
#include "tests/support/wx_display_test.h"

namespace {

using namespace std::chrono_literals;

// The report writes a text on one line: "\n" for a line break, "\\" for a
// backslash.
std::string Unescape(const std::string& line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      text += line[i + 1] == 'n' ? '\n' : line[i + 1];
      ++i;
    } else {
      text += line[i];
    }
  }
  return text;
}

class WebToolProgramTest : public qv_test::ProgramSession {
 protected:
  // Starts the program in the Design workspace (no pane yet).
  bool StartInDesign() { return start_in_workspace(0); }

  std::size_t CountOf(const char* name, const std::string& prefix) const {
    std::size_t n = 0;
    for (const std::string& line : qv_test::lines_of(qv_test::read_text_file(dir.file(name))))
      n += line.rfind(prefix, 0) == 0;
    return n;
  }

  // A console window's text as the report gives it (1 the input, 2 the
  // output); false while the report shows no such window.
  bool ConsoleText(int id, std::string& text) {
    for (const qv_test::LayoutElement& element : layout())
      if (element.kind == "console" && element.id == id) {
        text = Unescape(element.caption);
        return true;
      }
    return false;
  }
  std::string Output() {
    std::string text;
    ConsoleText(2, text);
    return text;
  }
  std::string Input() {
    std::string text;
    ConsoleText(1, text);
    return text;
  }
  // Dark (text) pixels in a client rectangle.
  int DarkIn(const qv_test::ClientRect& area) {
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + area.x, y_ + area.y, area.width, area.height);
    return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, 0x000000, 96);
  }
  // Whether the largest engine window shows colour over most of a
  // 200 x 100 patch near its top left (the Design workspace has no page
  // area of the session's).
  bool EngineShows(std::uint32_t colour) {
    return qv_test::eventually(
        [&] {
          qv_test::child_window best{};
          for (const qv_test::child_window& child : qv_test::child_windows(window_))
            if (child.viewable && child.width * child.height > best.width * best.height) best = child;
          if (best.width < 220 || best.height < 120) return false;
          const qv_test::screen_image image =
              qv_test::capture_screen(x_ + best.x + 10, y_ + best.y + 10, 200, 100);
          return !image.empty() &&
                 image.count(image.x, image.y, image.width, image.height, colour, 6) > 15000;
        },
        60000ms);
  }
  std::string Target() {
    for (const qv_test::LayoutElement& element : layout())
      if (element.kind == "console" && element.id == ID_WEBTOOL_SEND_TO) return element.caption;
    return std::string();
  }
  // Waits until the output holds text.
  bool OutputHas(const std::string& text) {
    return qv_test::eventually([&] { return Output().find(text) != std::string::npos; }, 60000ms);
  }

  // Whether WebKit's pane shows the home page (its colour in the window).
  bool HomePageShown() {
    int width = 0, height = 0;
    if (!qv_test::window_size(window_, width, height)) return false;
    return qv_test::eventually(
        [&] {
          const qv_test::screen_image window = qv_test::capture_screen(x_, y_, width, height);
          return !window.empty() &&
                 window.count(window.x, window.y, window.width, window.height, kHomeColour, 8) > 20000;
        },
        60000ms);
  }

  // A click into the console's input, which then has the keyboard.
  bool FocusInput() {
    const qv_test::ClientRect input = layout_element("console", 1);
    return !input.empty() && activate() && click(input.centre_x(), input.centre_y());
  }

  // The test engine "TestA" shows in the Design workspace (turned on
  // unless a window of an engine shows already).
  bool EngineShown() {
    for (const qv_test::child_window& child : qv_test::child_windows(window_))
      if (child.viewable && child.width > 1 && child.height > 1) return true;
    return false;
  }
  bool ShowTestEngine() {
    if (qv_test::eventually([&] { return EngineShown(); }, 3000ms)) return true;
    return activate() && click_ribbon("TestA") && qv_test::eventually([&] { return EngineShown(); }, 60000ms);
  }
  // The largest engine window now (client coordinates).
  qv_test::ClientRect EngineArea() {
    qv_test::ClientRect best;
    for (const qv_test::child_window& child : qv_test::child_windows(window_))
      if (child.viewable && child.width * child.height > best.width * best.height)
        best = {child.x, child.y, child.width, child.height};
    return best;
  }
  // F12, and the pane's report once it shows.
  bool PressWebTool() { return activate() && xdo({"key", "--clearmodifiers", "F12"}); }
  bool PaneShown() {
    return qv_test::eventually([&] { return in_layout("webtool_pane", 0); }, 60000ms);
  }
  // The docked pane's line: its side (the docking manager's direction) and
  // the depth of its dock (its caption); 0 and -1 while it is not docked.
  int DockSide() const {
    for (const qv_test::LayoutElement& element : layout())
      if (element.kind == "webtool_dock") return element.id;
    return 0;
  }
  int DockDepth() const {
    for (const qv_test::LayoutElement& element : layout())
      if (element.kind == "webtool_dock") return std::atoi(element.caption.c_str());
    return -1;
  }
  int ActiveTab() const {
    for (const qv_test::LayoutElement& element : layout())
      if (element.kind == "webtool_active") return element.id;
    return -1;
  }
  // The floating frame's caption: its middle (client coordinates), once
  // the pane floats.
  bool FloatCaption(int& x, int& y) {
    const qv_test::ClientRect frame = layout_element("webtool_float", 0);
    if (frame.empty()) return false;
    x = frame.centre_x();
    y = frame.y + std::max(2, std::atoi(layout_caption("webtool_float", 0).c_str()) / 2);
    return true;
  }
  // A drag with the left button from one client point to another in steps,
  // a moment between them (the program follows each).
  bool Drag(int x0, int y0, int x1, int y1) {
    std::vector<std::string> args = {"mousemove", std::to_string(x_ + x0), std::to_string(y_ + y0),
                                     "mousedown", "1"};
    for (int step = 1; step <= 4; ++step) {
      args.insert(args.end(), {"sleep", "0.1", "mousemove", std::to_string(x_ + x0 + (x1 - x0) * step / 4),
                               std::to_string(y_ + y0 + (y1 - y0) * step / 4)});
    }
    args.insert(args.end(), {"sleep", "0.2", "mouseup", "1"});
    return activate() && xdo(args);
  }
  // Floats the docked pane by a drag of its caption into the page area.
  bool FloatPane() {
    const qv_test::ClientRect close = layout_element("webtool_button", wxAUI_BUTTON_CLOSE);
    if (close.empty()) return false;
    const int y = close.centre_y();
    return Drag(close.x - 300, y, close.x - 280, std::max(260, y - 250)) &&
           qv_test::eventually([&] { return in_layout("webtool_float", 0); }, 60000ms);
  }
  bool Restart() {
    int code = 0;
    if (!close_program(code) || code != 0) return false;
    window_ = 0;
    return StartInDesign();
  }

  qv_test::scoped_env twoEngines{
      "QV_TESTENGINE_PARAMETERS",
      ("name=Test\nshort_name=TestA\njournal_file=" + dir.file("a.txt") +
       "\n---\nname=test two\nshort_name=TestB\njournal_file=" + dir.file("b.txt") + "\n")
          .c_str()};
};

TEST_F(WebToolProgramTest, ThePaneShowsBelowTheEnginesAndTheConsoleRunsScriptsInEveryEngine) {
  ASSERT_TRUE(StartInDesign());
  for (const char* engine : {"TestA", "TestB", "WebKit"}) {
    ASSERT_TRUE(activate());
    ASSERT_TRUE(click_ribbon(engine)) << engine;
  }
  ASSERT_TRUE(qv_test::eventually([&] { return CountOf("a.txt", "CreateBrowser ") == 1; }, 60000ms));
  ASSERT_TRUE(qv_test::eventually([&] { return CountOf("b.txt", "CreateBrowser ") == 1; }, 60000ms));
  ASSERT_TRUE(qv_test::eventually([&] { return CountOf("a.txt", "LoadUri ") >= 1; }, 60000ms));
  ASSERT_TRUE(qv_test::eventually([&] { return CountOf("b.txt", "LoadUri ") >= 1; }, 60000ms));

  // The WebTool button shows the pane: its tabs on top of the tools, below
  // every engine's window.
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon(ID_WEB_TOOL));
  const qv_test::ClientRect consoleTab = layout_element("webtool_tab", "Console");
  ASSERT_FALSE(consoleTab.empty()) << "the pane's Console tab is not reported";
  int engineWindows = 0;
  for (const qv_test::child_window& child : qv_test::child_windows(window_)) {
    if (!child.viewable || child.width <= 1 || child.height <= 1) continue;
    ++engineWindows;
    EXPECT_LE(child.y + child.height, consoleTab.y) << "an engine's window reaches into the pane";
  }
  EXPECT_GE(engineWindows, 1) << "WebKit's window";

  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(consoleTab));
  const qv_test::ClientRect input = layout_element("console", 1);
  ASSERT_FALSE(input.empty()) << "the Console tab did not open";
  EXPECT_GT(input.y, consoleTab.bottom() - 1) << "the tabs lie above the tool";
  EXPECT_EQ(layout_element("console", ID_WEBTOOL_SEND_TO).empty(), false);
  std::string target;
  for (const qv_test::LayoutElement& element : layout())
    if (element.kind == "console" && element.id == ID_WEBTOOL_SEND_TO) target = element.caption;
  EXPECT_EQ(target, "All");

  // Each test engine's page wrote its console line on loading; it shows
  // under the engine's name.
  EXPECT_TRUE(OutputHas("Test:\ntestengine: loaded ")) << Output();
  EXPECT_TRUE(OutputHas("test two:\ntestengine: loaded ")) << Output();

  // "6 * 7" to All, run by Ctrl+Enter: each engine's answer under its
  // name, in the list's order (the engines' order: the test engines, then
  // WebKit, whose name carries its version): "OK" from a test engine (its
  // answer to a plain statement) and WebKit's "42". Run once every engine
  // has its page (WebKit's drawn, Stop off): a page still loading may keep
  // WebKit from answering within the console's bound, or replace the
  // document that was to answer.
  ASSERT_TRUE(HomePageShown());
  ASSERT_TRUE(qv_test::eventually([&] { return stop_red() >= 0 && stop_red() <= 20; }, 60000ms))
      << "the pages never finished loading";
  ASSERT_TRUE(FocusInput());
  ASSERT_TRUE(xdo({"type", "--delay", "20", "6 * 7"}));
  ASSERT_TRUE(qv_test::eventually([&] { return Input() == "6 * 7"; }, 60000ms)) << Input();
  const std::string before = Output();
  const int drawnBefore = DarkIn(layout_element("console", 2));
  ASSERT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+Return"}));
  ASSERT_TRUE(OutputHas(":\n42")) << Output();
  std::vector<std::string> added = qv_test::lines_of(Output().substr(before.size()));
  ASSERT_EQ(added.size(), 7u) << Output();
  EXPECT_EQ(added[0], "") << "the entries follow the earlier output after a line break";
  EXPECT_EQ(std::vector<std::string>(added.begin() + 1, added.begin() + 5),
            (std::vector<std::string>{"Test:", "OK", "test two:", "OK"}));
  const std::string webkit = added[5];
  EXPECT_EQ(webkit.rfind("WebKit", 0), 0u) << webkit;
  EXPECT_EQ(webkit.back(), ':') << webkit;
  EXPECT_EQ(added[6], "42");
  EXPECT_EQ(Input(), "6 * 7") << "a run keeps the input";
  // The shot for the reader: the pane docked below the engines, its
  // console with the engines' answers, once the output has drawn them.
  const qv_test::ClientRect output = layout_element("console", 2);
  EXPECT_TRUE(qv_test::eventually([&] { return DarkIn(output) != drawnBefore; }, 60000ms));
  int width = 0, height = 0;
  ASSERT_TRUE(qv_test::window_size(window_, width, height));
  wxInitAllImageHandlers();
  qv_test::KeepShot(qv_test::capture_screen(x_, y_, width, height), "web_tool_console");

  // "return 6 * 7;": WebKit answers alone, a test engine answers nothing.
  ASSERT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}));
  ASSERT_TRUE(xdo({"type", "--delay", "20", "return 6 * 7;"}));
  ASSERT_TRUE(qv_test::eventually([&] { return Input() == "return 6 * 7;"; }, 60000ms)) << Input();
  const std::string afterFirst = Output();
  ASSERT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+Return"}));
  ASSERT_TRUE(qv_test::eventually([&] { return Output().size() > afterFirst.size(); }, 60000ms));
  EXPECT_EQ(Output().substr(afterFirst.size()), "\n" + webkit + "\n42") << Output();

  // A script that throws: every engine shows the error under its name, in
  // the error colour; one that does not parse: WebKit's syntax error (a test
  // engine takes any plain statement for its page script, and answers it).
  const auto run = [&](const std::string& script) {
    const std::string earlier = Output();
    if (!xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}) || !xdo({"type", "--delay", "20", script}) ||
        !qv_test::eventually([&] { return Input() == script; }, 60000ms) ||
        !xdo({"key", "--clearmodifiers", "ctrl+Return"}) ||
        !qv_test::eventually([&] { return Output().size() > earlier.size(); }, 60000ms))
      return std::string("<not run>");
    return Output().substr(earlier.size());
  };
  const std::uint32_t kErrorRed = 0xC01C28;
  const auto red = [&] {
    const qv_test::ClientRect area = layout_element("console", 2);
    const qv_test::screen_image image =
        qv_test::capture_screen(x_ + area.x, y_ + area.y, area.width, area.height);
    return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, kErrorRed, 40);
  };
  EXPECT_EQ(red(), 0) << "no error shows yet";
  EXPECT_EQ(run("throw new Error(\"boom\")"),
            "\nTest:\nError: boom\ntest two:\nError: boom\n" + webkit + "\nError: boom");
  EXPECT_TRUE(qv_test::eventually([&] { return red() > 20; }, 60000ms)) << "the errors show in red";
  const std::string syntax = run("var x = ;");
  EXPECT_EQ(syntax.rfind("\nTest:\nOK\ntest two:\nOK\n" + webkit + "\nSyntaxError: ", 0), 0u) << syntax;
  const std::string missing = run("nosuchfn(1)");
  EXPECT_NE(missing.find(webkit + "\nReferenceError: "), std::string::npos) << missing;
  EXPECT_NE(missing.find("nosuchfn"), std::string::npos) << missing;
  qv_test::KeepShot(qv_test::capture_screen(x_, y_, width, height), "web_tool_console_errors");
  ASSERT_NE(run("return 6 * 7;"), "<not run>");

  // Enter breaks the line and runs nothing.
  const std::string afterSecond = Output();
  ASSERT_TRUE(xdo({"key", "--clearmodifiers", "Return"}));
  ASSERT_TRUE(xdo({"type", "--delay", "20", "1"}));
  ASSERT_TRUE(qv_test::eventually([&] { return Input() == "return 6 * 7;\n1"; }, 60000ms)) << Input();
  EXPECT_EQ(Output(), afterSecond) << "Enter ran the input";

  // One engine chosen in the box (Down steps from "All" to the first
  // engine) runs the input there only.
  const qv_test::ClientRect box = layout_element("console", ID_WEBTOOL_SEND_TO);
  ASSERT_FALSE(box.empty());
  ASSERT_TRUE(click(box.x + 20, box.centre_y()));
  ASSERT_TRUE(xdo({"key", "--clearmodifiers", "Down"}));
  ASSERT_TRUE(qv_test::eventually([&] { return Target() == "Test"; }, 60000ms)) << Target();
  ASSERT_TRUE(FocusInput());
  ASSERT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}));
  ASSERT_TRUE(xdo({"type", "--delay", "20", "6 * 7"}));
  ASSERT_TRUE(qv_test::eventually([&] { return Input() == "6 * 7"; }, 60000ms)) << Input();
  const std::string afterThird = Output();
  ASSERT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+Return"}));
  ASSERT_TRUE(qv_test::eventually([&] { return Output().size() > afterThird.size(); }, 60000ms));
  EXPECT_EQ(Output().substr(afterThird.size()), "\nTest:\nOK") << Output();

  // A navigation empties the output and keeps the input.
  const std::size_t loads = CountOf("a.txt", "LoadUri ");
  ASSERT_TRUE(type_address(server.url("/a")));
  ASSERT_TRUE(qv_test::eventually([&] { return CountOf("a.txt", "LoadUri ") > loads; }, 60000ms));
  const auto answered = [&] {
    const std::vector<std::string> lines = qv_test::lines_of(Output());
    return std::find(lines.begin(), lines.end(), "42") != lines.end() ||
           std::find(lines.begin(), lines.end(), "OK") != lines.end();
  };
  EXPECT_TRUE(qv_test::eventually([&] { return !answered(); }, 60000ms)) << Output();
  EXPECT_EQ(Input(), "6 * 7");

  // The page's own console line shows once, under the name of the engine
  // whose page wrote it.
  ASSERT_TRUE(type_address(server.url("/log")));
  EXPECT_TRUE(OutputHas(webkit + "\nthe page says hello")) << Output();
  EXPECT_TRUE(OutputHas("test two:\ntestengine: loaded ")) << Output();
  const std::string logged = Output();
  std::size_t said = 0;
  for (std::size_t at = logged.find("the page says hello"); at != std::string::npos;
       at = logged.find("the page says hello", at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << logged;

  // Escape in the input is the console's: the input keeps its text and the
  // pane stays.
  ASSERT_TRUE(FocusInput());
  ASSERT_TRUE(xdo({"key", "--clearmodifiers", "Escape"}));
  ASSERT_TRUE(xdo({"type", "--delay", "20", "+1"}));
  EXPECT_TRUE(qv_test::eventually([&] { return Input() == "6 * 7+1"; }, 60000ms)) << Input();
  EXPECT_TRUE(in_layout("webtool_pane", 0));

  // "Test" is chosen; turned off, "test two", whose name begins with it,
  // takes its place; "test two" turned off leaves "All".
  ASSERT_EQ(Target(), "Test");
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon("TestA"));
  EXPECT_TRUE(qv_test::eventually([&] { return Target() == "test two"; }, 60000ms)) << Target();
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon("TestB"));
  EXPECT_TRUE(qv_test::eventually([&] { return Target() == "All"; }, 60000ms)) << Target();
}

// The pane's caption buttons as a user meets them across workspace
// switches: folded, it comes back folded from View and its strip opens it;
// closed, it stays closed until the WebTool button shows it again. Folded
// or closed with the keyboard in it, F12 works at once (the keyboard went
// to the page area): it opens the folded pane.
TEST_F(WebToolProgramTest, FoldedOrClosedThePaneComesBackAsItWasFromAnotherWorkspace) {
  ASSERT_TRUE(StartInDesign());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon("WebKit"));
  // WebKit's pane shows its page before the pane is asked for (the WebTool
  // command waits for an engine of the workspace).
  ASSERT_TRUE(HomePageShown());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon(ID_WEB_TOOL));
  ASSERT_TRUE(qv_test::eventually([&] { return layout_caption("webtool_pane", 0) == "open"; }, 60000ms));
  const auto toWorkspace = [&](int id) {
    return activate() && click_control(id) &&
           qv_test::eventually([&] { return in_layout("checked", id); }, 60000ms);
  };

  // The keyboard in the pane (its console's input): the caption's buttons
  // leave it to the page area, and F12 works at once.
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_tab", "Console")));
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("console", 1); }, 60000ms));
  ASSERT_TRUE(FocusInput());

  // Folded by its caption's fold button: a strip in its place.
  const qv_test::ClientRect fold = layout_element("webtool_button", wxAUI_BUTTON_PIN);
  ASSERT_FALSE(fold.empty()) << "the caption's fold button is not reported";
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(fold));
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_strip", 0); }, 60000ms));
  EXPECT_EQ(layout_caption("webtool_pane", 0), "folded");
  EXPECT_FALSE(in_layout("webtool_tab", 3)) << "a folded pane shows no tools";
  // F12 opens the folded pane (the keyboard was in it when it folded).
  ASSERT_TRUE(PressWebTool());
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_tab", 3); }, 60000ms))
      << "F12 on the folded pane";
  EXPECT_EQ(layout_caption("webtool_pane", 0), "open");
  EXPECT_FALSE(in_layout("webtool_strip", 0));
  // Folded again, it comes back folded from a workspace switch. The fold
  // button is clicked again while the pane stays open: just after F12, with
  // the keyboard in the engine, the docking manager sometimes lets a click
  // on its caption go by.
  for (int click = 0; click < 5 && !in_layout("webtool_strip", 0); ++click) {
    ASSERT_TRUE(activate());
    ASSERT_TRUE(click_centre(layout_element("webtool_button", wxAUI_BUTTON_PIN)));
    qv_test::eventually([&] { return in_layout("webtool_strip", 0); }, 2000ms);
  }
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_strip", 0); }, 60000ms));
  ASSERT_TRUE(toWorkspace(ID_WORKSPACE_VIEW));
  EXPECT_TRUE(qv_test::eventually([&] { return !in_layout("webtool_strip", 0); }, 60000ms))
      << "View has no web tool";
  ASSERT_TRUE(toWorkspace(ID_WORKSPACE_DESIGN));
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_strip", 0); }, 60000ms)) << "back folded";
  EXPECT_FALSE(in_layout("webtool_tab", 3));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_strip", 0)));
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_tab", 3); }, 60000ms))
      << "the strip opens the pane";
  EXPECT_EQ(layout_caption("webtool_pane", 0), "open");

  // Closed by its caption's close button with the keyboard in it: F12
  // shows it again at once.
  const qv_test::ClientRect close = layout_element("webtool_button", wxAUI_BUTTON_CLOSE);
  ASSERT_FALSE(close.empty()) << "the caption's close button is not reported";
  EXPECT_GT(close.x, fold.x) << "the close button stands right of the fold button";
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("console", 1); }, 60000ms));
  ASSERT_TRUE(FocusInput());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(close));
  ASSERT_TRUE(qv_test::eventually([&] { return !in_layout("webtool_pane", 0); }, 60000ms));
  ASSERT_TRUE(PressWebTool());
  ASSERT_TRUE(qv_test::eventually([&] { return layout_caption("webtool_pane", 0) == "open"; }, 60000ms))
      << "F12 after closing the pane with the keyboard in it";

  // Closed again (after a click into the console: a second click on the
  // same spot so soon would be a double-click): gone, and still gone after
  // View and Design; the WebTool button brings it back.
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("console", 1); }, 60000ms));
  ASSERT_TRUE(FocusInput());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_button", wxAUI_BUTTON_CLOSE)));
  ASSERT_TRUE(qv_test::eventually([&] { return !in_layout("webtool_pane", 0); }, 60000ms));
  ASSERT_TRUE(toWorkspace(ID_WORKSPACE_VIEW));
  ASSERT_TRUE(toWorkspace(ID_WORKSPACE_DESIGN));
  // (Design's button is drawn checked once the switch has shown or left
  // hidden the pane.)
  EXPECT_FALSE(in_layout("webtool_pane", 0)) << "closed stays closed";
  EXPECT_FALSE(in_layout("webtool_strip", 0));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon(ID_WEB_TOOL));
  EXPECT_TRUE(qv_test::eventually([&] { return layout_caption("webtool_pane", 0) == "open"; }, 60000ms));
}

// The CSS tab in the real program: the page's own style sheet shown as
// the rule tree, and a click on a property's icon switches it off in
// WebKit's page at once.
TEST_F(WebToolProgramTest, ACssPropertySwitchedOffInTheCssTabReachesWebKit) {
  qv_test::page_server css{{{"/css",
                             "<html><head><style>body { margin: 0; background: #2A7F3C }</style></head>"
                             "<body><div style='height:3000px'></div></body></html>"}}};
  ASSERT_TRUE(StartInDesign());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon("WebKit"));
  ASSERT_TRUE(type_address(css.url("/css")));
  ASSERT_TRUE(EngineShows(kHomeColour));

  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon(ID_WEB_TOOL));
  ASSERT_TRUE(qv_test::eventually([&] { return !layout_element("webtool_tab", "CSS").empty(); }, 60000ms));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_tab", "CSS")));
  std::string caption;
  qv_test::ClientRect icon;
  ASSERT_TRUE(qv_test::eventually(
      [&] {
        for (const qv_test::LayoutElement& element : layout()) {
          if (element.kind == "css_property" && element.caption.rfind("background:", 0) == 0) {
            caption = element.caption;
            icon = layout_element("css_property", element.id);
            return true;
          }
        }
        return false;
      },
      60000ms))
      << "the CSS tab shows no background property";
  EXPECT_EQ(caption, "background: #2A7F3C; on");
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(icon));
  EXPECT_TRUE(EngineShows(0xFFFFFF)) << "WebKit's page keeps its background";
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        for (const qv_test::LayoutElement& element : layout())
          if (element.kind == "css_property" && element.caption == "background: #2A7F3C; off") return true;
        return false;
      },
      60000ms));
}

// The inspector answers for the width the engines lay the page out at: the
// Design workspace's width of 500 typed into the ribbon makes the page's
// @media (max-width:600px) rule apply, and the Style tab lists it, applied
// over the plain rule, and the Computed tab gives its pink; a width of 800
// afterwards brings the plain rule back.
TEST_F(WebToolProgramTest, TheInspectorAnswersForTheBrowserWidthOfTheEngines) {
  qv_test::page_server site{
      {{"/wrap",
        "<html><head><link rel=stylesheet href=/site.css></head><body class=wrap>wrapped</body></html>"},
       {"/site.css",
        ".wrap { background: #fafafa }\n@media (max-width:600px) { .wrap { background: pink } }\n"}}};
  ASSERT_TRUE(StartInDesign());
  ASSERT_TRUE(ShowTestEngine());
  ASSERT_TRUE(type_address(site.url("/wrap")));
  ASSERT_TRUE(PressWebTool());
  ASSERT_TRUE(PaneShown());
  // The report's lines of one kind, as "<caption>" each.
  const auto lines = [&](const char* kind) {
    std::vector<std::string> out;
    for (const qv_test::LayoutElement& element : layout())
      if (element.kind == kind) out.push_back(element.caption);
    return out;
  };
  using Lines = std::vector<std::string>;
  const Lines plainRule = {".wrap {"}, plainProperty = {"background: #fafafa; applies"};
  const Lines mediaRules = {".wrap {   @media (max-width:600px)", ".wrap {"};
  const Lines mediaProperties = {"background: pink; applies", "background: #fafafa; overridden"};
  // The body is inspected once the trees are built: its rules at the
  // default width of 1280.
  ASSERT_TRUE(qv_test::eventually([&] { return lines("style_rule") == plainRule; }, 60000ms))
      << ::testing::PrintToString(lines("style_rule"));
  EXPECT_EQ(lines("style_property"), plainProperty);

  // A width typed into the ribbon, until the test engine takes it.
  const auto setWidth = [&](int width) {
    // "SetPositionAndSize <handle> <x> <y> <width> <height> ...".
    const auto sized = [&] {
      for (const std::string& line : qv_test::lines_of(qv_test::read_text_file(dir.file("a.txt")))) {
        std::istringstream fields(line);
        std::string call, handle, x, y, given;
        if (fields >> call >> handle >> x >> y >> given && call == "SetPositionAndSize" &&
            given == std::to_string(width))
          return true;
      }
      return false;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
      const qv_test::ClientRect edit = control(ID_BROWSER_WIDTH);
      if (edit.empty() || !activate() ||
          !xdo({"mousemove", std::to_string(x_ + edit.centre_x()), std::to_string(y_ + edit.centre_y()),
                "click", "--repeat", "3", "1"}) ||
          !xdo({"type", "--delay", "2", std::to_string(width)}) || !xdo({"key", "Return"}))
        return false;
      if (qv_test::eventually(sized, 20000ms)) return true;
    }
    return false;
  };
  ASSERT_TRUE(setWidth(500)) << "no width of 500 reached the test engine";
  EXPECT_TRUE(qv_test::eventually([&] { return lines("style_rule") == mediaRules; }, 60000ms))
      << ::testing::PrintToString(lines("style_rule"));
  EXPECT_EQ(lines("style_property"), mediaProperties);

  const auto background = [&] {
    for (const std::string& row : lines("computed_row"))
      if (row.rfind("background-color | ", 0) == 0) return row.substr(19);
    return std::string("<no row>");
  };
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("inspector_tab", "Computed")));
  EXPECT_TRUE(qv_test::eventually([&] { return background() == "rgb(255, 192, 203)"; }, 60000ms))
      << background();

  // 800: the shown Computed tab follows, then the Style tab.
  ASSERT_TRUE(setWidth(800)) << "no width of 800 reached the test engine";
  EXPECT_TRUE(qv_test::eventually([&] { return background() == "rgb(250, 250, 250)"; }, 60000ms))
      << background();
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("inspector_tab", "Style")));
  EXPECT_TRUE(qv_test::eventually([&] { return lines("style_property") == plainProperty; }, 60000ms))
      << ::testing::PrintToString(lines("style_property"));
  EXPECT_EQ(lines("style_rule"), plainRule);
}

// The divider above the pane dragged fast up over the test engine's page
// (another process's window) lets go on the release: the pointer moves on
// and the divider stays, and a click reaches the pane's tabs. The depth it
// gave and the tab chosen come back after a workspace switch, after folding
// and at the next start, at the first F12.
TEST_F(WebToolProgramTest, ThePanesDividerLetsGoAndItsDepthAndTabComeBack) {
  ASSERT_TRUE(StartInDesign());
  ASSERT_TRUE(ShowTestEngine());
  ASSERT_TRUE(PressWebTool());
  ASSERT_TRUE(PaneShown());
  ASSERT_EQ(DockSide(), wxAUI_DOCK_BOTTOM);
  const int first = DockDepth();
  ASSERT_GT(first, 0);
  const qv_test::ClientRect close = layout_element("webtool_button", wxAUI_BUTTON_CLOSE);
  const qv_test::ClientRect engine = EngineArea();
  ASSERT_FALSE(close.empty());
  const int divider = close.y - 2;
  ASSERT_LT(engine.bottom(), divider + 2) << "the engine's page lies above the divider";
  // Fast, in two jumps, up over the engine's page, and released there.
  ASSERT_TRUE(activate());
  ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + 300), std::to_string(y_ + divider), "mousedown", "1",
                   "mousemove", std::to_string(x_ + 300), std::to_string(y_ + divider - 60), "mousemove",
                   std::to_string(x_ + 300), std::to_string(y_ + divider - 100), "mouseup", "1"}));
  ASSERT_TRUE(qv_test::eventually([&] { return DockDepth() > first + 50; }, 60000ms)) << DockDepth();
  const int depth = DockDepth();
  // The pointer goes on, up and down: the divider stays.
  ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + 300), std::to_string(y_ + divider - 150), "sleep", "0.3",
                   "mousemove", std::to_string(x_ + 300), std::to_string(y_ + divider + 40)}));
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_tab", 3); }, 60000ms));
  EXPECT_EQ(DockDepth(), depth) << "the divider follows the pointer";
  // A click on the Console tab reaches it.
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_tab", "Console")));
  ASSERT_TRUE(qv_test::eventually([&] { return ActiveTab() == 3; }, 60000ms)) << ActiveTab();
  EXPECT_EQ(DockDepth(), depth);

  // View and back.
  for (int id : {ID_WORKSPACE_VIEW, ID_WORKSPACE_DESIGN})
    ASSERT_TRUE(activate() && click_control(id) &&
                qv_test::eventually([&] { return in_layout("checked", id); }, 60000ms));
  ASSERT_TRUE(PaneShown());
  ASSERT_TRUE(qv_test::eventually([&] { return DockDepth() == depth; }, 60000ms)) << DockDepth();
  EXPECT_EQ(ActiveTab(), 3);
  // Folded and opened again.
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_button", wxAUI_BUTTON_PIN)));
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_strip", 0); }, 60000ms));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_strip", 0)));
  ASSERT_TRUE(qv_test::eventually([&] { return DockDepth() == depth; }, 60000ms)) << DockDepth();
  EXPECT_EQ(ActiveTab(), 3);

  // The next start: the first F12 shows the pane as it was.
  ASSERT_TRUE(Restart());
  ASSERT_TRUE(ShowTestEngine());
  ASSERT_TRUE(PressWebTool());
  ASSERT_TRUE(PaneShown()) << "the first F12 after a restart shows the pane";
  EXPECT_EQ(DockSide(), wxAUI_DOCK_BOTTOM);
  EXPECT_TRUE(qv_test::eventually([&] { return DockDepth() == depth; }, 60000ms)) << DockDepth();
  EXPECT_EQ(ActiveTab(), 3);
}

// Floated by a drag of its caption, the pane docks back where it was by a
// double-click on its caption, and at the left by a drag of its caption
// onto the main window's left side, then at the bottom again at the depth it
// had there; closed while floating, F12 brings it
// back. Left floating at the end of a run, the first F12 of the next one
// shows it in front of the main window.
TEST_F(WebToolProgramTest, AFloatingPaneDocksBackAndComesBackInFront) {
  ASSERT_TRUE(StartInDesign());
  ASSERT_TRUE(ShowTestEngine());
  ASSERT_TRUE(PressWebTool());
  ASSERT_TRUE(PaneShown());
  const int depth = DockDepth();
  ASSERT_GT(depth, 0);

  ASSERT_TRUE(FloatPane());
  EXPECT_EQ(DockSide(), 0) << "floating, no dock";
  int x = 0, y = 0;
  ASSERT_TRUE(FloatCaption(x, y));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + x), std::to_string(y_ + y), "click", "--repeat", "2",
                   "--delay", "80", "1"}));
  ASSERT_TRUE(qv_test::eventually([&] { return DockSide() == wxAUI_DOCK_BOTTOM; }, 60000ms))
      << "a double-click on the caption docks it back";
  EXPECT_FALSE(in_layout("webtool_float", 0));
  EXPECT_EQ(DockDepth(), depth) << "at its depth";

  ASSERT_TRUE(FloatPane());
  ASSERT_TRUE(FloatCaption(x, y));
  int width = 0, height = 0;
  ASSERT_TRUE(qv_test::window_size(window_, width, height));
  ASSERT_TRUE(Drag(x, y, 12, height / 2));
  ASSERT_TRUE(qv_test::eventually([&] { return DockSide() == wxAUI_DOCK_LEFT; }, 60000ms))
      << "a drag of the caption onto the main window's left side docks it there";
  // Dragged back onto the bottom, it is as tall as it was there.
  ASSERT_TRUE(FloatPane());
  ASSERT_TRUE(FloatCaption(x, y));
  ASSERT_TRUE(Drag(x, y, width / 2, height - 12));
  ASSERT_TRUE(qv_test::eventually([&] { return DockSide() == wxAUI_DOCK_BOTTOM; }, 60000ms))
      << "a drag of the caption onto the main window's bottom docks it there";
  EXPECT_TRUE(qv_test::eventually([&] { return DockDepth() == depth; }, 60000ms))
      << "the bottom's own depth, not " << DockDepth();

  // Closed while floating (its frame's own close box), F12 brings it back.
  ASSERT_TRUE(FloatPane());
  const qv_test::ClientRect frame = layout_element("webtool_float", 0);
  ASSERT_FALSE(frame.empty());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(
      click(frame.right() - 11, frame.y + std::atoi(layout_caption("webtool_float", 0).c_str()) / 2 + 1));
  ASSERT_TRUE(qv_test::eventually([&] { return !in_layout("webtool_pane", 0); }, 60000ms)) << "closed";
  ASSERT_TRUE(PressWebTool());
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_float", 0); }, 60000ms))
      << "back, floating";

  // The next start, the pane floating: the first F12 shows it, in front.
  ASSERT_TRUE(Restart());
  ASSERT_TRUE(ShowTestEngine());
  ASSERT_TRUE(PressWebTool());
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_float", 0); }, 60000ms));
  ASSERT_TRUE(FloatCaption(x, y));
  const qv_test::ClientRect shown = layout_element("webtool_float", 0);
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        const qv_test::screen_image caption =
            qv_test::capture_screen(x_ + shown.x + 4, y_ + y - 2, shown.width - 30, 4);
        return !caption.empty() && caption.count(caption.x, caption.y, caption.width, caption.height,
                                                 qv_test::ProgramLayout::kSelection, 12) > caption.width * 2;
      },
      60000ms))
      << "the floating frame's caption is not on the screen: it lies behind the main window";
}

// Opening the pane and shrinking the window to 640 x 480 print no toolkit
// warning; the window keeps a height that leaves the engine's page a
// usable area above the pane; folding and floating print none either.
TEST_F(WebToolProgramTest, OpeningThePaneAndShrinkingTheWindowPrintNoToolkitWarning) {
  const int errors = ::open(dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(errors, 0);
  {
    std::ofstream out(dir.file("config/Quenvar/config.ini"), std::ios::binary);
    out << "Version=1\nHomePage=" << server.url("/home") << "\nStartup=0\nLastWorkspace=0\n";
  }
  program_ = std::make_unique<qv_test::child_process>(kProgram, std::vector<std::string>{},
                                                      std::vector<std::pair<int, int>>{{errors, 2}});
  ::close(errors);
  ASSERT_TRUE(wait_for_window_and_origin());
  const auto warnings = [&] {
    const std::string text = qv_test::read_text_file(dir.file("stderr.txt"));
    std::string found;
    for (const std::string& line : qv_test::lines_of(text))
      if (line.find("Gtk-CRITICAL") != std::string::npos || line.find("Gtk-WARNING") != std::string::npos)
        found += line + "\n";
    return found;
  };
  ASSERT_TRUE(ShowTestEngine());
  ASSERT_TRUE(PressWebTool());
  ASSERT_TRUE(PaneShown());
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_tab", 3); }, 60000ms));
  EXPECT_EQ(warnings(), "") << "opening the pane";

  // 640 x 480 asked: the window stops at its minimum.
  ASSERT_TRUE(xdo({"windowsize", std::to_string(window_), "640", "480"}));
  int width = 0, height = 0;
  ASSERT_TRUE(qv_test::eventually(
      [&] { return qv_test::window_size(window_, width, height) && width <= 660 && width >= 600; }, 60000ms))
      << width << "x" << height;
  ASSERT_TRUE(qv_test::eventually([&] { return EngineArea().height >= 100; }, 60000ms))
      << "the page area is " << EngineArea().height << " pixels tall in a window " << height << " tall";
  // The layout report follows the new size at the program's next idle
  // time.
  qv_test::ClientRect pane;
  EXPECT_TRUE(qv_test::eventually(
      [&] {
        pane = layout_element("webtool_pane", 0);
        return qv_test::window_size(window_, width, height) && !pane.empty() && pane.bottom() <= height &&
               EngineArea().bottom() <= pane.y;
      },
      60000ms))
      << "the pane ends at " << pane.bottom() << " in a window " << height << " tall, the page area at "
      << EngineArea().bottom();
  EXPECT_EQ(warnings(), "") << "shrinking the window";

  // Folded, opened, floated.
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_button", wxAUI_BUTTON_PIN)));
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_strip", 0); }, 60000ms));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_strip", 0)));
  ASSERT_TRUE(qv_test::eventually([&] { return DockSide() == wxAUI_DOCK_BOTTOM; }, 60000ms));
  ASSERT_TRUE(FloatPane());
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_tab", 3); }, 60000ms));
  EXPECT_EQ(warnings(), "") << "folding and floating";
}

// With the automatic height a page shorter than its pane fills the pane
// whatever room the web tool pane leaves it, at each change and without
// the main window resized: the pane folded, opened, closed, shown again,
// floated, docked back and its divider dragged. The test engine (told its
// page is 100 pixels tall) is given its pane's height (its journal), and
// WebKit's short page shows its colour down to its pane's bottom.
TEST_F(WebToolProgramTest, ShortPagesFillTheirPanesWhateverRoomTheWebToolLeaves) {
  constexpr std::uint32_t kShort = 0x1F4FB4;
  qv_test::page_server pages{
      {{"/short", "<html><body style='margin:0;background:#1F4FB4'><p>a short page</p></body></html>"}}};
  qv_test::scoped_env shortPages{
      "QV_TESTENGINE_PARAMETERS",
      ("name=Test\nshort_name=TestA\npage_size=1024,100\njournal_file=" + dir.file("a.txt") + "\n").c_str()};
  ASSERT_TRUE(StartInDesign());
  // Room for the pane to grow above the engines' panes.
  ASSERT_TRUE(xdo({"windowsize", std::to_string(window_), "1200", "960"}));
  int width = 0, height = 0;
  ASSERT_TRUE(qv_test::eventually(
      [&] { return qv_test::window_size(window_, width, height) && height >= 900; }, 60000ms));
  // The window manager moves the larger window to keep it on the screen.
  ASSERT_TRUE(qv_test::eventually(
      [&] { return qv_test::window_origin(window_, x_, y_) && y_ + height <= 1024 && x_ + width <= 1280; },
      60000ms));
  ASSERT_TRUE(ShowTestEngine());
  ASSERT_TRUE(activate() && click_ribbon("WebKit"));
  ASSERT_TRUE(PressWebTool());
  ASSERT_TRUE(PaneShown());
  ASSERT_TRUE(type_address(pages.url("/short")));

  // The engines' windows in the main window, left to right (the test
  // engine's first), and the height the test engine was last given.
  std::string why;
  const auto fill = [&] {
    return qv_test::eventually(
        [&] {
          std::vector<qv_test::child_window> panes;
          for (const qv_test::child_window& child : qv_test::child_windows(window_))
            if (child.viewable && child.width > 100 && child.height > 100) panes.push_back(child);
          std::sort(panes.begin(), panes.end(),
                    [](const qv_test::child_window& a, const qv_test::child_window& b) { return a.x < b.x; });
          if (panes.size() != 2) {
            why = std::to_string(panes.size()) + " engine windows";
            return false;
          }
          // The test engine's last size.
          int given = -1;
          for (const std::string& line : qv_test::lines_of(qv_test::read_text_file(dir.file("a.txt")))) {
            int handle = 0, left = 0, top = 0, wide = 0, tall = 0;
            if (std::sscanf(line.c_str(), "SetPositionAndSize %d %d %d %d %d", &handle, &left, &top, &wide,
                            &tall) == 5)
              given = tall;
          }
          const qv_test::child_window& webkit = panes[1];
          const qv_test::screen_image bottom = qv_test::capture_screen(
              x_ + webkit.x + 10, y_ + webkit.y + webkit.height - 12, webkit.width - 20, 10);
          const int page =
              bottom.empty() ? 0 : bottom.count(bottom.x, bottom.y, bottom.width, bottom.height, kShort, 12);
          why = "the test engine is " + std::to_string(given) + " pixels tall in a pane " +
                std::to_string(panes[0].height) + " tall; WebKit's page covers " + std::to_string(page) +
                " pixels of the " + std::to_string((webkit.width - 20) * 10) + " at its pane's bottom";
          return given == panes[0].height && page >= (webkit.width - 20) * 9;
        },
        30000ms);
  };
  EXPECT_TRUE(fill()) << "the pane open: " << why;

  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_button", wxAUI_BUTTON_PIN)));
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_strip", 0); }, 60000ms));
  EXPECT_TRUE(fill()) << "folded: " << why;

  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_strip", 0)));
  ASSERT_TRUE(qv_test::eventually([&] { return DockSide() == wxAUI_DOCK_BOTTOM; }, 60000ms));
  EXPECT_TRUE(fill()) << "opened again: " << why;

  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_centre(layout_element("webtool_button", wxAUI_BUTTON_CLOSE)));
  ASSERT_TRUE(qv_test::eventually([&] { return !in_layout("webtool_pane", 0); }, 60000ms));
  EXPECT_TRUE(fill()) << "closed: " << why;

  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon(ID_WEB_TOOL));
  ASSERT_TRUE(PaneShown());
  EXPECT_TRUE(fill()) << "shown again: " << why;

  ASSERT_TRUE(FloatPane());
  EXPECT_TRUE(fill()) << "floated: " << why;
  int x = 0, y = 0;
  ASSERT_TRUE(FloatCaption(x, y));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + x), std::to_string(y_ + y), "click", "--repeat", "2",
                   "--delay", "80", "1"}));
  ASSERT_TRUE(qv_test::eventually([&] { return DockSide() == wxAUI_DOCK_BOTTOM; }, 60000ms));
  EXPECT_TRUE(fill()) << "docked back: " << why;

  // The divider above the pane dragged up: the pane takes 100 pixels of
  // the engines' panes.
  const int depth = DockDepth();
  const qv_test::ClientRect close = layout_element("webtool_button", wxAUI_BUTTON_CLOSE);
  ASSERT_FALSE(close.empty());
  ASSERT_TRUE(Drag(close.x - 300, close.y - 2, close.x - 300, close.y - 102));
  ASSERT_TRUE(qv_test::eventually([&] { return DockDepth() > depth + 60; }, 60000ms)) << DockDepth();
  EXPECT_TRUE(fill()) << "the divider dragged: " << why;
}

}  // namespace
