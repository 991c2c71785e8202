// Every view of the web tool pane that a user can reach, swept with the
// mouse and the keys in the real program run from the test tree, on the
// private display, with the test engine in the Design workspace and a page
// whose sheets hold rules, @media and @supports blocks and inline style, so
// that every list and tree has rows: the HTML tab's element tree and its
// inspector's Style, Computed and Layout tabs, the CSS tab in tree mode and
// in text mode, the Validator tab's message list and fragment editor, and
// the Console's input, output and Send to box. In each list and tree its
// rows, group rows, headings and empty space are clicked, keyed (the arrow
// keys, Home, End, Enter, Escape), double-clicked and right-clicked; the
// views that have a menu open it, and Escape closes it; the Send to box, a
// list to choose from, opens none. The program goes on after a failed wx
// check, which is then the last sign before a crash: the sweep fails on
// any such line on the program's standard error, on any Gtk-CRITICAL line,
// on a window it did not ask for and on the program's end. Where to click
// comes from the program's geometry report.

#include <fcntl.h>
#include <unistd.h>
#include <wx/aui/framemanager.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/webtools/web_tool_console_frame.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/webtools/web_tool_validator_frame.h"
#include "tests/app/shell/program_processes.h"

namespace {

using namespace std::chrono_literals;
using qv_test::ClientRect;
using qv_test::LayoutElement;
using qv_test::validator_stub;

// The page and its linked sheet: rules on the body and on its parent (the
// Style tab shows the body's rules, then a heading over the inherited
// ones), @media and @supports blocks, inline style, nested elements (group
// rows in the element tree), the euro sign and an accent; the title is the
// marker the validation stub answers.
const char kPage[] =
    "<!DOCTYPE html>\n<html><head><title>SWEEP-PAGE</title>\n"
    "<link rel=\"stylesheet\" href=\"/sweep.css\">\n"
    "<style>h1 { font-size: 20px } @media (max-width: 600px) { h1 { color: pink } }</style></head>\n"
    "<body style=\"color: green; padding: 4px\">\n"
    "<div class=\"wrap\"><h1>Sweep</h1><ul><li>one</li><li>two</li></ul>\n"
    "<p class=\"note\">A note on \xE2\x82\xAC and caf\xC3\xA9 <b>bold</b></p></div>\n"
    "<script>console.log('the sweep page says hello')</script>\n"
    "</body></html>\n";
const char kSheet[] =
    "html { color: #222; font-family: sans-serif }\n"
    "body { margin: 0; background: #fafafa }\n"
    "@media screen { body { line-height: 1.4 } }\n"
    "@media print { body { display: none } }\n"
    "@supports (display: grid) { ul { display: grid } }\n"
    ".wrap { border: 1px solid #ccc; margin: 8px }\n"
    ".wrap p { font-style: italic }\n";

// A place in a view, found anew before each action (an action may move the
// rows): false while the view shows no such place.
using Place = std::function<bool(int& x, int& y)>;

class WebToolSweepProgramTest : public qv_test::ProgramSession {
 protected:
  // Starts the program in the Design workspace, its standard error kept.
  bool StartInDesign() {
    const int errors = ::open(dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errors < 0) return false;
    {
      std::ofstream out(dir.file("config/Quenvar/config.ini"), std::ios::binary);
      out << "Version=1\nHomePage=" << server.url("/home") << "\nStartup=0\nLastWorkspace=0\n";
    }
    program_ = std::make_unique<qv_test::child_process>(kProgram, std::vector<std::string>{},
                                                        std::vector<std::pair<int, int>>{{errors, 2}});
    ::close(errors);
    return wait_for_window_and_origin();
  }

