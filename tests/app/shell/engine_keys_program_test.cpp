// Keys typed inside the engines of the real program, run from the test tree
// with the test engine and WebKit side by side in the first tab's View:
// every press acts exactly once, whichever road it takes to the program
// (the keyboard in an engine with the pointer over it or over the ribbon,
// the keyboard in the address bar with the pointer over an engine). What
// each engine was asked is read from the test engine's journal and the page
// server's log; WebKit's page reports every keydown it gets to the server.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "tests/app/shell/program_session.h"

// Last: Xlib's macros would rename names of the headers above.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using qv_test::ProgramLayout;

// WebKit's pages: a colour, a text field near the top, and a report of
// every keydown the page gets ("/key/<key>?<n>"), of the field's text after
// each input ("/value/<text>?<n>") and of the length of its selected text
// after each selection ("/select/<length>?<n>").
std::string keys_page(const char* colour) {
  return std::string("<html><head><title>keys</title></head><body style='margin:0;background:") + colour +
         "'><input id=field style='position:absolute;left:20px;top:20px;width:400px;height:40px'>"
         "<div style='height:3000px'></div><script>var n = 0;"
         "function report(what) { new Image().src = what + '?' + (++n); }"
         "addEventListener('keydown', function (e) { report('/key/' + e.key); }, true);"
         "addEventListener('input', function (e) { report('/value/' + e.target.value); }, true);"
         "addEventListener('select', function (e) {"
         " report('/select/' + (e.target.selectionEnd - e.target.selectionStart)); }, true);"
         "</script></body></html>";
}

