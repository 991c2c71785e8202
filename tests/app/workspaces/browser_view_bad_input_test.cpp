// Bad input of a browser view that holds a real engine browser (the test
// engine in its own plugrun, writing its journal to a file of the test) in
// its rulers, in a frame of the test process on the private display: a
// navigation record of a listener the view no longer listens to, or for a
// view that went, is ignored and freed, and an old listener's event is not
// taken for the next listener's, which could get the old one's address back
// from the allocator if the view let it go; engine messages and calls that come
// before the browser is reported ready reach no engine; a host killed
// outright leaves its crash text in the view with the guide lines over it
// and the rulers working, and the view goes cleanly.
//
// Freed is proved twice. The navigation records made and still alive are
// counted (CQVRecordCounter), so a record that leaks fails the test on any
// machine. And the program runs under LeakSanitizer where the build could
// link it (QV_LSAN_LINKED): it is asked for a leak check right after the
// records' cases, and checks the whole process again at exit, where a leak
// ends the program with a failure. Whether LeakSanitizer can run here is
// found out before any test (a child process leaks blocks and must be told
// so); a program that runs without it says so in a skipped test of its own.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/browser_listener.h"
#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/context.h"
#include "app/workspaces/guide_overlays.h"
#include "app/workspaces/ruler_view.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_messages.h"
#include "app/workspaces/workspace_view.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"
#include "tests/support/xdo.h"

extern "C" {
// LeakSanitizer's interface: null when the program runs without it.
int __lsan_do_recoverable_leak_check() __attribute__((weak));
// Read by LeakSanitizer as it starts: the system libraries' own leaks it
// does not report (an LSAN_OPTIONS of the environment adds to these).
// Exported, so the runtime finds it; the full unwinder gives the stacks
// through the system libraries that the suppressions name.
__attribute__((visibility("default"))) const char* __lsan_default_options() {
  return "suppressions=" QV_LSAN_SUPPRESSIONS ":print_suppressions=0:fast_unwind_on_malloc=0";
}
}

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using NavigateRecords = CQVRecordCounter<CQVNavigateRecord>;

const CQVWorkspaceKey kKey{0, kWorkspaceModeView};
const wxString kAddress = "http://a.test/";
constexpr std::uint32_t kRed = 0xFF0000;       // a guide at rest (COLORREF 0x0000FF)
constexpr std::uint32_t kPageBand = 0xD9D9D9;  // the test engine's band over its page
constexpr std::uint32_t kWhite = 0xFFFFFF;

// ---- LeakSanitizer ----

// Whether LeakSanitizer watches this program, and why not when it does not.
struct LeakSanitizerState {
  bool linked = false;
  bool runs = false;
  std::string why;
};

// Blocks no pointer reaches once this returns: their addresses are kept
// disguised. Several, so that a stale copy of one address left in a
// register or on the stack cannot hide them all.
constexpr std::uintptr_t kDisguise = 0x5a5a5a5a5a5a5a5aULL;
constexpr int kHiddenBlocks = 16;
__attribute__((noinline)) void HideBlocks(std::uintptr_t (&hidden)[kHiddenBlocks]) {
  for (std::uintptr_t& block : hidden) {
    volatile std::uintptr_t address = reinterpret_cast<std::uintptr_t>(std::malloc(96));
    block = address ^ kDisguise;
  }
}

// Run once, before the program starts threads: a child process leaks
// blocks and asks for a leak check, which must find them. LeakSanitizer that
// cannot trace the child's threads ends the child with a fatal error, whose
// text becomes the reason.
LeakSanitizerState ProbeLeakSanitizer() {
  LeakSanitizerState state;
  state.linked = __lsan_do_recoverable_leak_check != nullptr;
  if (!state.linked) {
    state.why = QV_LSAN_LINKED ? "the build linked LeakSanitizer, yet its interface is missing"
                               : "the build could not link or run LeakSanitizer on its machine (see the "
                                 "configure warning)";
    return state;
  }
  int out[2];
  if (::pipe(out) != 0) {
    state.why = "no pipe for the probe";
    return state;
  }
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 2);
    ::close(out[0]);
    std::uintptr_t hidden[kHiddenBlocks];
    HideBlocks(hidden);
    const int found = __lsan_do_recoverable_leak_check();
    for (std::uintptr_t block : hidden) std::free(reinterpret_cast<void*>(block ^ kDisguise));
    ::_exit(found != 0 ? 0 : 3);
  }
  ::close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) {
    state.why = "the probe could not be started";
    return state;
  }
  state.runs = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!state.runs) {
    state.why = WIFEXITED(status) && WEXITSTATUS(status) == 3
                    ? "it found no leak where there was one"
                    : "it cannot run here (it traces its own threads: no debugger or tracer may be "
                      "attached, and a container must allow ptrace): " +
                          text.substr(0, 600);
  }
  return state;
}