  // The lines of the program's standard error that tell of a fault.
  std::string Faults() const {
    std::string found;
    for (const std::string& line : qv_test::lines_of(qv_test::read_text_file(dir.file("stderr.txt"))))
      if (line.find("wx check failed") != std::string::npos || line.find("Gtk-CRITICAL") != std::string::npos)
        found += line + "\n";
    return found;
  }
  bool Alive() { return !program_->wait_for_exit(0ms); }
  // Why an input could not be given: the program's end, with the faults it
  // wrote; empty while it runs.
  std::string Ended() { return Alive() ? std::string() : "\nthe program ended, its faults:\n" + Faults(); }
  bool MenuShown() { return !qv_test::popup_windows_of(program_->pid()).empty(); }
  // The program's shown windows besides its main window (a dialog).
  std::size_t OtherWindows() {
    std::size_t n = 0;
    for (unsigned long window : qv_test::client_windows_of(program_->pid()))
      n += window != window_ && qv_test::is_viewable(window);
    return n;
  }

  bool Input(const std::vector<std::string>& args) { return activate() && xdo(args); }
  bool At(int x, int y, std::vector<std::string> then) {
    then.insert(then.begin(), {"mousemove", std::to_string(x_ + x), std::to_string(y_ + y)});
    return Input(then);
  }

  // The report's rectangle of a view by name; empty while it does not show.
  ClientRect View(const std::string& name) const {
    for (const LayoutElement& element : layout())
      if (element.kind == "webtool_view" && element.caption == name) return element.rect;
    return ClientRect();
  }
  bool ViewShown(const std::string& name) {
    return qv_test::eventually([&] { return !View(name).empty(); }, 60000ms);
  }
  // The shown rows of a view ("row", "group", "heading"; "" for all).
  std::vector<ClientRect> Rows(const std::string& view, const std::string& kind) const {
    std::vector<ClientRect> rows;
    const std::string prefix = view + " " + kind;
    for (const LayoutElement& element : layout())
      if (element.kind == "webtool_row" && element.caption.rfind(prefix, 0) == 0)
        rows.push_back(element.rect);
    return rows;
  }
  // A rule's link in a tree: the right end of the first row of a group
  // whose label is text (the link stands right-aligned in the row).
  Place Link(const std::string& view, const std::string& text) const {
    return [this, view, text](int& x, int& y) {
      const ClientRect area = View(view);
      for (const LayoutElement& element : layout())
        if (element.kind == "webtool_row" && element.caption == view + " group " + text &&
            element.rect.bottom() <= area.bottom()) {
          x = area.right() - 12;
          y = element.rect.centre_y();
          return true;
        }
      return false;
    };
  }
  // The first row of a kind that shows whole in its view.
  Place Row(const std::string& view, const std::string& kind) const {
    return [this, view, kind](int& x, int& y) {
      const ClientRect area = View(view);
      for (const ClientRect& row : Rows(view, kind + " "))
        if (row.bottom() <= area.bottom() && row.x < area.right() - 8) {
          x = std::min(row.centre_x(), area.right() - 8);
          y = row.centre_y();
          return true;
        }
      return false;
    };
  }
  // Empty space: below the last row where the rows leave some, else right
  // of a tree's first row (a tree's row is its label).
  Place Empty(const std::string& view) const {
    return [this, view](int& x, int& y) {
      const ClientRect area = View(view);
      const std::vector<ClientRect> rows = Rows(view, "");
      if (area.empty() || rows.empty()) return false;
      int bottom = area.y;
      for (const ClientRect& row : rows) bottom = std::max(bottom, row.bottom());
      x = area.right() - 20;
      if (area.bottom() - bottom >= 6) {
        y = (bottom + area.bottom()) / 2;
        return true;
      }
      y = rows.front().centre_y();
      return rows.front().right() < x - 20;
    };
  }
  // The middle of a report line's rectangle.
  Place Middle(const std::string& kind, int id) const {
    return [this, kind, id](int& x, int& y) {
      for (const LayoutElement& element : layout())
        if (element.kind == kind && element.id == id && !element.rect.empty()) {
          x = element.rect.centre_x();
          y = element.rect.centre_y();
          return true;
        }
      return false;
    };
  }
  Place MiddleOfView(const std::string& view) const {
    return [this, view](int& x, int& y) {
      const ClientRect area = View(view);
      x = area.centre_x();
      y = area.centre_y();
      return !area.empty();
    };
  }

  struct Target {
    const char* what;
    Place place;
  };