class EngineKeysProgramTest : public qv_test::ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    for (const char* folder : {"bin", "data", "data/applications"})
      ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0700), 0);
    // A desktop browser that only writes down what it is handed, reached
    // both ways the toolkit may launch one.
    const std::string recorder = dir.file("bin/record-browser");
    {
      std::ofstream script(recorder, std::ios::binary);
      script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << dir.file("launched.txt")
             << "'; done\n";
    }
    ASSERT_EQ(::chmod(recorder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(recorder.c_str(), dir.file("bin/xdg-open").c_str()), 0);
    std::ofstream desktop(dir.file("data/applications/qv-record-browser.desktop"), std::ios::binary);
    desktop << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder
            << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/file;text/html;\n"
               "NoDisplay=true\n";
    std::ofstream apps(dir.file("config/mimeapps.list"), std::ios::binary);
    apps << "[Default Applications]\nx-scheme-handler/http=qv-record-browser.desktop\n"
            "x-scheme-handler/https=qv-record-browser.desktop\nx-scheme-handler/"
            "file=qv-record-browser.desktop\n"
            "text/html=qv-record-browser.desktop\n";
    path_ = std::make_unique<qv_test::scoped_env>("PATH", (dir.file("bin") + ":" + ::getenv("PATH")).c_str());
    data_ = std::make_unique<qv_test::scoped_env>("XDG_DATA_HOME", dir.file("data").c_str());

    std::ofstream out(dir.file("config/Quenvar/config.ini"), std::ios::binary);
    out << "Version=1\nHomePage=" << keys.url("/home") << "\nStartup=0\nLastWorkspace=1\n";
  }

  // The server's requests whose path starts with prefix.
  std::size_t asked(const std::string& prefix) const {
    std::size_t count = 0;
    for (const std::string& seen : keys.requests()) count += seen.rfind(prefix, 0) == 0;
    return count;
  }
  std::size_t journal_count(const std::string& line, std::size_t from) const {
    const std::vector<std::string> lines = journal();
    return static_cast<std::size_t>(std::count(
        lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end(), line));
  }
  // The window that owns the clipboard (0 for none): an engine's copy
  // takes it.
  static unsigned long clipboard_owner() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    const unsigned long owner = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
    XCloseDisplay(display);
    return owner;
  }
  std::size_t launches() const {
    return qv_test::lines_of(qv_test::read_text_file(dir.file("launched.txt"))).size();
  }

  // A client position in WebKit's page, below its text field: the middle
  // of the page area's right half.
  int webkit_x() const { return page_area().x + page_area().width * 3 / 4; }
  int middle_y() const { return page_area().centre_y(); }
  // The band of the tab strip's labels, under the views, where the views'
  // scroll bar is while the strip is hidden.
  static constexpr int kStripLeft = 8, kStripTop = 694, kStripWidth = 250, kStripHeight = 20;
  // The engine tabs' labels while the program's tab strip shows.
  static constexpr int kEngineTabsTop = 665;

  // Gives WebKit's page the keyboard (a click on its body) and waits until
  // a typed letter is reported by the page: the page has the keyboard.
  void keyboard_to_webkit() {
    ASSERT_TRUE(activate());
    ASSERT_TRUE(click(webkit_x(), middle_y()));
    const std::size_t before = asked("/key/q");
    ASSERT_TRUE(qv_test::eventually(
        [&] {
          if (!xdo({"key", "q"})) return false;
          return qv_test::eventually([&] { return asked("/key/q") > before; }, 2000ms);
        },
        60000ms))
        << "the page never got the keyboard";
  }

  // Whether the tab strip shows: its tabs' labels, dark text where the
  // hidden strip leaves no dark pixel. The View workspace's engine tabs
  // sit right above the program's tab strip, at its place while it is
  // hidden: the strip shows when both bands hold labels. Text leaves light
  // pixels in every row; a band with a row dark from end to end is the
  // bottom of an engine's window that grew and is not drawn yet (the tab
  // strip hidden gives the views its room), not labels.
  bool strip_shown() {
    const auto labels = [&](int top) {
      const qv_test::screen_image image =
          qv_test::capture_screen(x_ + kStripLeft, y_ + top, kStripWidth, kStripHeight);
      if (image.empty()) return false;
      for (int row = 0; row < image.height; ++row) {
        if (image.count(image.x, image.y + row, image.width, 1, 0x000000, 80) == image.width) return false;
      }
      return image.count(image.x, image.y, image.width, image.height, 0x000000, 80) > 60;
    };
    return labels(kStripTop) && labels(kEngineTabsTop);
  }

  // The editor windows the program shows, by xdotool's search.
  std::vector<std::string> editor_windows() {
    return qv_test::lines_of(
        qv_test::output_of("/usr/bin/xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                                std::to_string(program_->pid()), "--name", "^Editor$"}));
  }

  // Starts the program and waits until the test engine was asked for the
  // home page.
  void start_at_home() {
    ASSERT_TRUE(start());
    ASSERT_TRUE(journal_has(call("LoadUri", keys.url("/home"))));
  }

  // Runs xdotool with args (a key, a typed text) and waits until WebKit's
  // page has made the report count times: the keys have acted in the page.
  void xdo_until_asked(const std::vector<std::string>& args, const std::string& report,
                       std::size_t count = 1) {
    ASSERT_TRUE(xdo(args));
    ASSERT_TRUE(qv_test::eventually([&] { return asked(report) == count; }, 60000ms))
        << report << " was not reported " << count << " times";
  }

  // Gives the keyboard to WebKit's text field: the page first, then Tab
  // into the field.
  void keyboard_to_field() {
    ASSERT_NO_FATAL_FAILURE(keyboard_to_webkit());
    ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"key", "Tab"}, "/key/Tab"));
  }

  // Copies the whole text of WebKit's field within the page (Ctrl+A,
  // Ctrl+C) and pastes it after itself (End, Ctrl+V): the copy has then
  // reached the host's clipboard. Each key goes after the one before it has
  // acted: the engine takes its own keys and the copy it is asked for by
  // different roads, in no fixed order (a copy overtaking the Ctrl+A
  // copies nothing).
  void copy_in_field(const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(
        xdo_until_asked({"key", "ctrl+a"}, "/select/" + std::to_string(text.size()) + "?"))
        << "no text selected";
    const unsigned long owner = clipboard_owner();
    ASSERT_TRUE(xdo({"key", "ctrl+c"}));
    ASSERT_TRUE(
        qv_test::eventually([&] { return clipboard_owner() != owner && clipboard_owner() != 0; }, 60000ms))
        << "nothing was copied";
    ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"key", "End"}, "/key/End"));
    ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"key", "ctrl+v"}, "/value/" + text + text + "?"))
        << "the page's copy did not reach its own paste";
  }

  // Gives the keyboard to the address bar with a click, as a person does.
  void click_address_bar() {
    ASSERT_TRUE(activate());
    ASSERT_TRUE(click_address());
  }

  // An F5 typed wherever the keyboard is, which certainly acts (one
  // "Reload <handle> 1" after mark in the journal): every key typed before
  // it has acted once it has.
  void refresh_acted(std::size_t mark) {
    ASSERT_TRUE(xdo({"key", "F5"}));
    ASSERT_TRUE(journal_has(call("Reload", "1"), mark));
  }

  // Where the views last placed the test engine's browser, from the
  // journal's lines after mark ("SetPositionAndSize <handle> x y w h r"):
  // its origin is the negated scroll position of the workspace's views,
  // which scroll in step. False when no placement came after mark.
  bool engine_origin(std::size_t mark, int& x, int& y) {
    const std::string prefix = call("SetPositionAndSize") + " ";
    const std::vector<std::string> lines = journal();
    bool found = false;
    for (std::size_t i = mark; i < lines.size(); ++i) {
      if (lines[i].rfind(prefix, 0) != 0) continue;
      found = std::sscanf(lines[i].c_str() + prefix.size(), "%d %d", &x, &y) == 2;
    }
    if (found) {
      x = -x;
      y = -y;
    }
    return found;
  }

  // The home page, a second page in another colour, and pages the address
  // bar is sent to, all reporting their keys.
  qv_test::page_server keys{{{"/home", keys_page("#2A7F3C")},
                             {"/a", page("#1F4FB4")},
                             {"/second", keys_page("#1F4FB4")},
                             {"/typed/f6", keys_page("#2A7F3C")},
                             {"/typed/ctrl-l", keys_page("#2A7F3C")},
                             {"/typed/alt-d", keys_page("#2A7F3C")}},
                            std::chrono::minutes(10)};
  std::unique_ptr<qv_test::scoped_env> path_, data_;
};

