// A real WebKit browser (its own plugrun) embedded in a recording window of
// this process, which hands its own GTK container (a GtkFixed in a
// wxNativeWindow, as the views do) and a CQVBrowserListener to
// create_browser: the events of a load, a console line, the page size,
// clicks, the wheel and an Alt key made with xdotool arrive as their messages on
// the user-interface thread; a load asked for as the ready report is handled
// starts and completes; synchronous scripts answer the page, and
// answer nothing within the script wait while the host is stopped.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <wx/frame.h>
#include <wx/nativewin.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/utl/module_text.h"
#include "app/utl/private_message.h"
#include "app/utl/window_activation.h"
#include "app/workspaces/browser_listener.h"
#include "app/workspaces/run_javascript_sync.h"
#include "engine/application_settings.h"
#include "engine/browser.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/bound_stepper.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/manual_clock.h"
#include "tests/support/process_state.h"
#include "tests/support/scoped_env.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;

// What the recording window handled of one message.
struct Handled {
  unsigned int message = 0;
  bool onUiThread = false;
  std::vector<long long> values;
  wxString text;
};

// The recording window: a frame whose client is the engine's GTK container.
class RecordingWindow : public wxFrame {
 public:
  RecordingWindow() : wxFrame(nullptr, wxID_ANY, "engine events", wxPoint(0, 0), wxSize(640, 480)) {
    fixed_ = gtk_fixed_new();
    gtk_widget_show(fixed_);
    native_ = new wxNativeWindow(this, wxID_ANY, fixed_);
    Bind(utl::EVT_PRIVATE_MESSAGE, &RecordingWindow::OnMessage, this);
  }
  GtkWidget* container() const { return fixed_; }
  CQVEngineEventTargetId id() const { return target_.id(); }

  std::vector<Handled> handled;
  // Called as the browser's ready report is handled, as the views load
  // their address then.
  std::function<void()> onReady;
  // The messages handled since index from, numbers only.
  std::vector<unsigned int> numbers(std::size_t from = 0) const {
    std::vector<unsigned int> found;
    for (std::size_t i = from; i < handled.size(); ++i) found.push_back(handled[i].message);
    return found;
  }
  const Handled* last(unsigned int message) const {
    for (auto it = handled.rbegin(); it != handled.rend(); ++it)
      if (it->message == message) return &*it;
    return nullptr;
  }
  std::size_t count(unsigned int message, std::size_t from = 0) const {
    std::size_t found = 0;
    for (std::size_t i = from; i < handled.size(); ++i) found += handled[i].message == message;
    return found;
  }

 private:
  void OnMessage(utl::PrivateMessageEvent& message) {
    Handled h;
    h.message = message.GetMessage();
    h.onUiThread = wxIsMainThread();
    switch (h.message) {
      case WM_QV_ENGINE_NAVIGATE: {
        const auto* r = message.LParamAs<CQVNavigateRecord>();
        h.values = {r->urlChanged};
        h.text = r->url;
        break;
      }
      case WM_QV_ENGINE_CONSOLEMESSAGE:
        h.text = message.LParamAs<CQVConsoleText>()->text;
        break;
      case WM_QV_ENGINE_PAGESIZE: {
        const auto* r = message.LParamAs<CQVPageSize>();
        h.values = {r->width, r->height};
        break;
      }
      case WM_QV_ENGINE_CONTEXTMENU: {
        const auto* r = message.LParamAs<CQVEnginePoint>();
        h.values = {r->x, r->y};
        break;
      }
      case WM_QV_ENGINE_MOUSEWHEEL:
        h.values = {message.LParamAs<CQVWheelValue>()->value};
        break;
      case WM_QV_ENGINE_KEYEVENT: {
        const auto* r = message.LParamAs<CQVKeyEvent>();
        h.values = {r->virtualKey, r->flags};
        break;
      }
      default:
        break;
    }
    handled.push_back(h);
    message.SetResult(0);
    if (h.message == WM_QV_ENGINE_BROWSERREADY && onReady) onReady();
  }