const LeakSanitizerState& LeakSanitizer() {
  static const LeakSanitizerState state = ProbeLeakSanitizer();
  return state;
}

// ---- The views ----

// The main window: records the private messages the views send it (tab
// caption, address bar).
class MainWindow : public wxFrame {
 public:
  MainWindow() : wxFrame(nullptr, wxID_ANY, "bad input", wxPoint(0, 0), wxSize(700, 500)) {
    Bind(utl::EVT_PRIVATE_MESSAGE, [this](utl::PrivateMessageEvent& message) {
      messages.push_back(message.GetMessage());
      message.SetResult(0);
    });
  }
  std::vector<unsigned int> messages;
};

// Sees every navigation message on its way to the view (pushed onto the
// view's handlers) and passes it on.
class NavigationWatch : public wxEvtHandler {
 public:
  NavigationWatch() {
    Bind(utl::EVT_PRIVATE_MESSAGE, [this](utl::PrivateMessageEvent& message) {
      if (message.GetMessage() == WM_QV_ENGINE_NAVIGATE) {
        listeners.push_back(message.GetWParam());
        withRecord += message.GetLParam() != 0;
      }
      message.Skip();
    });
  }
  std::vector<utl::WParam> listeners;
  int withRecord = 0;
};

// A watch pushed onto a view's handlers for the guard's scope (a view may
// not go with a pushed handler).
class PushedWatch {
 public:
  PushedWatch(wxWindow* view, NavigationWatch& watch) : view_(view) {
    if (view_ != nullptr) view_->PushEventHandler(&watch);
  }
  ~PushedWatch() { Pop(); }
  void Pop() {
    if (view_ != nullptr) view_->PopEventHandler();
    view_ = nullptr;
  }

 private:
  wxWindow* view_;
};

class BrowserViewBadInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    (void)LeakSanitizer();  // before any thread starts
    if (!LeakSanitizer().runs)
      std::fprintf(stderr,
                   "\n*** LeakSanitizer does NOT watch this program: %s. Leaks are checked by the "
                   "record counts only. ***\n\n",
                   LeakSanitizer().why.c_str());
    ASSERT_TRUE(qv_test::start_wx_app());
  }

  void SetUp() override { ASSERT_TRUE(qv_test::wx_has_display()); }

  // One test engine, with the given options besides its name and journal;
  // the main window with one view in its rulers, created and loaded unless
  // told not to wait.
  void Start(const std::string& options = "", bool waitUntilLoaded = true) {
    qv_test::fresh_workspace_record(kKey).SetUrl(kAddress);
    ASSERT_EQ(engines_.load({qv_test::engine_entry("Alpha", dir_.file("alpha.txt")) + options}), 1u);
    main_ = new MainWindow;
    wxTheApp->SetTopWindow(main_);
    workspaceHost_ = std::make_unique<qv_test::scoped_workspace_host>(main_);
    main_->Show();
    ASSERT_TRUE(Until([&] { return main_->IsShownOnScreen(); }));
    ASSERT_NO_FATAL_FAILURE(MakeView(waitUntilLoaded));
  }

  void MakeView(bool waitUntilLoaded = true) {
    rulers_ = new CQVRulers;
    view_ =
        dynamic_cast<CQVBrowserViewBase*>(rulers_->Create(main_, wxCLASSINFO(CQVWorkspaceViewBrowserView)));
    ASSERT_NE(view_, nullptr);
    rulers_->SetSize(main_->GetClientSize());
    view_->Attach(kKey, 0, rulers_);
    if (waitUntilLoaded) {
      ASSERT_TRUE(Until([&] { return view_->IsBrowserCreated() && view_->IsPageLoaded(); }));
    }
  }

  void DestroyView() {
    if (rulers_ != nullptr) rulers_->Destroy();
    rulers_ = nullptr;
    view_ = nullptr;
    qv_test::wx_pump_pending();
  }

  void TearDown() override {
    qv_test::close_top_frame(main_);
    main_ = nullptr;
    engines_.release();
    CQVContext::Teardown();
  }

  static bool Until(const std::function<bool()>& condition) {
    return qv_test::wx_pump_until(condition, 30000ms);
  }

  Lines Matching(const std::string& prefix) const {
    Lines found;
    for (const std::string& line : qv_test::read_lines(dir_.file("alpha.txt")))
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }
  // A script answered by the engine: every report it made before has
  // reached the view.
  void Settle() {
    if (view_ != nullptr) (void)view_->RunJavaScript("return _QV.env.documentSizeStr();");
    qv_test::wx_pump_pending();
  }

  qv_test::temp_dir dir_;
  qv_test::workspace_engines engines_;
  MainWindow* main_ = nullptr;
  // the main window stands for the main frame: the workspaces reach it through their host.
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost_;
  CQVRulers* rulers_ = nullptr;
  CQVBrowserViewBase* view_ = nullptr;
};