// F5 and Ctrl+R along the three roads a key may take: each press reloads
// the test engine once (one "Reload" in its journal) and WebKit once (one
// request for its page), never twice. The next press waits for the one
// before it to have acted, so a second action of a press would be seen.
TEST_F(EngineKeysProgramTest, RefreshKeysReloadEveryEngineOnceWhateverRoadTheyTake) {
  ASSERT_NO_FATAL_FAILURE(start_at_home());
  const struct {
    const char* road;
    std::function<void()> prepare;
  } roads[] = {
      {"keyboard in WebKit, pointer over it", [&] { keyboard_to_webkit(); }},
      {"keyboard in WebKit, pointer over the ribbon",
       [&] {
         keyboard_to_webkit();
         ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + 600), std::to_string(y_ + 100)}));
       }},
      {"keyboard in the address bar, pointer over WebKit",
       [&] {
         click_address_bar();
         ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + webkit_x()), std::to_string(y_ + middle_y())}));
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.road);
    road.prepare();
    if (HasFatalFailure()) return;
    const std::size_t mark = journal().size();
    const std::size_t pages = asked("/home");
    ASSERT_TRUE(xdo({"key", "F5"}));
    ASSERT_TRUE(journal_has(call("Reload", "1"), mark));
    ASSERT_TRUE(qv_test::eventually([&] { return asked("/home") == pages + 1; }, 60000ms));
    ASSERT_TRUE(xdo({"key", "ctrl+r"}));
    ASSERT_TRUE(journal_has(call("Reload", "0"), mark));
    ASSERT_TRUE(qv_test::eventually([&] { return asked("/home") == pages + 2; }, 60000ms));
    // The Ctrl+R has acted everywhere: an F5 acting twice would have too.
    EXPECT_EQ(journal_count(call("Reload", "1"), mark), 1u);
    EXPECT_EQ(journal_count(call("Reload", "0"), mark), 1u);
    // WebKit's own reload after the last one has loaded the page again.
    ASSERT_TRUE(webkit_shows(kHomeColour));
    EXPECT_EQ(asked("/home"), pages + 2);
  }
}