  GtkWidget* fixed_ = nullptr;
  wxNativeWindow* native_ = nullptr;
  CQVEngineEventTarget target_{this};
};

const char kPage[] =
    "<!DOCTYPE html><html><head><title>Fixture Title</title></head>"
    "<body style='margin:0'><div style='width:2000px;height:3000px;background:#2A7F3C'></div>"
    "<script>console.log('written once');</script></body></html>";

bool Xdo(const std::vector<std::string>& args) {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  qv_test::child_process xdotool("/usr/bin/xdotool", args);
  return qv_test::wx_pump_until([&] { return xdotool.wait_for_exit(0ms); }, 30000ms) &&
         xdotool.exit_code() == 0;
}

class BrowserListenerWebKitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_wx_app()); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::wx_has_display());
    install_ = std::make_unique<qv_test::install_folder>("webkit.so");
    // The page script, as the program's start reads it.
    std::ifstream script(QV_OUTPUT_DIR "/QV.js", std::ios::binary);
    ASSERT_TRUE(script.good());
    const std::string bytes((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    qvengine::get_global_application_settings().page_script = tools::windows::utf8_to_utf16(bytes);
    qvengine::plugin_manager_environment environment = qv_test::install_folder::environment();
    if (steppedTime_) environment.content.script_clock = clock_.function();
    manager_ = std::make_unique<qvengine::IpPluginManager>(environment);
    manager_->LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
    ASSERT_EQ(manager_->browser_plugins().size(), 1u);
    provider_ = manager_->browser_plugins().at(0).get();
    window_ = new RecordingWindow;
    if (loadOnReady_)
      window_->onReady = [this] { browser_.LoadUri(tools::windows::utf8_to_utf16(server_.url("/page"))); };
    window_->Show();
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return window_->IsShownOnScreen(); }));
    provider_->create_browser(window_->container(), {0, 0, 640, 480},
                              std::make_shared<CQVBrowserListener>(window_->id()), browser_);
    ASSERT_TRUE(Until([&] { return window_->count(WM_QV_ENGINE_BROWSERREADY) == 1; }));
  }

  void TearDown() override {
    if (host_ > 0) ::kill(host_, SIGCONT);
    browser_.DestroyBrowser();
    if (manager_) manager_->ReleasePlugins();
    manager_.reset();
    if (window_ != nullptr) window_->Destroy();
    qv_test::wx_pump_pending();
    qvengine::get_global_application_settings().page_script.clear();
    install_.reset();
  }

  static bool Until(const std::function<bool()>& condition) {
    return qv_test::wx_pump_until(condition, 30000ms);
  }

  // Loads the fixture page and waits for its completion.
  void Load() {
    browser_.LoadUri(tools::windows::utf8_to_utf16(server_.url("/page")));
    ASSERT_TRUE(Until([&] { return window_->count(WM_QV_ENGINE_DOCUMENTCOMPLETE) == 1; }))
        << "handled: " << ::testing::PrintToString(window_->numbers()) << ", the server was asked for "
        << ::testing::PrintToString(server_.requests());
  }

  // The browser's window on the screen (the container's origin).
  void ScreenPoint(int x, int y, int& sx, int& sy) {
    const wxPoint origin = window_->GetClientAreaOrigin();
    const wxPoint screen = window_->ClientToScreen(origin);
    sx = screen.x + x;
    sy = screen.y + y;
  }

  bool ClickAt(int x, int y, const char* button) {
    int sx = 0, sy = 0;
    ScreenPoint(x, y, sx, sy);
    return Xdo({"mousemove", std::to_string(sx), std::to_string(sy), "click", button});
  }

  qv_test::page_server server_{{{"/page", kPage}}};
  qv_test::scoped_env compositing_{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  std::unique_ptr<qv_test::install_folder> install_;
  std::unique_ptr<qvengine::IpPluginManager> manager_;
  qvengine::PluginProvider* provider_ = nullptr;
  RecordingWindow* window_ = nullptr;
  qvengine::Browser browser_;
  // Script waits count on clock_ (set by a derived fixture's constructor).
  bool steppedTime_ = false;
  // The page is asked for while the ready report is handled.
  bool loadOnReady_ = false;
  qv_test::manual_clock clock_;
  pid_t host_ = -1;
};