// ---- Navigation records ----

TEST_F(BrowserViewBadInputTest, ANavigationRecordOfAListenerTheViewNoLongerHasIsIgnoredAndFreed) {
  ASSERT_NO_FATAL_FAILURE(Start());
  enum class Gone { nothing, listenersBrowser, view };
  const struct {
    const char* name;
    Gone gone;  // what goes while the record is on its way
  } cases[] = {
      {"the listener was replaced", Gone::nothing},
      {"the listener's browser was destroyed", Gone::listenersBrowser},
      {"the view went", Gone::view},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (view_ == nullptr) {
      ASSERT_NO_FATAL_FAILURE(MakeView());
    }
    // The old browser lives on in this copy, as an engine task still
    // holding it would keep it, and with it the listener the view had.
    qvengine::Browser old = view_->GetBrowser();
    if (c.gone != Gone::view) {
      view_->RecreateBrowser(0);
      ASSERT_TRUE(Until([&] { return view_->IsBrowserCreated() && view_->IsPageLoaded(); }));
    }
    Settle();
    ASSERT_TRUE(Until([] { return NavigateRecords::Live() == 0; })) << "no record in flight before";
    const wxString url = GetContextData(kKey)->settings.GetUrl();
    const std::size_t history = GetContextData(kKey)->history.GetEntries().size();
    const std::size_t loads = Matching("LoadUri ").size();
    main_->messages.clear();
    NavigationWatch watch;
    PushedWatch pushed(c.gone != Gone::view ? view_ : nullptr, watch);

    const long made = NavigateRecords::Made();
    // A link followed in the old browser: its record is queued for the view.
    ASSERT_NE(old.getListener(), nullptr);
    old.getListener()->OnNavigate(u"http://stale.test/", false);
    EXPECT_GT(NavigateRecords::Made(), made) << "a record was made";
    EXPECT_GT(NavigateRecords::Live(), 0) << "and is on its way";
    if (c.gone == Gone::listenersBrowser) old.DestroyBrowser();
    if (c.gone == Gone::view) DestroyView();
    EXPECT_TRUE(Until([] { return NavigateRecords::Live() == 0; }))
        << NavigateRecords::Live() << " navigation record(s) never freed";
    Settle();
    pushed.Pop();
    if (c.gone != Gone::view) {
      // The view got it, from the old listener, and ignored it.
      EXPECT_EQ(watch.listeners.size(), 1u);
      EXPECT_EQ(watch.withRecord, 1);
      EXPECT_TRUE(view_->IsPageLoaded()) << "a navigation of the current listener clears it";
    }
    EXPECT_TRUE(main_->messages.empty()) << "no address bar, no tab caption";
    EXPECT_EQ(GetContextData(kKey)->settings.GetUrl(), url);
    EXPECT_EQ(GetContextData(kKey)->history.GetEntries().size(), history);
    EXPECT_EQ(Matching("LoadUri ").size(), loads) << "nothing loaded";
    old.DestroyBrowser();
  }
  // The old browser's last reports, sent as it closed, are freed as they
  // come in.
  EXPECT_TRUE(Until([] { return NavigateRecords::Live() == 0; }))
      << NavigateRecords::Live() << " navigation record(s) never freed";
  if (LeakSanitizer().runs) {
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found leaks (its report is above)";
  }
}

// The program's own guard: a run without LeakSanitizer is shown as skipped,
// with the reason, never as a silent pass; one that links it but cannot
// run it fails.
TEST_F(BrowserViewBadInputTest, LeakSanitizerWatchesThisProgram) {
  const LeakSanitizerState& lsan = LeakSanitizer();
  if (!lsan.linked && !QV_LSAN_LINKED) GTEST_SKIP() << "LeakSanitizer is not linked: " << lsan.why;
  ASSERT_TRUE(lsan.linked) << lsan.why;
  EXPECT_TRUE(lsan.runs) << "LeakSanitizer is linked but " << lsan.why;
}