// With Auto height (the default) the engines' browsers are as tall as
// WebKit's page of 3000 pixels and cannot scroll it: each scrolling key the
// page has no use for moves the views' own scrolling, as the wheel does, in
// step in every engine of the workspace (the test engine's browser, in its
// own tab, is placed at the views' scroll position). Keys typed into the
// page's text field stay the field's and scroll nothing, Ctrl+Home and
// Ctrl+End too, which take the caret to the field's start and end. With
// Auto height off and a fixed height above the page's the browsers cannot
// scroll the page either, and the keys move the views the same way.
TEST_F(EngineKeysProgramTest, ScrollingKeysInATallPageScrollTheViewsWithAutoHeightOnAndOff) {
  ASSERT_NO_FATAL_FAILURE(start_at_home());
  ASSERT_TRUE(qv_test::eventually(
      [&] {
        const std::string sized = call("SetPositionAndSize") + " 0 0 ";
        for (const std::string& line : journal())
          if (line.rfind(sized, 0) == 0 && line.find(" 3000 ") != std::string::npos) return true;
        return false;
      },
      60000ms))
      << "the browsers never took the page's height";
  ASSERT_NO_FATAL_FAILURE(keyboard_to_webkit());

  // Each key after the one before it has moved the views: kLine, a page
  // (the view's height) and the end are checked against each other.
  constexpr int kLine = 30, kUnknown = -1;
  int page = 0, end = 0, across = 0;
  struct row {
    const char* key;
    bool horizontal;
    int expected;  // kUnknown: any other place, kept in *seen
    int* seen;
  } rows[] = {
      {"Down", false, kLine, nullptr},        {"Up", false, 0, nullptr},
      {"Next", false, kUnknown, &page},       {"Prior", false, 0, nullptr},
      {"End", false, kUnknown, &end},         {"Home", false, 0, nullptr},
      {"ctrl+End", false, kUnknown, nullptr}, {"ctrl+Home", false, 0, nullptr},
      {"Right", true, kUnknown, &across},     {"Left", true, 0, nullptr},
  };
  int x = 0, y = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.key);
    const int before = r.horizontal ? x : y;
    const std::size_t mark = journal().size();
    ASSERT_TRUE(xdo({"key", r.key}));
    ASSERT_TRUE(qv_test::eventually(
        [&] {
          int nx = 0, ny = 0;
          if (!engine_origin(mark, nx, ny)) return false;
          const int now = r.horizontal ? nx : ny;
          if (r.expected == kUnknown ? now == before : now != r.expected) return false;
          x = nx;
          y = ny;
          return true;
        },
        60000ms))
        << "the views did not scroll";
    if (r.seen != nullptr) *r.seen = r.horizontal ? x : y;
    if (std::string(r.key) == "ctrl+End") EXPECT_EQ(y, end) << "Ctrl+End is End";
  }
  EXPECT_GT(page, kLine) << "a page is the view's height";
  EXPECT_GT(end, page);
  EXPECT_LE(end, 3000);
  EXPECT_GT(across, 0);

  // In the text field, Home, End and the arrows are the field's: the views
  // stay at the top until a Down typed in the page's body moves them a line.
  ASSERT_NO_FATAL_FAILURE(keyboard_to_field());
  const std::size_t mark = journal().size();
  for (const char* key : {"End", "Home", "Down", "Next"}) {
    const std::string report = std::string("/key/") + (std::string(key) == "Down"   ? "ArrowDown"
                                                       : std::string(key) == "Next" ? "PageDown"
                                                                                    : key);
    const std::size_t count = asked(report);
    ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"key", key}, report, count + 1));
  }
  ASSERT_NO_FATAL_FAILURE(keyboard_to_webkit());
  ASSERT_TRUE(xdo({"key", "Down"}));
  ASSERT_TRUE(qv_test::eventually([&] { return engine_origin(mark, x, y) && y == kLine; }, 60000ms));
  const std::string prefix = call("SetPositionAndSize") + " ";
  const std::vector<std::string> lines = journal();
  for (std::size_t i = mark; i < lines.size(); ++i) {
    if (lines[i].rfind(prefix, 0) != 0) continue;
    int px = 0, py = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str() + prefix.size(), "%d %d", &px, &py), 2);
    EXPECT_TRUE(py == 0 || py == -kLine) << "a key of the field scrolled the views: " << lines[i];
  }

  // Auto height off, the height 8000: the browsers take it.
  const auto fixedHeight = [&] {
    const std::string prefix = call("SetPositionAndSize") + " ";
    for (const std::string& line : journal())
      if (line.rfind(prefix, 0) == 0 && line.find(" 8000 ") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_control(ID_BROWSER_AUTO_HEIGHT));
  bool heightSet = false;
  for (int attempt = 0; attempt < 3 && !heightSet; ++attempt) {
    ASSERT_TRUE(activate());
    const qv_test::ClientRect height = control(ID_BROWSER_HEIGHT);
    ASSERT_FALSE(height.empty());
    ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + height.centre_x()),
                     std::to_string(y_ + height.centre_y()), "click", "--repeat", "3", "1"}));
    ASSERT_TRUE(xdo({"type", "--delay", "2", "8000"}));
    ASSERT_TRUE(xdo({"key", "Return"}));
    heightSet = qv_test::eventually(fixedHeight, 20000ms);
  }
  ASSERT_TRUE(heightSet) << "the browsers never took the height 8000";
  ASSERT_NO_FATAL_FAILURE(keyboard_to_webkit());
  const struct {
    const char* key;
    bool atTop;  // else below WebKit's page, which ends at 3000
  } fixedRows[] = {{"End", false}, {"Home", true}, {"ctrl+End", false}, {"ctrl+Home", true}};
  for (const auto& r : fixedRows) {
    SCOPED_TRACE(std::string("height 8000: ") + r.key);
    const std::size_t from = journal().size();
    ASSERT_TRUE(xdo({"key", r.key}));
    EXPECT_TRUE(qv_test::eventually(
        [&] { return engine_origin(from, x, y) && (r.atTop ? y == 0 : y > 3000); }, 60000ms))
        << "the views did not scroll: at " << y;
  }
  const std::size_t from = journal().size();
  ASSERT_TRUE(xdo({"key", "Next"}));
  EXPECT_TRUE(qv_test::eventually([&] { return engine_origin(from, x, y) && y > kLine; }, 60000ms))
      << "Page Down did not scroll the views";

  // Ctrl+Home and Ctrl+End reach the field: the next letter lands at its
  // start, then at its end.
  ASSERT_NO_FATAL_FAILURE(keyboard_to_webkit());
  ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"key", "Tab"}, "/key/Tab", asked("/key/Tab") + 1));
  ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"type", "--delay", "2", "ab"}, "/value/ab?"));
  ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"key", "ctrl+Home"}, "/key/Home", asked("/key/Home") + 1));
  ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"type", "x"}, "/value/xab?"));
  ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"key", "ctrl+End"}, "/key/End", asked("/key/End") + 1));
  ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"type", "y"}, "/value/xaby?"));
}