  // Clicks, keys, a double click and a right click at each target; where
  // the view has a menu, the right click opens it and Escape closes it.
  // Every target must show; then no new fault line, no other window, and
  // the program lives.
  void Sweep(const std::string& view, const std::vector<Target>& targets, bool menu) {
    for (const Target& target : targets) {
      SCOPED_TRACE(view + ", " + target.what);
      int x = 0, y = 0;
      ASSERT_TRUE(qv_test::eventually([&] { return target.place(x, y); }, 60000ms)) << "not shown";
      ASSERT_TRUE(At(x, y, {"click", "1"})) << Ended();
      ASSERT_TRUE(Input({"key", "--clearmodifiers", "Up", "Down", "Down", "Left", "Right", "Home", "End",
                         "Return", "Escape"}))
          << Ended();
      if (target.place(x, y))
        ASSERT_TRUE(At(x, y, {"click", "--repeat", "2", "--delay", "60", "1"})) << Ended();
      if (target.place(x, y)) ASSERT_TRUE(At(x, y, {"click", "3"})) << Ended();
      if (menu) {
        EXPECT_TRUE(qv_test::eventually([&] { return MenuShown(); }, 60000ms)) << "no menu opened" << Ended();
        ASSERT_TRUE(Input({"key", "Escape"})) << Ended();
        ASSERT_TRUE(qv_test::eventually([&] { return !MenuShown(); }, 60000ms)) << "the menu stays open";
      }
      ASSERT_EQ(Ended(), "");
    }
    ASSERT_NO_FATAL_FAILURE(PressMenuKey(view, targets.front().place, menu));
    const std::string faults = Faults();
    EXPECT_EQ(faults.substr(std::min(faults.size(), reported_)), "") << "in " << view;
    reported_ = faults.size();
    EXPECT_EQ(OtherWindows(), 0u) << "a window opened in " << view;
  }

  // The keyboard's menu key (Shift+F10) with the keyboard at place, given
  // by a click: the view's own menu where it has one (Escape closes it),
  // and never another workspace. F12 then hides the pane and shows it
  // again, as it does only in Design; when it has, the key went by.
  void PressMenuKey(const std::string& where, const Place& place, bool menu) {
    SCOPED_TRACE("Shift+F10 in " + where);
    int x = 0, y = 0;
    ASSERT_TRUE(qv_test::eventually([&] { return place(x, y); }, 60000ms)) << "not shown";
    ASSERT_TRUE(At(x, y, {"click", "1"})) << Ended();
    ASSERT_TRUE(Input({"key", "--clearmodifiers", "shift+F10"})) << Ended();
    if (menu) {
      EXPECT_TRUE(qv_test::eventually([&] { return MenuShown(); }, 60000ms)) << "no menu opened" << Ended();
      ASSERT_TRUE(Input({"key", "Escape"})) << Ended();
      ASSERT_TRUE(qv_test::eventually([&] { return !MenuShown(); }, 60000ms)) << "the menu stays open";
    }
    EXPECT_TRUE(in_layout("checked", ID_WORKSPACE_DESIGN)) << "the key left the Design workspace";
    ASSERT_TRUE(Input({"key", "--clearmodifiers", "F12"})) << Ended();
    ASSERT_TRUE(qv_test::eventually([&] { return !in_layout("webtool_tab", 3); }, 60000ms)) << Ended();
    ASSERT_TRUE(Input({"key", "--clearmodifiers", "F12"})) << Ended();
    ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_tab", 3); }, 60000ms))
        << "the key left the Design workspace" << Ended();
    EXPECT_TRUE(in_layout("checked", ID_WORKSPACE_DESIGN)) << "the key left the Design workspace";
    EXPECT_FALSE(MenuShown());
  }