TEST_F(BrowserListenerWebKitTest, ALoadItsConsoleLineAndItsPageSizeArriveOnTheUserInterfaceThread) {
  ASSERT_NO_FATAL_FAILURE(Load());
  const std::vector<unsigned int> numbers = window_->numbers();
  const auto at = [&](unsigned int message) {
    return std::find(numbers.begin(), numbers.end(), message) - numbers.begin();
  };
  EXPECT_EQ(numbers.front(), WM_QV_ENGINE_BROWSERREADY);
  ASSERT_LT(at(WM_QV_ENGINE_NAVIGATE), at(WM_QV_ENGINE_DOCUMENTCOMPLETE));
  EXPECT_LT(at(WM_QV_ENGINE_LOADSTARTED), static_cast<std::ptrdiff_t>(numbers.size()));
  const Handled* navigate = window_->last(WM_QV_ENGINE_NAVIGATE);
  EXPECT_EQ(navigate->values, std::vector<long long>{1});
  EXPECT_EQ(navigate->text, server_.url("/page"));
  ASSERT_TRUE(Until([&] { return window_->count(WM_QV_ENGINE_CONSOLEMESSAGE) >= 1; }));

  browser_.RequestPageDimensions();
  ASSERT_TRUE(Until([&] { return window_->count(WM_QV_ENGINE_PAGESIZE) == 1; }));
  EXPECT_EQ(window_->last(WM_QV_ENGINE_PAGESIZE)->values, (std::vector<long long>{2000, 3000}));
  EXPECT_EQ(window_->count(WM_QV_ENGINE_CONSOLEMESSAGE), 1u) << "the console line arrives once";
  EXPECT_EQ(window_->last(WM_QV_ENGINE_CONSOLEMESSAGE)->text, "written once");
  for (const Handled& h : window_->handled) EXPECT_TRUE(h.onUiThread) << std::hex << h.message;
}

TEST_F(BrowserListenerWebKitTest, ClicksTheWheelAndAnAltKeyInThePageArriveAsTheirMessages) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_TRUE(Xdo({"windowactivate", "--sync", std::to_string(utl::NativeWindowId(window_))}));

  std::size_t mark = window_->handled.size();
  ASSERT_TRUE(ClickAt(100, 120, "1"));
  ASSERT_TRUE(Until([&] { return window_->count(WM_QV_ENGINE_LEFTCLICK, mark) == 1; }));
  EXPECT_EQ(window_->numbers(mark),
            (std::vector<unsigned int>{WM_QV_ENGINE_ENDMENU, WM_QV_ENGINE_LEFTCLICK}));

  mark = window_->handled.size();
  ASSERT_TRUE(ClickAt(150, 90, "3"));
  ASSERT_TRUE(Until([&] { return window_->count(WM_QV_ENGINE_CONTEXTMENU, mark) == 1; }));
  EXPECT_EQ(window_->numbers(mark),
            (std::vector<unsigned int>{WM_QV_ENGINE_ENDMENU, WM_QV_ENGINE_CONTEXTMENU}));
  EXPECT_EQ(window_->last(WM_QV_ENGINE_CONTEXTMENU)->values, (std::vector<long long>{150, 90}));

  mark = window_->handled.size();
  ASSERT_TRUE(ClickAt(150, 90, "5"));
  ASSERT_TRUE(Until([&] { return window_->count(WM_QV_ENGINE_MOUSEWHEEL, mark) >= 1; }));

  mark = window_->handled.size();
  // The private display's window manager keeps Alt+F4 for itself (it closes
  // the active window), so the page gets Alt+F2: the same road, another
  // function key.
  ASSERT_TRUE(Xdo({"key", "alt+F2"}));
  const auto f2 = [&] {
    return std::find_if(
        window_->handled.begin() + static_cast<std::ptrdiff_t>(mark), window_->handled.end(),
        [](const Handled& h) { return h.message == WM_QV_ENGINE_KEYEVENT && h.values[0] == 0x71; });
  };
  ASSERT_TRUE(Until([&] { return f2() != window_->handled.end(); })) << "F2 reported";
  const auto pressed = f2();
  EXPECT_NE(pressed->values[1] & 4, 0) << "Alt held";
  EXPECT_EQ((pressed->values[1] >> 8) & 3, 1) << "a key press";
  ASSERT_GT(pressed - window_->handled.begin(), 0);
  EXPECT_EQ((pressed - 1)->message, WM_QV_ENGINE_ENDMENU) << "an open menu closes first";
  for (const Handled& h : window_->handled) EXPECT_TRUE(h.onUiThread) << std::hex << h.message;
}

