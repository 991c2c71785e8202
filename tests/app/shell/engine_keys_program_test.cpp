// Keys typed inside the engines of the real program, run from the test tree
// with the test engine and WebKit side by side in the first tab's View:
// every press acts exactly once, whichever road it takes to the program
// (the keyboard in an engine with the pointer over it or over the ribbon,
// the keyboard in the address bar with the pointer over an engine). What
// each engine was asked is read from the test engine's journal and the page
// server's log; WebKit's page reports every keydown it gets to the server.

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "tests/app/shell/program_session.h"

namespace {

using namespace std::chrono_literals;
using qv_test::ProgramLayout;

// WebKit's home page: the home colour, a text field near its top, and a
// report of every keydown the page gets ("/key/<key>?<n>").
const char kKeysPage[] =
    "<html><head><title>keys</title></head><body style='margin:0;background:#2A7F3C'>"
    "<input id=field style='position:absolute;left:20px;top:20px;width:400px;height:40px'>"
    "<div style='height:3000px'></div><script>var n = 0;"
    "addEventListener('keydown', function (e) { new Image().src = '/key/' + e.key + '?' + (++n); }, true);"
    "addEventListener('input', function (e) { new Image().src = '/value/' + e.target.value + '?' + (++n); }, "
    "true);"
    "</script></body></html>";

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
  std::size_t launches() const {
    return qv_test::lines_of(qv_test::read_text_file(dir.file("launched.txt"))).size();
  }

  // Client positions: the middle of each engine's column, and WebKit's
  // text field.
  static constexpr int kMiddleY = (ProgramLayout::kViewsTop + ProgramLayout::kViewsBottom) / 2;
  static constexpr int kTestEngineX = ProgramLayout::kColumn / 2;
  static constexpr int kWebKitX = ProgramLayout::kColumn + ProgramLayout::kColumn / 2;

  // Gives WebKit's page the keyboard (a click on its body) and waits until
  // a typed letter is reported by the page: the page has the keyboard.
  void keyboard_to_webkit() {
    ASSERT_TRUE(activate());
    ASSERT_TRUE(click(kWebKitX, kMiddleY));
    const std::size_t before = asked("/key/q");
    ASSERT_TRUE(qv_test::eventually(
        [&] {
          if (!xdo({"key", "q"})) return false;
          return qv_test::eventually([&] { return asked("/key/q") > before; }, 2000ms);
        },
        60000ms))
        << "the page never got the keyboard";
  }

  qv_test::page_server keys{{{"/home", kKeysPage}, {"/a", page("#1F4FB4")}}, std::chrono::minutes(10)};
  std::unique_ptr<qv_test::scoped_env> path_, data_;
};

// F5 and Ctrl+R along the three roads a key may take: each press reloads
// the test engine once (one "Reload" in its journal) and WebKit once (one
// request for its page), never twice. The next press waits for the one
// before it to have acted, so a second action of a press would be seen.
TEST_F(EngineKeysProgramTest, RefreshKeysReloadEveryEngineOnceWhateverRoadTheyTake) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(journal_has(call("LoadUri", keys.url("/home"))));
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
         ASSERT_TRUE(activate());
         ASSERT_TRUE(click(ProgramLayout::kAddressX, ProgramLayout::kAddressY));
         ASSERT_TRUE(xdo({"mousemove", std::to_string(x_ + kWebKitX), std::to_string(y_ + kMiddleY)}));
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

// Ctrl+C inside WebKit's page is that engine's copy and nothing else: the
// text selected in the page's field is copied, and a Ctrl+V in the field
// pastes it after itself; the test engine copies nothing, no program
// command runs and the page gets no "c" key. (The test engine takes the
// keyboard only when its view gives it, which the GUI fixture's test does:
// a click alone leaves it with the program.)
TEST_F(EngineKeysProgramTest, CtrlCInAPageCopiesInThatEngineOnly) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(journal_has(call("LoadUri", keys.url("/home"))));
  keyboard_to_webkit();
  ASSERT_TRUE(xdo({"key", "Tab"}));
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/key/Tab") == 1u; }, 60000ms));
  ASSERT_TRUE(xdo({"type", "--delay", "2", "xyz"}));
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/value/xyz?") == 1u; }, 60000ms));
  const std::size_t mark = journal().size();
  ASSERT_TRUE(xdo({"key", "ctrl+a"}));
  ASSERT_TRUE(xdo({"key", "ctrl+c"}));
  ASSERT_TRUE(xdo({"key", "End"}));
  ASSERT_TRUE(xdo({"key", "ctrl+v"}));
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/value/xyzxyz?") == 1u; }, 60000ms))
      << "the page's copy did not reach its paste";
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

}  // namespace

// Text copied inside WebKit's page (Ctrl+C in its field) pastes into the
// program's address bar (Ctrl+V there), and Enter goes to the pasted
// address: the copy crosses from the engine's host process to the program.
TEST_F(EngineKeysProgramTest, TextCopiedInAPagePastesIntoTheAddressBar) {
  ASSERT_TRUE(start());
  ASSERT_TRUE(journal_has(call("LoadUri", keys.url("/home"))));
  keyboard_to_webkit();
  ASSERT_TRUE(xdo({"key", "Tab"}));
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/key/Tab") == 1u; }, 60000ms));
  const std::string address = keys.url("/a");
  ASSERT_TRUE(xdo({"type", "--delay", "2", address}));
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/value/" + address + "?") == 1u; }, 60000ms));
  ASSERT_TRUE(xdo({"key", "ctrl+a"}));
  ASSERT_TRUE(xdo({"key", "ctrl+c"}));
  // The copy has reached the host's clipboard once the page pastes it
  // after itself.
  ASSERT_TRUE(xdo({"key", "End"}));
  ASSERT_TRUE(xdo({"key", "ctrl+v"}));
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/value/" + address + address + "?") == 1u; }, 60000ms))
      << "the page's copy did not reach its own paste";
  ASSERT_EQ(asked("/a"), 0u);

  ASSERT_TRUE(activate());
  ASSERT_TRUE(click(ProgramLayout::kAddressX, ProgramLayout::kAddressY));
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
  ASSERT_TRUE(start());
  ASSERT_TRUE(journal_has(call("LoadUri", keys.url("/home"))));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click(ProgramLayout::kAddressX, ProgramLayout::kAddressY));
  ASSERT_TRUE(xdo({"key", "ctrl+a"}));
  ASSERT_TRUE(xdo({"key", "ctrl+c"}));
  keyboard_to_webkit();
  ASSERT_TRUE(xdo({"key", "Tab"}));
  ASSERT_TRUE(qv_test::eventually([&] { return asked("/key/Tab") == 1u; }, 60000ms));
  ASSERT_TRUE(xdo({"key", "ctrl+v"}));
  EXPECT_TRUE(qv_test::eventually([&] { return asked("/value/" + keys.url("/home") + "?") == 1u; }, 60000ms))
      << "the field did not get the address bar's text";
}