  // A tab of the pane (webtool_tab) or of the inspector (inspector_tab),
  // clicked and shown.
  bool ShowTab(const std::string& kind, const std::string& caption) {
    const std::string active = kind == "webtool_tab" ? "webtool_active" : "inspector_active";
    return activate() && click_centre(layout_element(kind, caption)) &&
           qv_test::eventually([&] { return layout_caption(active, IndexOf(kind, caption)) == caption; },
                               60000ms);
  }
  int IndexOf(const std::string& kind, const std::string& caption) const {
    for (const LayoutElement& element : layout())
      if (element.kind == kind && element.caption == caption) return element.id;
    return -1;
  }
  // The depth of the pane's dock (-1 while it is not docked).
  int DockDepth() const {
    for (const LayoutElement& element : layout())
      if (element.kind == "webtool_dock") return std::atoi(element.caption.c_str());
    return -1;
  }

  std::size_t reported_ = 0;
};

TEST_F(WebToolSweepProgramTest, EveryViewOfThePaneTakesClicksAndKeysWithoutAFault) {
  validator.serve_page("/sweep.html", kPage, "text/html; charset=utf-8");
  validator.serve_page("/sweep.css", kSheet, "text/css");
  validator.on("SWEEP-PAGE", validator_stub::verdict("Invalid", 2, 1,
                                                     {{"", 'W', "Byte-order mark missing"},
                                                      {"3", 'E', "Stray end tag p."},
                                                      {"5", 'E', "Bad value"}}));
  // The page lies on 127.0.0.1: the Validator tab sends it when asked.
  std::ofstream(dir.file("config/Quenvar/profile.ini"), std::ios::binary | std::ios::app)
      << "ValidateLocalPages=1\n";
  ASSERT_TRUE(StartInDesign());
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon("Test"));
  ASSERT_TRUE(type_address(validator.address() + "/sweep.html"));
  ASSERT_TRUE(Input({"key", "--clearmodifiers", "F12"}));
  ASSERT_TRUE(qv_test::eventually([&] { return in_layout("webtool_tab", 3); }, 60000ms));
  // The window maximised and the pane made taller by its divider (just
  // above its caption), so that the trees show their rows and some empty
  // space below them.
  const ClientRect before = layout_element("webtool_button", wxAUI_BUTTON_CLOSE);
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(qv_test::request_maximise(window_));
  ClientRect close;
  ASSERT_TRUE(qv_test::eventually(
      [&] {
        close = layout_element("webtool_button", wxAUI_BUTTON_CLOSE);
        return close.y > before.y + 100;
      },
      60000ms))
      << "the window was not maximised";
  ASSERT_TRUE(qv_test::eventually([&] { return qv_test::window_origin(window_, x_, y_); }, 60000ms));
  const int first = DockDepth();
  std::vector<std::string> drag = {"mousemove", std::to_string(x_ + 300), std::to_string(y_ + close.y - 6),
                                   "mousedown", "1"};
  for (int step = 1; step <= 4; ++step)
    drag.insert(drag.end(), {"sleep", "0.1", "mousemove", std::to_string(x_ + 300),
                             std::to_string(y_ + close.y - 6 - 60 * step)});
  drag.insert(drag.end(), {"sleep", "0.1", "mouseup", "1"});
  ASSERT_TRUE(Input(drag));
  // The layout follows the pointer at every step of the drag: the pane
  // has its depth, and its tabs their places, once the last step is taken
  // (a tab's place read a step earlier lies 60 pixels below it, over the
  // tree's first row).
  ASSERT_TRUE(qv_test::eventually([&] { return DockDepth() > first + 210; }, 60000ms))
      << first << " " << DockDepth();
  ASSERT_TRUE(qv_test::eventually([] { return !qv_test::pointer_grabbed_elsewhere(); }, 60000ms));