// Ctrl+C inside WebKit's page is that engine's copy and nothing else: the
// text selected in the page's field is copied, and a Ctrl+V in the field
// pastes it after itself; the test engine copies nothing, no program
// command runs and the page gets no "c" key. (The test engine takes the
// keyboard only when its view gives it, which the GUI fixture's test does:
// a click alone leaves it with the program.)
TEST_F(EngineKeysProgramTest, CtrlCInAPageCopiesInThatEngineOnly) {
  ASSERT_NO_FATAL_FAILURE(start_at_home());
  ASSERT_NO_FATAL_FAILURE(keyboard_to_field());
  ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"type", "--delay", "2", "xyz"}, "/value/xyz?"));
  const std::size_t mark = journal().size();
  ASSERT_NO_FATAL_FAILURE(copy_in_field("xyz"));
  // F5 afterwards: once it has acted, whatever the Ctrl+C caused is in.
  ASSERT_TRUE(xdo({"key", "F5"}));
  ASSERT_TRUE(journal_has(call("Reload", "1"), mark));
  const std::vector<std::string> lines = journal();
  for (std::size_t i = mark; i < lines.size() && lines[i] != call("Reload", "1"); ++i) {
    for (const char* command : {"ClipboardAction ", "LoadUri ", "Reload ", "Stop "})
      EXPECT_NE(lines[i].rfind(command, 0), 0u) << lines[i];
  }
  EXPECT_EQ(asked("/key/c"), 0u) << "the page got the Ctrl+C as a key";
  EXPECT_TRUE(qv_test::eventually([&] { return asked("/home") == 2u; }, 60000ms));
}