// The page is asked for in the very turn the browser's ready report is
// handled, before anything else reaches the engine: it loads and completes.
class BrowserListenerWebKitLoadOnReadyTest : public BrowserListenerWebKitTest {
 protected:
  BrowserListenerWebKitLoadOnReadyTest() { loadOnReady_ = true; }
};

TEST_F(BrowserListenerWebKitLoadOnReadyTest, ALoadAskedForAsTheBrowserIsReadyLoadsThePage) {
  ASSERT_TRUE(Until([&] { return window_->count(WM_QV_ENGINE_DOCUMENTCOMPLETE) == 1; }))
      << "handled: " << ::testing::PrintToString(window_->numbers()) << ", the server was asked for "
      << ::testing::PrintToString(server_.requests());
  ASSERT_NE(window_->last(WM_QV_ENGINE_NAVIGATE), nullptr);
  EXPECT_EQ(window_->last(WM_QV_ENGINE_NAVIGATE)->text, server_.url("/page"));
  EXPECT_EQ(server_.count("/page"), 1u);
}

// The script waits count on time the case moves: an answer is waited for
// however busy the machine is, and a wait ends only when the case steps it to
// its bound.
class BrowserListenerWebKitSteppedTest : public BrowserListenerWebKitTest {
 protected:
  BrowserListenerWebKitSteppedTest() { steppedTime_ = true; }
};

TEST_F(BrowserListenerWebKitSteppedTest, SynchronousScriptsAnswerThePageAndNothingWhileTheHostIsStopped) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_TRUE(Until([&] { return browser_.IsJsReady(); }));
  const struct {
    const char16_t* script;
    std::u16string answer;
  } cases[] = {
      {u"return document.title;", u"Fixture Title"},
      {u"return \"abc\";", u"abc"},
      {u"return \"ab\\u0000cd\";", u"ab"},
  };
  for (const auto& c : cases) {
    const tools::module_wstring answer = RunJavaScriptSync(browser_, c.script);
    EXPECT_EQ(std::u16string(answer.c_str(), answer.size()), c.answer) << qv_test::narrow(c.script);
  }

  host_ = provider_->host_pid();
  ASSERT_GT(host_, 0);
  ASSERT_EQ(::kill(host_, SIGSTOP), 0);
  ASSERT_TRUE(qv_test::eventually([&] { return qv_test::every_thread_stopped(host_); }));
  for (int i = 0; i < 3; ++i) {
    qv_test::bound_stepper stepper(clock_, std::this_thread::get_id(), 2000ms);
    EXPECT_TRUE(RunJavaScriptSync(browser_, u"return document.title;").empty());
    EXPECT_TRUE(stepper.ended_at_bound()) << "call " << i << ": " << stepper.failure();
  }
  ASSERT_EQ(::kill(host_, SIGCONT), 0);
  // The late replies do no harm; the next call answers the title again.
  EXPECT_EQ(qv_test::narrow(RunJavaScriptSync(browser_, u"return document.title;")), "Fixture Title");
}

}  // namespace