  // The HTML tab's Style tab, for the body (chosen when the tree was
  // built); then a rule's link, which shows the CSS tab (its first showing)
  // with the rule.
  ASSERT_TRUE(ShowTab("webtool_tab", "HTML"));
  ASSERT_TRUE(ShowTab("inspector_tab", "Style"));
  ASSERT_TRUE(ViewShown("style_tree"));
  ASSERT_NO_FATAL_FAILURE(Sweep("style_tree",
                                {{"a property", Row("style_tree", "row")},
                                 {"a rule", Row("style_tree", "group")},
                                 {"a heading", Row("style_tree", "heading")},
                                 {"empty space", Empty("style_tree")}},
                                true));
  int x = 0, y = 0;
  ASSERT_TRUE(qv_test::eventually([&] { return Link("style_tree", "body")(x, y); }, 60000ms));
  ASSERT_TRUE(At(x, y, {"click", "1"})) << Ended();
  ASSERT_TRUE(qv_test::eventually([&] { return layout_caption("webtool_active", 1) == "CSS"; }, 60000ms))
      << "the link shows the CSS tab";
  ASSERT_TRUE(ViewShown("css_tree"));
  ASSERT_NO_FATAL_FAILURE(Sweep("css_tree",
                                {{"a property", Row("css_tree", "row")},
                                 {"a property's switch", Middle("css_property", 1)},
                                 {"a rule", Row("css_tree", "group")},
                                 {"empty space", Empty("css_tree")}},
                                true));

  // The Computed tab, at its top and at its end (scrolled to with the
  // wheel: the rows move by whole rows, so the last one shows whole only
  // there), with the space below its last row; the Layout tab; the element
  // tree.
  ASSERT_TRUE(ShowTab("webtool_tab", "HTML"));
  ASSERT_TRUE(ShowTab("inspector_tab", "Computed"));
  ASSERT_TRUE(ViewShown("computed"));
  ASSERT_NO_FATAL_FAILURE(
      Sweep("computed", {{"a property", Row("computed", "row")}, {"a heading", Row("computed", "heading")}},
            false));
  const ClientRect computed = View("computed");
  ASSERT_TRUE(At(computed.centre_x(), computed.centre_y(), {"click", "--repeat", "80", "--delay", "5", "5"}));
  ASSERT_TRUE(qv_test::eventually(
      [&] {
        const std::vector<ClientRect> rows = Rows("computed", "");
        return !rows.empty() && rows.back().bottom() <= View("computed").bottom();
      },
      60000ms))
      << "the list's end does not show";
  ASSERT_NO_FATAL_FAILURE(Sweep(
      "computed",
      {{"a property at the end", Row("computed", "row")}, {"empty space below the end", Empty("computed")}},
      false));
  ASSERT_TRUE(ShowTab("inspector_tab", "Layout"));
  ASSERT_TRUE(ViewShown("layout"));
  ASSERT_NO_FATAL_FAILURE(Sweep("layout", {{"the diagrams", MiddleOfView("layout")}}, false));
  ASSERT_TRUE(ViewShown("element_tree"));
  ASSERT_NO_FATAL_FAILURE(Sweep("element_tree",
                                {{"an element", Row("element_tree", "row")},
                                 {"an element with children", Row("element_tree", "group")},
                                 {"empty space", Empty("element_tree")}},
                                true));

  // The CSS tab's text mode, and back to its tree.
  ASSERT_TRUE(ShowTab("webtool_tab", "CSS"));
  ASSERT_TRUE(activate() && click_centre(layout_element("css_button", ID_WEBTOOL_CSS_EDIT_MODE)));
  ASSERT_TRUE(ViewShown("css_text"));
  ASSERT_NO_FATAL_FAILURE(Sweep("css_text",
                                {{"the text",
                                  [this](int& x, int& y) {
                                    const ClientRect area = View("css_text");
                                    x = area.x + 40;
                                    y = area.y + 8;
                                    return !area.empty();
                                  }},
                                 {"below the text",
                                  [this](int& x, int& y) {
                                    const ClientRect area = View("css_text");
                                    x = area.right() - 40;
                                    y = area.bottom() - 40;
                                    return !area.empty();
                                  }}},
                                true));
  ASSERT_TRUE(activate() && click_centre(layout_element("css_button", ID_WEBTOOL_CSS_EDIT_MODE)));
  ASSERT_TRUE(ViewShown("css_tree"));