// A program shortcut typed inside an engine acts once: F1 opens the help in
// the desktop's browser once.
TEST_F(EngineKeysProgramTest, AProgramShortcutTypedInAnEngineActsOnce) {
  ASSERT_TRUE(start());
  keyboard_to_webkit();
  ASSERT_TRUE(xdo({"key", "F1"}));
  ASSERT_TRUE(qv_test::eventually([&] { return launches() >= 1u; }, 60000ms));
  EXPECT_NE(qv_test::read_text_file(dir.file("launched.txt")).find("help/index.html"), std::string::npos)
      << qv_test::read_text_file(dir.file("launched.txt"));
  // Something later that has certainly acted: a refresh from the page.
  const std::size_t mark = journal().size();
  ASSERT_TRUE(xdo({"key", "F5"}));
  ASSERT_TRUE(journal_has(call("Reload", "1"), mark));
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/home") == 2u; }, 60000ms));
  // The launcher runs apart from the program: waited for as long as a
  // second one would take.
  ASSERT_TRUE(webkit_shows(kHomeColour));
  EXPECT_EQ(launches(), 1u);
}

// Ctrl+T typed in a page opens one tab: the tab strip shows (it shows from
// two tabs on), and Ctrl+W in the main window closes the new tab again, so
// the strip hides; a second tab from the one Ctrl+T would keep it. The
// page never sees the Ctrl+T.
TEST_F(EngineKeysProgramTest, CtrlTInAPageOpensOneTabWhichCtrlWCloses) {
  ASSERT_NO_FATAL_FAILURE(start_at_home());
  keyboard_to_webkit();
  ASSERT_FALSE(strip_shown()) << "one tab shows no tab strip";
  ASSERT_TRUE(xdo({"key", "ctrl+t"}));
  ASSERT_TRUE(qv_test::eventually([&] { return strip_shown(); }, 60000ms)) << "no tab was added";
  // The new tab's address bar has the keyboard, in the main window.
  ASSERT_TRUE(qv_test::eventually([&] { return address_selected(); }, 60000ms));
  ASSERT_TRUE(xdo({"key", "ctrl+w"}));
  ASSERT_TRUE(qv_test::eventually([&] { return !strip_shown(); }, 60000ms)) << "more than one tab was added";
  ASSERT_TRUE(webkit_shows(kHomeColour));
  refresh_acted(0);
  EXPECT_FALSE(strip_shown());
  EXPECT_EQ(asked("/key/t"), 0u) << "the page got the Ctrl+T as a key";
}

// F6, Ctrl+L and left Alt+D typed in a page move the keyboard to the
// address bar with its text selected: an address typed next and Enter load
// it, once. The page sees none of those keys.
TEST_F(EngineKeysProgramTest, AddressBarKeysInAPageMoveTheKeyboardToTheAddressBar) {
  ASSERT_NO_FATAL_FAILURE(start_at_home());
  const struct {
    const char* press;
    const char* path;
    const char* reported;
  } rows[] = {
      {"F6", "/typed/f6", "/key/F6"},
      {"ctrl+l", "/typed/ctrl-l", "/key/l"},
      {"alt+d", "/typed/alt-d", "/key/d"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.press);
    keyboard_to_webkit();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(address_selected());
    ASSERT_TRUE(xdo({"key", row.press}));
    ASSERT_TRUE(qv_test::eventually([&] { return address_selected(); }, 60000ms))
        << "the address bar did not get the keyboard";
    ASSERT_TRUE(xdo({"type", "--delay", "2", keys.url(row.path)}));
    ASSERT_TRUE(xdo({"key", "Return"}));
    ASSERT_TRUE(qv_test::eventually([&] { return asked(row.path) == 1u; }, 60000ms));
    ASSERT_TRUE(journal_has(call("LoadUri", keys.url(row.path))));
    ASSERT_TRUE(webkit_shows(kHomeColour));
  }
  // A refresh has reloaded the last page: an Enter acting twice would have
  // loaded its page twice before.
  const std::size_t mark = journal().size();
  refresh_acted(mark);
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/typed/alt-d") == 2u; }, 60000ms));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.press);
    EXPECT_EQ(asked(row.path), row.path == std::string("/typed/alt-d") ? 2u : 1u);
    EXPECT_EQ(asked(row.reported), 0u) << "the page got the key";
  }
}