TEST_F(BrowserViewBadInputTest, AnEventOfAListenerGoneWithItsBrowserIsNotTakenForTheNextListeners) {
  // The engine's reports come 1.5 s late: the new browser's own events
  // cannot arrive while the old listener's are handled.
  ASSERT_NO_FATAL_FAILURE(Start("delay_ms=1500\n"));
  ASSERT_TRUE(view_->IsPageLoaded());
  main_->messages.clear();
  // An event of the view's listener, still queued when the view moves to
  // another browser; the old browser and its listener go at once (the view
  // held the last copy), and the next listener is made right after.
  NavigationWatch watch;
  PushedWatch pushed(view_, watch);
  ASSERT_NE(view_->GetBrowser().getListener(), nullptr);
  view_->GetBrowser().getListener()->OnNavigate(u"http://stale.test/", false);
  view_->RecreateBrowser(0);
  qv_test::wx_pump_pending();
  ASSERT_FALSE(view_->IsBrowserCreated()) << "the new browser reported ready too soon for this case";
  pushed.Pop();
  EXPECT_EQ(watch.listeners.size(), 1u);
  EXPECT_TRUE(view_->IsPageLoaded()) << "the old listener's navigation was taken for the new one's";
  EXPECT_TRUE(main_->messages.empty());
  ASSERT_TRUE(Until([&] { return view_->IsBrowserCreated() && view_->IsPageLoaded(); }));
  Settle();
  // The new browser's first navigation is still its first: the view's own
  // load, which names the address bar and the tab once each.
  EXPECT_EQ(main_->messages,
            (std::vector<unsigned int>{utl::WM_QV_SETADDRESSTEXT, utl::WM_QV_SETTABCAPTION}));
  EXPECT_EQ(GetContextData(kKey)->settings.GetUrl(), kAddress);
}

// ---- Before the browser is ready ----

TEST_F(BrowserViewBadInputTest, EngineMessagesAndCallsBeforeTheBrowserIsReadyReachNoEngine) {
  // Every report of the engine, its readiness too, comes 1.5 s late.
  ASSERT_NO_FATAL_FAILURE(Start("delay_ms=1500\n", false));
  ASSERT_TRUE(Until([&] { return view_->GetBrowser().IsValid(); })) << "the browser is being made";
  ASSERT_FALSE(view_->IsBrowserCreated()) << "too late for this case: the engine already reported ready";
  for (unsigned int message : {WM_QV_LOADURL, WM_QV_RELOAD, WM_QV_STOP, WM_QV_APPLYZOOM})
    utl::SendPrivateMessage(view_, message);
  utl::SendPrivateMessage(view_, WM_QV_LOADURLSTRING, 0, utl::CopyOf(wxString("http://early.test/")));
  wxCommandEvent copy(wxEVT_MENU, ID_EDIT_COPY);
  view_->GetEventHandler()->ProcessEvent(copy);
  EXPECT_TRUE(view_->RunJavaScript("return 1;").empty());
  EXPECT_TRUE(view_->GetBrowserName().empty());
  ASSERT_FALSE(view_->IsBrowserCreated()) << "the engine reported ready during the calls: no proof";
  EXPECT_FALSE(view_->IsPageLoaded()) << "a stop before the browser is ready stops nothing";

  // Ready: the view loads the workspace's address, once, and nothing that
  // was asked before reached the engine.
  ASSERT_TRUE(Until([&] { return view_->IsBrowserCreated() && view_->IsPageLoaded(); }));
  Settle();
  const Lines created = Matching("CreateBrowser ");
  ASSERT_EQ(created.size(), 1u);
  const std::string handle = created[0].substr(14, created[0].find(' ', 14) - 14);
  EXPECT_EQ(Matching("LoadUri "), Lines{"LoadUri " + handle + " http://a.test/"});
  for (const char* call : {"Reload ", "Stop ", "ClipboardAction "})
    EXPECT_TRUE(Matching(call).empty()) << call;
  for (const std::string& line : Matching("RunJavaScript "))
    EXPECT_EQ(line.find("return 1;"), std::string::npos) << line;
  EXPECT_EQ(GetContextData(kKey)->settings.GetUrl(), kAddress);
}

// ---- A killed host ----