  // The Validator tab: the page validated, then its messages and the
  // fragment editor.
  ASSERT_TRUE(ShowTab("webtool_tab", "Validator"));
  ASSERT_NO_FATAL_FAILURE(PressMenuKey(
      "a tab's label",
      [this](int& x, int& y) {
        const ClientRect tab = layout_element("webtool_tab", "Validator");
        x = tab.centre_x();
        y = tab.centre_y();
        return !tab.empty();
      },
      false));
  ASSERT_TRUE(activate() && click_centre(layout_element("validator_button", ID_VALIDATOR_START)));
  ASSERT_TRUE(qv_test::eventually([&] { return layout_caption("validator_view", 0) == "list"; }, 60000ms));
  ASSERT_NO_FATAL_FAILURE(Sweep("validator messages",
                                {{"a message with a line", Middle("validator_row", 1)},
                                 {"a message without a line", Middle("validator_row", 0)},
                                 {"empty space",
                                  [this](int& x, int& y) {
                                    const ClientRect last = layout_element("validator_row", 2);
                                    const ClientRect summary = layout_element("validator_summary", 0);
                                    x = last.x + 40;
                                    y = (last.bottom() + summary.y) / 2;
                                    return !last.empty() && !summary.empty() &&
                                           summary.y - last.bottom() >= 12;
                                  }}},
                                false));
  ASSERT_NO_FATAL_FAILURE(Sweep("validator editor", {{"the text", Middle("validator_editor", 0)}}, true));

  // The Console: its output, input and Send to box.
  ASSERT_TRUE(ShowTab("webtool_tab", "Console"));
  ASSERT_NO_FATAL_FAILURE(
      Sweep("console", {{"the output", Middle("console", 2)}, {"the input", Middle("console", 1)}}, true));
  // The Send to box drops its list down at a click; keys move in it and
  // Escape closes it; keys on the box choose another target.
  const ClientRect box = layout_element("console", ID_WEBTOOL_SEND_TO);
  ASSERT_FALSE(box.empty());
  ASSERT_TRUE(At(box.right() - 8, box.centre_y(), {"click", "1"}));
  ASSERT_TRUE(qv_test::eventually([&] { return MenuShown(); }, 60000ms)) << "the Send to list";
  ASSERT_TRUE(Input({"key", "--clearmodifiers", "Down", "Up", "Home", "End", "Escape"}));
  ASSERT_TRUE(qv_test::eventually([&] { return !MenuShown(); }, 60000ms));
  ASSERT_TRUE(Input({"key", "--clearmodifiers", "Down", "Up", "End", "Home", "Return", "Escape"}));
  // A list to choose from has no text menu. A click on its text gives it
  // the keyboard, and Down and Up choose in it; after a right-click there
  // Down still does (an open menu would have taken the key), and no menu
  // shows.
  const auto chosen = [&] { return layout_caption("console", ID_WEBTOOL_SEND_TO); };
  ASSERT_TRUE(At(box.x + 20, box.centre_y(), {"click", "1"}));
  ASSERT_TRUE(Input({"key", "--clearmodifiers", "Up", "Up"}));
  ASSERT_TRUE(qv_test::eventually([&] { return chosen() == "All"; }, 60000ms)) << chosen();
  ASSERT_TRUE(Input({"key", "--clearmodifiers", "Down"}));
  ASSERT_TRUE(qv_test::eventually([&] { return chosen() != "All"; }, 60000ms)) << "the box has no keyboard";
  ASSERT_TRUE(Input({"key", "--clearmodifiers", "Up"}));
  ASSERT_TRUE(qv_test::eventually([&] { return chosen() == "All"; }, 60000ms)) << chosen();
  ASSERT_TRUE(At(box.x + 20, box.centre_y(), {"click", "3"}));
  ASSERT_TRUE(Input({"key", "--clearmodifiers", "Down"}));
  EXPECT_TRUE(qv_test::eventually([&] { return chosen() != "All"; }, 60000ms)) << "Down went elsewhere";
  EXPECT_FALSE(MenuShown()) << "a menu over the Send to box";
  if (MenuShown()) {
    ASSERT_TRUE(Input({"key", "Escape"}));
    ASSERT_TRUE(qv_test::eventually([&] { return !MenuShown(); }, 60000ms));
  }

  // The program closes as ever, and nothing failed on the way.
  int code = -1;
  ASSERT_TRUE(close_program(code)) << "the program did not close";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Faults(), "");
}

}  // namespace