// A letter typed into a text field of a page is the page's: reported once,
// written into the field, and no program command runs (a "d" is not the
// address bar's Alt+D: the next letter still goes into the field).
TEST_F(EngineKeysProgramTest, ALetterTypedIntoAPageFieldIsThePagesOnly) {
  ASSERT_NO_FATAL_FAILURE(start_at_home());
  ASSERT_NO_FATAL_FAILURE(keyboard_to_field());
  const std::size_t mark = journal().size();
  const std::size_t requests = keys.requests().size();
  ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"key", "d"}, "/value/d?"));
  ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"key", "l"}, "/value/dl?")) << "the field lost the keyboard";
  EXPECT_FALSE(address_selected());
  refresh_acted(mark);
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/home") == 2u; }, 60000ms));
  EXPECT_EQ(asked("/key/d"), 1u);
  EXPECT_EQ(asked("/key/l"), 1u);
  // Between the letters and the refresh: the page's reports only, and no
  // command of any engine.
  const std::vector<std::string> seen = keys.requests();
  for (std::size_t i = requests; i < seen.size(); ++i) {
    if (seen[i] == "/home") break;
    EXPECT_TRUE(seen[i].rfind("/key/", 0) == 0 || seen[i].rfind("/value/", 0) == 0) << seen[i];
  }
  const std::vector<std::string> lines = journal();
  for (std::size_t i = mark; i < lines.size() && lines[i] != call("Reload", "1"); ++i) {
    for (const char* command : {"ClipboardAction ", "LoadUri ", "Reload ", "Stop ", "EnableBrowserFocus "})
      EXPECT_NE(lines[i].rfind(command, 0), 0u) << lines[i];
  }
  EXPECT_EQ(launches(), 0u);
}

// After a second page, left Alt+Left typed in it goes back once (one
// request for the first page); right Alt+Left is no shortcut and requests
// nothing. (xdotool's right Alt keysym presses the left Alt key as well: the
// right Alt key is pressed by its keycode.)
TEST_F(EngineKeysProgramTest, LeftAltLeftInAPageGoesBackOnceRightAltLeftDoesNothing) {
  constexpr const char* kRightAlt = "108";
  ASSERT_NO_FATAL_FAILURE(start_at_home());
  ASSERT_TRUE(type_address(keys.url("/second")));
  ASSERT_TRUE(webkit_shows(kPageA));
  const std::size_t home = asked("/home");
  const std::size_t second = asked("/second");
  ASSERT_EQ(second, 1u);

  keyboard_to_webkit();
  std::size_t mark = journal().size();
  const std::size_t alts = asked("/key/Alt");
  ASSERT_TRUE(xdo({"keydown", kRightAlt}));
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/key/Alt") == alts + 1; }, 60000ms))
      << "the right Alt key was not pressed";
  ASSERT_TRUE(xdo({"key", "Left"}));
  ASSERT_TRUE(xdo({"keyup", kRightAlt}));
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/key/ArrowLeft") == 1u; }, 60000ms))
      << "the page did not get the Left key";
  refresh_acted(mark);
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/second") == second + 1; }, 60000ms));
  ASSERT_TRUE(webkit_shows(kPageA));
  EXPECT_EQ(asked("/home"), home) << "right Alt+Left went back";

  keyboard_to_webkit();
  mark = journal().size();
  ASSERT_TRUE(xdo({"key", "alt+Left"}));
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/home") == home + 1; }, 60000ms)) << "no way back";
  ASSERT_TRUE(webkit_shows(kHomeColour));
  ASSERT_TRUE(journal_has(call("LoadUri", keys.url("/home")), mark));
  refresh_acted(mark);
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/home") == home + 2; }, 60000ms));
  ASSERT_TRUE(webkit_shows(kHomeColour));
  EXPECT_EQ(asked("/home"), home + 2) << "left Alt+Left went back twice";
  EXPECT_EQ(asked("/second"), second + 1);
}