// Pixels of a colour in a rectangle of the view's client area.
int CountIn(const CQVBrowserViewBase* view, const wxRect& area, std::uint32_t colour, int tolerance) {
  const wxPoint origin = view->GetScreenPosition();
  const qv_test::screen_image image =
      qv_test::capture_screen(origin.x + area.x, origin.y + area.y, area.width, area.height);
  return image.empty() ? -1 : image.count(image.x, image.y, image.width, image.height, colour, tolerance);
}

bool WindowExists(unsigned long id) {
  return qv_test::output_of("/usr/bin/xwininfo", {"-id", std::to_string(id)}).find("Map State") !=
         std::string::npos;
}

TEST_F(BrowserViewBadInputTest, AKilledHostLeavesItsCrashTextUnderTheGuidesAndTheViewGoesCleanly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  GetContextData(kKey)->settings->synchronizedScrolling = 0;
  rulers_->GetHorizontalRuler()->InsertGuide(100);
  rulers_->GetHorizontalRuler()->InsertGuide(300);
  const int height = view_->GetClientSize().y;
  // The guide's line over the live page, the page's band at its top.
  ASSERT_TRUE(Until([&] { return CountIn(view_, wxRect(100, 50, 1, height - 100), kRed, 40) > 100; }));
  ASSERT_TRUE(Until([&] { return CountIn(view_, wxRect(0, 0, 90, 40), kPageBand, 4) > 2000; }));

  const pid_t host = GetBrowserEngine(0)->host_pid();
  ASSERT_GT(host, 0);
  ASSERT_EQ(::kill(host, SIGKILL), 0);
  // The page is gone for the engine library's crash text at (20, 20), dark
  // on white, with the guides' lines still over it.
  EXPECT_TRUE(Until([&] {
    // (The text's smoothed edges may match the band's grey here and there;
    // the band itself fills the rectangle.)
    return CountIn(view_, wxRect(0, 0, 90, 40), kPageBand, 4) < 300 &&
           CountIn(view_, wxRect(20, 14, 360, 28), 0x000000, 96) > 100 &&
           CountIn(view_, wxRect(0, 60, 90, 100), kWhite, 4) == 90 * 100;
  })) << "the crash text: band "
      << CountIn(view_, wxRect(0, 0, 90, 40), kPageBand, 4) << ", dark "
      << CountIn(view_, wxRect(20, 14, 360, 28), 0x000000, 96) << ", white below "
      << CountIn(view_, wxRect(0, 60, 90, 100), kWhite, 4) << " of " << 90 * 100;
  EXPECT_GT(CountIn(view_, wxRect(100, 50, 1, height - 100), kRed, 40), 100) << "the guide over it";
  EXPECT_GT(CountIn(view_, wxRect(300, 50, 1, height - 100), kRed, 40), 100) << "the other guide";

  // The rulers still work: a click on the top ruler puts a guide there,
  // its line over the crash text; a scroll moves the lines with the ruler.
  const wxPoint ruler = rulers_->GetHorizontalRuler()->GetScreenPosition();
  const wxSize rulerSize = rulers_->GetHorizontalRuler()->GetClientSize();
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(ruler.x + 200, ruler.y + rulerSize.y / 2) + " click 1"));
  const CQVGuidesContainer& guides = GetContextData(kKey)->guides;
  ASSERT_TRUE(Until([&] { return guides.GetXList().GetGuides().size() == 3u; }));
  EXPECT_EQ(guides.GetXList().GetGuides()[2].position, 200);
  EXPECT_TRUE(Until([&] { return CountIn(view_, wxRect(200, 50, 1, height - 100), kRed, 40) > 100; }))
      << "the new guide's line (red once the click has ended)";
  view_->ScrollToX(40);
  EXPECT_EQ(rulers_->GetHorizontalRuler()->GetScrollPosition(), 40);
  EXPECT_TRUE(Until([&] { return CountIn(view_, wxRect(60, 50, 1, height - 100), kRed, 40) > 100; }))
      << "the guide at 100 seen at 60";

  // Destroyed: the view leaves both lists and no line stays behind.
  const std::vector<unsigned long> windows = view_->GetGuideOverlays()->GetWindowIds();
  ASSERT_FALSE(windows.empty());
  DestroyView();
  EXPECT_EQ(GetViewLists(kKey)->views.GetCount(), 0u);
  EXPECT_EQ(GetViewLists(kKey)->browserViews.GetCount(), 0u);
  for (unsigned long id : windows) EXPECT_FALSE(WindowExists(id)) << "an overlay left behind";
}

}  // namespace