// Ctrl+E typed in a page shows the editor window, once; a key typed in
// the editor is no main-window shortcut (its F5 reloads nothing), and F1
// typed in the main window afterwards still opens the help.
TEST_F(EngineKeysProgramTest, CtrlEInAPageShowsTheEditorWhoseKeysAreNoShortcuts) {
  ASSERT_NO_FATAL_FAILURE(start_at_home());
  keyboard_to_webkit();
  ASSERT_TRUE(editor_windows().empty());
  const std::size_t mark = journal().size();
  const std::size_t home = asked("/home");
  ASSERT_TRUE(xdo({"key", "ctrl+e"}));
  ASSERT_TRUE(qv_test::eventually([&] { return editor_windows().size() == 1u; }, 60000ms))
      << "the editor window did not show";
  const std::string editor = editor_windows().front();
  ASSERT_TRUE(xdo({"windowactivate", "--sync", editor}));
  ASSERT_TRUE(xdo({"key", "F5"}));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(xdo({"key", "F1"}));
  ASSERT_TRUE(qv_test::eventually([&] { return launches() == 1u; }, 60000ms)) << "F1 opened no help";
  EXPECT_NE(qv_test::read_text_file(dir.file("launched.txt")).find("help/index.html"), std::string::npos);
  // The main window's own F5: once it has acted, so had the editor's.
  refresh_acted(mark);
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/home") == home + 1; }, 60000ms));
  ASSERT_TRUE(webkit_shows(kHomeColour));
  EXPECT_EQ(journal_count(call("Reload", "1"), mark), 1u) << "the editor's F5 reloaded";
  EXPECT_EQ(asked("/home"), home + 1);
  EXPECT_EQ(editor_windows().size(), 1u);
  EXPECT_EQ(asked("/key/e"), 0u) << "the page got the Ctrl+E as a key";
}

// Text copied inside WebKit's page (Ctrl+C in its field) pastes into the
// program's address bar (Ctrl+V there), and Enter goes to the pasted
// address: the copy crosses from the engine's host process to the program.
TEST_F(EngineKeysProgramTest, TextCopiedInAPagePastesIntoTheAddressBar) {
  ASSERT_NO_FATAL_FAILURE(start_at_home());
  ASSERT_NO_FATAL_FAILURE(keyboard_to_field());
  const std::string address = keys.url("/a");
  ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"type", "--delay", "2", address}, "/value/" + address + "?"));
  ASSERT_NO_FATAL_FAILURE(copy_in_field(address));
  ASSERT_EQ(asked("/a"), 0u);

  ASSERT_NO_FATAL_FAILURE(click_address_bar());
  ASSERT_TRUE(xdo({"key", "ctrl+a"}));
  ASSERT_TRUE(xdo({"key", "ctrl+v"}));
  ASSERT_TRUE(xdo({"key", "Return"}));
  EXPECT_TRUE(journal_has(call("LoadUri", address))) << "the address bar did not hold the pasted address";
  EXPECT_TRUE(qv_test::eventually([&] { return asked("/a") >= 1u; }, 60000ms));
  EXPECT_TRUE(webkit_shows(kPageA));
}

// Text copied in the program's address bar (Ctrl+C there) pastes into a
// field of WebKit's page (Ctrl+V in it), which reports the field's value.
TEST_F(EngineKeysProgramTest, TextCopiedInTheAddressBarPastesIntoAPageField) {
  ASSERT_NO_FATAL_FAILURE(start_at_home());
  ASSERT_NO_FATAL_FAILURE(click_address_bar());
  ASSERT_TRUE(xdo({"key", "ctrl+a"}));
  ASSERT_TRUE(xdo({"key", "ctrl+c"}));
  ASSERT_NO_FATAL_FAILURE(keyboard_to_field());
  ASSERT_NO_FATAL_FAILURE(xdo_until_asked({"key", "ctrl+v"}, "/value/" + keys.url("/home") + "?"))
      << "the field did not get the address bar's text";
}

}  // namespace
