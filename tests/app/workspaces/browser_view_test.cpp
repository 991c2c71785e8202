// The browser views of a View workspace in a frame of the test process on
// the private display, each framed by its rulers and holding a real engine
// browser: two test engines (Alpha and Beta, each in its own plugrun, each
// writing its journal to a file of its own). Engine events are raised
// through each view's own listener, as the engine library raises them;
// what reaches the engines is read from their journals, what reaches the
// main window from the private messages it records.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <wx/frame.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/context.h"
#include "app/workspaces/guide_overlays.h"
#include "app/workspaces/key_message_handler.h"
#include "app/workspaces/ruler_view.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_messages.h"
#include "app/workspaces/workspace_view.h"
#include "engine/css_package.h"
#include "engine/page_script.h"
#include "engine/plugin_provider.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/support/bound_stepper.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/manual_clock.h"
#include "tests/support/process_state.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tests/support/xdo.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const CQVWorkspaceKey kKey{0, kWorkspaceModeView};
const wxString kAddress = "http://a.test/";

// The main window: it takes the engine keys offered up the parent chain,
// records the main-window messages the views send and keeps the close
// requests it gets (and refuses them).
class MainWindow : public wxFrame, public IQVKeyMessageHandler {
 public:
  MainWindow() : wxFrame(nullptr, wxID_ANY, "views", wxPoint(0, 0), wxSize(900, 600)) {
    Bind(utl::EVT_PRIVATE_MESSAGE, [this](utl::PrivateMessageEvent& message) {
      if (const auto* text = message.LParamAs<wxString>())
        messages.push_back(wxString::Format("%x %d ", message.GetMessage(), int(message.GetWParam())) +
                           *text);
      message.SetResult(0);
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
      ++closeRequests;
      if (event.CanVeto()) event.Veto();
    });
  }
  bool PreTranslateKeyMessage(unsigned int message, int virtualKey, const int keys[3]) override {
    std::ostringstream text;
    text << std::hex << message << std::dec << " " << virtualKey << " " << keys[0] << keys[1] << keys[2];
    keysSeen.push_back(text.str());
    return true;
  }
  Lines keysSeen;
  std::vector<wxString> messages;
  int closeRequests = 0;
};

// A main-window message with its address, as MainWindow records it.
std::string Shown(unsigned int message, const wxString& url) {
  return std::string((wxString::Format("%x 0 ", message) + url).utf8_str());
}
Lines Sorted(Lines lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Sees every private message that reaches a window, before the window's
// own handlers (bound last, so called first), for the watch's scope, and
// passes it on.
class EventWatch {
 public:
  EventWatch(wxWindow* window, std::function<void(utl::PrivateMessageEvent&)> seen)
      : window_(window), seen_(std::move(seen)) {
    window_->Bind(utl::EVT_PRIVATE_MESSAGE, &EventWatch::OnMessage, this);
  }
  ~EventWatch() { window_->Unbind(utl::EVT_PRIVATE_MESSAGE, &EventWatch::OnMessage, this); }
  EventWatch(const EventWatch&) = delete;
  EventWatch& operator=(const EventWatch&) = delete;

 private:
  void OnMessage(utl::PrivateMessageEvent& message) {
    seen_(message);
    message.Skip();
  }
  wxWindow* window_;
  std::function<void(utl::PrivateMessageEvent&)> seen_;
};

class BrowserViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_wx_app()); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::wx_has_display());
    qv_test::fresh_workspace_record(kKey).SetUrl(kAddress);
    if (steppedTime_) engines_.set_script_clock(clock_.function());
    ASSERT_EQ(engines_.load({qv_test::engine_entry("Alpha", dir_.file("alpha.txt")),
                             qv_test::engine_entry("Beta", dir_.file("beta.txt"))}),
              2u);

    main_ = new MainWindow;
    wxTheApp->SetTopWindow(main_);
    workspaceHost_ = std::make_unique<qv_test::scoped_workspace_host>(main_);
    workspace_ = new CQVWorkspaceView;
    workspace_->Create(main_, wxID_ANY);
    main_->Show();
    ASSERT_TRUE(Until([&] { return main_->IsShownOnScreen(); }));
    workspace_->SetContext(kKey);
    ASSERT_EQ(workspace_->GetBrowserViews().size(), 2u);
    ASSERT_TRUE(Until([&] { return Alpha()->IsPageLoaded() && Beta()->IsPageLoaded(); }));
    alpha_ = HandleIn("alpha.txt");
    beta_ = HandleIn("beta.txt");
  }

  void TearDown() override {
    if (host_ > 0) ::kill(host_, SIGCONT);
    qv_test::close_top_frame(main_);
    engines_.release();
    CQVContext::Teardown();
  }

  static bool Until(const std::function<bool()>& condition) {
    return qv_test::wx_pump_until(condition, 30000ms);
  }

  CQVBrowserViewBase* Alpha() const { return workspace_->GetBrowserViews()[0]; }
  CQVBrowserViewBase* Beta() const { return workspace_->GetBrowserViews()[1]; }
  static qvengine::PluginListener* Listener(CQVBrowserViewBase* view) {
    return view->GetBrowser().getListener();
  }

  // The main-window messages with an address, sorted.
  Lines Heard() const {
    Lines heard;
    for (const wxString& message : main_->messages) heard.emplace_back(message.utf8_str());
    return Sorted(heard);
  }

  Lines Journal(const char* file) const { return qv_test::read_lines(dir_.file(file)); }
  // The lines from index from on that start with prefix.
  Lines Matching(const char* file, const std::string& prefix, std::size_t from = 0) const {
    Lines found;
    const Lines lines = Journal(file);
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) found.push_back(lines[i]);
    return found;
  }
  bool JournalHas(const char* file, const std::string& line, std::size_t from = 0) {
    if (Until([&] { return !Matching(file, line, from).empty(); })) return true;
    for (const char* name : {"alpha.txt", "beta.txt"}) {
      std::fprintf(stderr, "%s:\n", name);
      for (const std::string& seen : Journal(name)) std::fprintf(stderr, "  %s\n", seen.c_str());
    }
    std::fprintf(stderr, "Beta view: created %d loaded %d engine %s\n", Beta()->IsBrowserCreated(),
                 Beta()->IsPageLoaded(), static_cast<const char*>(Beta()->GetBrowserName().utf8_str()));
    return false;
  }
  std::string HandleIn(const char* file) const {
    const Lines created = Matching(file, "CreateBrowser ");
    if (created.empty()) return std::string();
    const std::string& line = created.back();
    return line.substr(14, line.find(' ', 14) - 14);
  }
  // A round through both engines: a script answered by each, so every
  // report made before it has reached the views.
  void Settle() {
    for (CQVBrowserViewBase* view : {Alpha(), Beta()})
      (void)view->RunJavaScript("return _QV.env.documentSizeStr();");
    qv_test::wx_pump_pending();
  }

  qv_test::temp_dir dir_;
  // Script waits count on clock_ (set by a derived fixture's constructor).
  bool steppedTime_ = false;
  qv_test::manual_clock clock_;
  qv_test::workspace_engines engines_;
  MainWindow* main_ = nullptr;
  // the main window stands for the main frame: the workspaces reach it through their host.
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost_;
  CQVWorkspaceView* workspace_ = nullptr;
  std::string alpha_, beta_;
  pid_t host_ = -1;
};

// ---- Creation and loading ----

TEST_F(BrowserViewTest, EachViewCreatesItsEnginesBrowserInItsRulersAndLoadsTheWorkspacesAddress) {
  CQVViewLists* lists = GetViewLists(kKey);
  for (CQVBrowserViewBase* view : {Alpha(), Beta()}) {
    EXPECT_TRUE(view->IsBrowserCreated());
    EXPECT_TRUE(lists->views.Contains(view));
    EXPECT_TRUE(lists->browserViews.Contains(view));
    auto* rulers = dynamic_cast<CQVRulers*>(view->GetParent());
    ASSERT_NE(rulers, nullptr);
    EXPECT_EQ(rulers->GetContentView(), view);
    EXPECT_EQ(rulers->GetRulersSize(), CQVRulers::kRulerThickness) << "the workspace shows rulers";
    EXPECT_EQ(view->GetDocumentSize(), wxSize(1280, 3000)) << "the workspace's browser size";
  }
  EXPECT_EQ(Alpha()->GetBrowserName(), "Alpha");
  EXPECT_EQ(Beta()->GetBrowserName(), "Beta");
  ASSERT_FALSE(alpha_.empty());
  ASSERT_FALSE(beta_.empty());
  // Each engine is asked for the address once.
  ASSERT_TRUE(JournalHas("alpha.txt", "LoadUri " + alpha_ + " http://a.test/"));
  ASSERT_TRUE(JournalHas("beta.txt", "LoadUri " + beta_ + " http://a.test/"))
      << ::testing::PrintToString(Journal("beta.txt")) << ::testing::PrintToString(Journal("alpha.txt"));
  Settle();
  EXPECT_EQ(Matching("alpha.txt", "LoadUri "), Lines{"LoadUri " + alpha_ + " http://a.test/"});
  EXPECT_EQ(Matching("beta.txt", "LoadUri "), Lines{"LoadUri " + beta_ + " http://a.test/"});
  // Completion re-applies the zoom.
  EXPECT_TRUE(JournalHas("alpha.txt", "SetZoomLevel " + alpha_ + " 1"));
  // Each engine has a tab of its own, and both fill their tabs alike.
  CQVWorkspaceViewTabbedView* tabs = workspace_->GetTabbedView();
  ASSERT_EQ(tabs->GetTabCount(), 2);
  ASSERT_NE(tabs->GetEngineTab(0), nullptr);
  ASSERT_NE(tabs->GetEngineTab(1), nullptr);
  EXPECT_EQ(tabs->GetEngineTab(0)->GetBrowserView(), Alpha());
  EXPECT_EQ(tabs->GetEngineTab(1)->GetBrowserView(), Beta());
  const wxRect a = Alpha()->GetParent()->GetRect(), b = Beta()->GetParent()->GetRect();
  EXPECT_EQ(a.GetSize(), b.GetSize());
  EXPECT_GT(a.width, 0);
  EXPECT_GT(a.height, 0);
  // The engine's page is placed at the drawing origin with the browser size.
  EXPECT_TRUE(JournalHas("alpha.txt", "CreateBrowser " + alpha_ + " 0 0 1280 3000"));
  // The first navigation after creation is each view's own load: it names
  // the tab and the address bar with the page's address, and reaches
  // neither the other engine (one load each, above) nor the history.
  EXPECT_EQ(Heard(),
            Sorted({Shown(utl::WM_QV_SETADDRESSTEXT, kAddress), Shown(utl::WM_QV_SETADDRESSTEXT, kAddress),
                    Shown(utl::WM_QV_SETTABCAPTION, kAddress), Shown(utl::WM_QV_SETTABCAPTION, kAddress)}));
  EXPECT_EQ(GetContextData(kKey)->history.GetEntries().size(), 0u);
}

// A new browser's first navigation: the view's own load of the workspace's
// address is shown in the tab caption and the address bar as any load the
// view asked for, resets the automatic-size flags and is never broadcast;
// a start page the engine reports before that load changes nothing, even
// when the browser before had a load of the view's own still on its way.
TEST_F(BrowserViewTest, ANewBrowsersFirstNavigationIsShownOnlyWhenItIsTheViewsOwnLoad) {
  const std::string kOldLoad = "http://old.test/";
  const struct {
    const char* name;
    bool oldLoad;               // the old browser was asked for kOldLoad just before
    const char16_t* startPage;  // reported by the new engine before the view's load; null for none
  } cases[] = {
      {"the view's own load comes first", false, nullptr},
      {"the engine's start page comes first", false, u"http://start.test/"},
      {"the start page comes first after a load of the old browser", true, u"http://start.test/"},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An address of the round's own, which no browser has shown yet.
    const std::string page = "http://own" + std::to_string(round++) + ".test/";
    CQVContextData& settings = GetContextData(kKey)->settings;
    settings.SetUrl(page);
    settings->automaticSize = 1;
    settings->pageSizeApplied = 1;
    settings->pageSizeRequested = 1;
    const std::size_t history = GetContextData(kKey)->history.GetEntries().size();
    const std::size_t alphaMark = Journal("alpha.txt").size();
    const std::size_t betaMark = Journal("beta.txt").size();
    main_->messages.clear();

    // The order of the view's load request and the navigations of the new
    // browser (the old one's may still come; their listener is gone), and
    // what the start page had changed when the load request came.
    Lines order;
    std::size_t heardBeforeLoad = 0;
    int flagsBeforeLoad = -1;
    const auto seen = [&](utl::PrivateMessageEvent& message) {
      if (message.GetMessage() == WM_QV_LOADURL) {
        order.push_back("load");
        heardBeforeLoad = main_->messages.size();
        flagsBeforeLoad = settings->pageSizeApplied + settings->pageSizeRequested;
      } else if (message.GetMessage() == WM_QV_ENGINE_NAVIGATE) {
        const auto* record = message.LParamAs<CQVNavigateRecord>();
        if (record != nullptr && record->url != kOldLoad)
          order.push_back("navigate " + std::string(record->url.utf8_str()));
      }
    };
    std::string browser;
    {
      EventWatch watch(Alpha(), seen);
      // No event is handled from the load to the new browser's first
      // navigation: the old browser's report of it finds its listener gone.
      if (c.oldLoad)
        utl::SendPrivateMessage(Alpha(), WM_QV_LOADURLSTRING, 0, utl::CopyOf(wxString(kOldLoad)));
      Alpha()->RecreateBrowser(0);
      if (c.startPage != nullptr) {
        ASSERT_NE(Listener(Alpha()), nullptr);
        Listener(Alpha())->OnNavigate(c.startPage, false);
      }
      ASSERT_TRUE(Until([&] { return Alpha()->IsBrowserCreated(); }));
      browser = HandleIn("alpha.txt");
      ASSERT_NE(browser, alpha_) << "a new browser";
      ASSERT_TRUE(JournalHas("alpha.txt", "LoadUri " + browser + " " + page, alphaMark));
      ASSERT_TRUE(Until([&] { return Alpha()->IsPageLoaded(); }));
      Settle();
    }

    if (c.oldLoad) {
      ASSERT_TRUE(JournalHas("alpha.txt", "LoadUri " + alpha_ + " " + kOldLoad, alphaMark))
          << "the old browser was asked for the load";
    }
    Lines expected{"load", "navigate " + page};
    if (c.startPage != nullptr) expected.insert(expected.begin(), "navigate http://start.test/");
    ASSERT_EQ(order, expected) << "the start page is not first, or the load not the view's";
    if (c.startPage != nullptr) {
      EXPECT_EQ(heardBeforeLoad, 0u) << "the start page reached the main window";
      EXPECT_EQ(flagsBeforeLoad, 2) << "the start page reset the automatic-size flags";
    }
    EXPECT_EQ(Heard(),
              Sorted({Shown(utl::WM_QV_SETADDRESSTEXT, page), Shown(utl::WM_QV_SETTABCAPTION, page)}));
    EXPECT_EQ(settings->pageSizeApplied, 0);
    EXPECT_EQ(settings->pageSizeRequested, 0);
    EXPECT_TRUE(Matching("beta.txt", "LoadUri ", betaMark).empty()) << "the other view loads nothing";
    EXPECT_EQ(Matching("alpha.txt", "LoadUri " + browser + " ", alphaMark),
              Lines{"LoadUri " + browser + " " + page});
    EXPECT_EQ(GetContextData(kKey)->settings.GetUrl(), page);
    EXPECT_EQ(GetContextData(kKey)->history.GetEntries().size(), history);
    alpha_ = browser;
  }
}

TEST_F(BrowserViewTest, ANavigationTheEngineMadeItselfLoadsInTheOtherViewOnceAndNothingElseIsBroadcast) {
  const std::size_t alphaMark = Journal("alpha.txt").size();
  const std::size_t betaMark = Journal("beta.txt").size();
  // A link followed in Alpha.
  Listener(Alpha())->OnNavigate(u"http://b.test/", false);
  ASSERT_TRUE(JournalHas("beta.txt", "LoadUri " + beta_ + " http://b.test/", betaMark));
  ASSERT_TRUE(Until([&] { return Beta()->IsPageLoaded(); }));
  Settle();
  EXPECT_EQ(GetContextData(kKey)->settings.GetUrl(), "http://b.test/");
  EXPECT_EQ(GetContextData(kKey)->history.GetEntries().size(), 1u);
  EXPECT_TRUE(Matching("alpha.txt", "LoadUri ", alphaMark).empty()) << "Alpha shows the page already";
  EXPECT_EQ(Matching("beta.txt", "LoadUri ", betaMark).size(), 1u)
      << "Beta's own navigation is not broadcast";
  for (unsigned int message : {utl::WM_QV_SETADDRESSTEXT, utl::WM_QV_SETTABCAPTION}) {
    const wxString shown = wxString::Format("%x 0 http://b.test/", message);
    // Each view reports the page it shows: Alpha its own, Beta the one it
    // was asked to load.
    EXPECT_EQ(std::count(main_->messages.begin(), main_->messages.end(), shown), 2) << shown;
  }

  // Navigations that are no engine's own: the same address again, a reload
  // the view started, and one from a listener that is not the view's.
  const std::size_t betaMark2 = Journal("beta.txt").size();
  Listener(Alpha())->OnNavigate(u"http://b.test/", true);
  utl::PostPrivateMessage(Alpha(), WM_QV_RELOAD, 0, kReloadUsingCache);
  ASSERT_TRUE(JournalHas("alpha.txt", "Reload " + alpha_ + " 1", alphaMark));
  utl::SendPrivateMessage(Alpha(), WM_QV_ENGINE_NAVIGATE, 12345,
                          utl::CopyOf(CQVNavigateRecord{1, "http://stale.test/"}));
  ASSERT_TRUE(Until([&] { return Alpha()->IsPageLoaded(); }));
  Settle();
  EXPECT_TRUE(Matching("beta.txt", "LoadUri ", betaMark2).empty());
  EXPECT_EQ(GetContextData(kKey)->settings.GetUrl(), "http://b.test/");
  EXPECT_EQ(GetContextData(kKey)->history.GetEntries().size(), 1u);
}

TEST_F(BrowserViewTest, RecreatingTheBrowserMovesTheViewToAnotherEngineWithoutBroadcasting) {
  const std::size_t betaMark = Journal("beta.txt").size();
  main_->messages.clear();
  Alpha()->RecreateBrowser(1);
  EXPECT_FALSE(Alpha()->IsBrowserCreated());
  EXPECT_TRUE(JournalHas("alpha.txt", "DestroyBrowser " + alpha_));
  ASSERT_TRUE(Until([&] { return Alpha()->IsBrowserCreated() && Alpha()->IsPageLoaded(); }));
  EXPECT_EQ(Alpha()->GetBrowserName(), "Beta");
  EXPECT_EQ(Alpha()->GetEngineIndex(), 1);
  const Lines loads = Matching("beta.txt", "LoadUri ", betaMark);
  ASSERT_EQ(loads.size(), 1u) << "only the new browser loads";
  EXPECT_NE(loads[0], "LoadUri " + beta_ + " http://a.test/");
  Settle();
  // The new browser's first navigation, its own load, names the tab and
  // the address bar again, and only those.
  EXPECT_EQ(Heard(),
            Sorted({Shown(utl::WM_QV_SETADDRESSTEXT, kAddress), Shown(utl::WM_QV_SETTABCAPTION, kAddress)}));
  EXPECT_EQ(GetContextData(kKey)->history.GetEntries().size(), 0u);
}

// ---- Scripts, keys and commands ----

// The script waits count on time the case moves: an answer is waited for
// however busy the machine is, and a wait ends only when the case steps it to
// its bound.
class BrowserViewSteppedTest : public BrowserViewTest {
 protected:
  BrowserViewSteppedTest() { steppedTime_ = true; }
};

TEST_F(BrowserViewSteppedTest, RunJavaScriptAnswersAndAStoppedHostAnswersEmptyAtTheScriptWait) {
  EXPECT_EQ(Alpha()->RunJavaScript("return _QV.env.documentSizeStr();"), "1024,2048");
  host_ = GetBrowserEngine(0)->host_pid();
  ASSERT_GT(host_, 0);
  ASSERT_EQ(::kill(host_, SIGSTOP), 0);
  ASSERT_TRUE(qv_test::eventually([&] { return qv_test::every_thread_stopped(host_); }));
  for (int i = 0; i < 2; ++i) {
    qv_test::bound_stepper stepper(clock_, std::this_thread::get_id(), 2000ms);
    EXPECT_TRUE(Alpha()->RunJavaScript("return _QV.env.documentSizeStr();").empty());
    EXPECT_TRUE(stepper.ended_at_bound()) << "call " << i << ": " << stepper.failure();
    // The program goes on between calls: a timer of the user interface runs.
    wxTimer timer;
    bool fired = false;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired = true; });
    timer.StartOnce(10);
    EXPECT_TRUE(Until([&] { return fired; }));
  }
  EXPECT_EQ(Beta()->RunJavaScript("return _QV.env.documentSizeStr();"), "1024,2048")
      << "the other engine answers";
  ASSERT_EQ(::kill(host_, SIGCONT), 0);
  host_ = -1;
  EXPECT_EQ(Alpha()->RunJavaScript("return _QV.env.documentSizeStr();"), "1024,2048");
}

TEST_F(BrowserViewTest, EngineKeysAreOfferedUpTheParentChainAndAltF4ClosesTheMainWindow) {
  constexpr int kF4 = 0x73;
  const struct {
    const char* name;
    std::uint32_t key, flags;
    const char* offered;  // null: nothing
  } cases[] = {
      {"F4 down", kF4, 0x100, "a02 115 000"},
      {"F4 down as a system key", kF4, 0x500, "a00 115 000"},
      {"F4 up", kF4, 0x200, "a03 115 000"},
      {"a system key up", 0x41, 0x600, "a01 65 000"},
      {"Ctrl+Shift+A down", 0x41, 0x103, "a02 65 101"},
      {"Alt+Tab down", 0x09, 0x504, "a00 9 010"},
      {"no action", kF4, 0x300, nullptr},
      {"no action either", kF4, 0x000, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    main_->keysSeen.clear();
    Listener(Beta())->OnKeyEvent(c.key, c.flags);
    Settle();
    EXPECT_EQ(main_->keysSeen, c.offered != nullptr ? Lines{c.offered} : Lines{});
  }
  EXPECT_EQ(main_->closeRequests, 0);
  main_->keysSeen.clear();
  Listener(Beta())->OnKeyEvent(kF4, 0x504);
  EXPECT_TRUE(Until([&] { return main_->closeRequests == 1; }));
  EXPECT_TRUE(main_->keysSeen.empty()) << "Alt+F4 is not offered as a key";
}

TEST_F(BrowserViewTest, ClipboardCommandsReachTheEnginesClipboardActions) {
  const struct {
    int command;
    const char* action;
  } cases[] = {{ID_EDIT_COPY, "0"}, {ID_EDIT_PASTE, "1"}, {ID_EDIT_CUT, "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::size_t mark = Journal("beta.txt").size();
    wxCommandEvent command(wxEVT_MENU, c.command);
    Beta()->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(JournalHas("beta.txt", "ClipboardAction " + beta_ + " " + c.action, mark));
  }
  EXPECT_TRUE(Matching("alpha.txt", "ClipboardAction ").empty());
}

// ---- Scrolling ----

TEST_F(BrowserViewTest, TheWheelInAnEngineScrollsTheWorkspaceAndAPanMovesTheOthersToTheSamePlace) {
  GetContextData(kKey)->settings->synchronizedScrolling = 1;
  Listener(Alpha())->OnMouseWheel(-1);
  ASSERT_TRUE(Until([&] { return Alpha()->GetScrollPosY() == CQVViewList::kWheelStep; }));
  EXPECT_EQ(Beta()->GetScrollPosY(), CQVViewList::kWheelStep);
  EXPECT_TRUE(JournalHas("beta.txt", "SetPositionAndSize " + beta_ + " 0 -30 1280 3000"));
  // The wheel's own placement of the engine that turned it is in its
  // journal before the pan's mark is taken.
  EXPECT_TRUE(JournalHas("alpha.txt", "SetPositionAndSize " + alpha_ + " 0 -30 1280 3000"));
  Settle();

  const std::size_t alphaMark = Journal("alpha.txt").size();
  const std::size_t betaMark = Journal("beta.txt").size();
  Listener(Alpha())->OnPan(-40, -60);
  ASSERT_TRUE(Until([&] { return Beta()->GetScrollPosX() == 40 && Beta()->GetScrollPosY() == 60; }));
  EXPECT_EQ(Alpha()->GetScrollOrigin(), wxPoint(-40, -60));
  EXPECT_TRUE(JournalHas("beta.txt", "SetPositionAndSize " + beta_ + " -40 -60 1280 3000", betaMark));
  Settle();
  EXPECT_TRUE(Matching("alpha.txt", "SetPositionAndSize ", alphaMark).empty())
      << "the engine that panned is not moved back";
  // The rulers follow.
  auto* rulers = dynamic_cast<CQVRulers*>(Alpha()->GetParent());
  ASSERT_NE(rulers, nullptr);

  // Not synchronized: a pan moves this view alone.
  GetContextData(kKey)->settings->synchronizedScrolling = 0;
  Listener(Alpha())->OnPan(-80, -90);
  ASSERT_TRUE(Until([&] { return Alpha()->GetScrollPosX() == 80; }));
  EXPECT_EQ(Beta()->GetScrollPosX(), 40);
}

// ---- The context menu ----

// The program's popup menu while one is shown: its window on the screen.
bool ShownMenu(wxRect& where) {
  GList* windows = gtk_window_list_toplevels();
  bool found = false;
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWidget* window = GTK_WIDGET(item->data);
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child == nullptr || !GTK_IS_MENU(child) || !gtk_widget_get_mapped(window)) continue;
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
    where = wxRect(x, y, gtk_widget_get_allocated_width(window), gtk_widget_get_allocated_height(window));
    found = true;
  }
  g_list_free(windows);
  return found;
}

TEST_F(BrowserViewTest, ARightClickInTheEngineOpensTheMenuAtThePointerAndAPressInAnEngineClosesIt) {
  const wxRect view = Beta()->GetScreenRect();
  const wxPoint pointer(view.x + 60, view.y + 50);
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(pointer.x, pointer.y)));
  ASSERT_TRUE(Until([&] { return wxGetMousePosition() == pointer; }));
  // The menu runs its own loop: a timer watches it and then presses in
  // the other engine.
  wxRect seen;
  bool pressed = false;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!pressed && ShownMenu(seen)) {
      pressed = true;
      Listener(Alpha())->OnMouseButton(0, 0, 5, 5);
    }
  });
  watch.Start(20);
  Listener(Beta())->OnMouseButton(1, 1, 150, 90);
  EXPECT_TRUE(Until([&] { return pressed; })) << "the menu opened";
  EXPECT_TRUE(Until([&] {
    wxRect r;
    return pressed && !ShownMenu(r);
  })) << "the press closed it";
  watch.Stop();
  EXPECT_EQ(Beta()->GetContextMenuPoint(), wxPoint(150, 90));
  EXPECT_NEAR(seen.x, pointer.x, 3);
  EXPECT_NEAR(seen.y, pointer.y, 3);
}

// ---- Records and bad input ----

// An answer to the page-size request that arrives after the main window's
// timer applied the sizes without it has the timer apply them again; an
// answer while the timer still waits, or with automatic size off, leaves
// the flags alone.
// With the height following the page, a browser far taller than its view
// gets the view's height back with a new address, before the page comes,
// and is measured again once loaded; a little taller, or of a fixed
// height, or asked for a script address, it keeps its height.
TEST_F(BrowserViewTest, ANewAddressGivesABrowserFarTallerThanItsViewTheViewsHeightFirst) {
  const struct {
    const char* name;
    int automaticSize;
    int taller;  // than the view
    const char* address;
    bool restarted;
  } cases[] = {
      {"far taller", 1, 5000, "http://tall-then-a.test/", true},
      {"a little taller", 1, 1000, "http://tall-then-b.test/", false},
      {"a fixed height", 0, 5000, "http://tall-then-c.test/", false},
      {"a script address", 1, 5000, "javascript:void 0", false},
  };
  CQVContextData& settings = GetContextData(kKey)->settings;
  const int view = Alpha()->GetViewClientSizeKept().y;
  ASSERT_GT(view, 0);
  const int width = Alpha()->GetBrowserSize().x;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings->automaticSize = c.automaticSize;
    const int tall = view + c.taller;
    GetViewLists(kKey)->browserViews.SetBrowserSize(wxSize(width, tall));
    Settle();
    const std::size_t mark = Journal("alpha.txt").size();
    utl::SendPrivateMessage(Alpha(), WM_QV_LOADURLSTRING, 0, utl::CopyOf(wxString(c.address)));
    Settle();
    const Lines sizes = Matching("alpha.txt", "SetPositionAndSize " + alpha_ + " ", mark);
    // The rectangle, then the engine's own flag.
    const std::string restart =
        "SetPositionAndSize " + alpha_ + " 0 0 " + std::to_string(width) + " " + std::to_string(view) + " ";
    const auto restarts = [&](const std::string& line) { return line.rfind(restart, 0) == 0; };
    if (c.restarted) {
      ASSERT_TRUE(JournalHas("alpha.txt", "LoadUri " + alpha_ + " " + c.address, mark));
      // Given with the load, before the completion's zoom (the engine
      // library's own scripts may come between).
      const Lines after = Journal("alpha.txt");
      const auto load = std::find(after.begin() + static_cast<std::ptrdiff_t>(mark), after.end(),
                                  "LoadUri " + alpha_ + " " + c.address);
      ASSERT_NE(load, after.end());
      const auto next = std::find_if(load, after.end(), [&](const std::string& line) {
        return line.rfind("SetPositionAndSize " + alpha_ + " ", 0) == 0 ||
               line.rfind("SetZoomLevel " + alpha_ + " ", 0) == 0;
      });
      ASSERT_NE(next, after.end());
      EXPECT_TRUE(restarts(*next)) << *next;
      EXPECT_EQ(Alpha()->GetBrowserSize().y, view);
      EXPECT_EQ(Alpha()->GetDocumentSize().y, view) << "the scroll bars take the view's height";
    } else {
      EXPECT_EQ(std::count_if(sizes.begin(), sizes.end(), restarts), 0);
      EXPECT_EQ(Alpha()->GetBrowserSize().y, tall);
    }
    EXPECT_EQ(Beta()->GetBrowserSize().y, tall) << "only the view asked for the load";
    ASSERT_TRUE(Until([&] { return Alpha()->IsPageLoaded(); }));
  }
  settings->automaticSize = 1;
}

TEST_F(BrowserViewTest, APageSizeAnswerAfterTheSizesWereAppliedHasThemAppliedAgain) {
  const struct {
    const char* name;
    int automaticSize, requested, applied;
    int appliedAfter;
  } cases[] = {
      {"late: applied without it", 1, 1, 1, 0},
      {"the timer still waits for it", 1, 1, 0, 0},
      {"nothing asked since the last navigation", 1, 0, 0, 0},
      {"automatic size off", 0, 1, 1, 1},
  };
  CQVContextData& settings = GetContextData(kKey)->settings;
  int height = 3000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings->automaticSize = c.automaticSize;
    settings->pageSizeRequested = c.requested;
    settings->pageSizeApplied = c.applied;
    Listener(Alpha())->OnPageSize(1024, ++height);
    ASSERT_TRUE(Until([&] {
      return Alpha()->GetPageSizeRecord() != nullptr && Alpha()->GetPageSizeRecord()->y == height;
    }));
    EXPECT_EQ(settings->pageSizeApplied, c.appliedAfter);
    EXPECT_EQ(settings->pageSizeRequested, c.requested) << "asked once only";
  }
  settings->automaticSize = 1;
}

TEST_F(BrowserViewTest, PageSizeAndLayoutRecordsAreReplacedAndAMissingNodeAsksNothing) {
  Listener(Alpha())->OnPageSize(800, 5000);
  ASSERT_TRUE(Until([&] { return Alpha()->GetPageSizeRecord() != nullptr; }));
  EXPECT_EQ(*Alpha()->GetPageSizeRecord(), wxSize(800, 5000));
  Listener(Alpha())->OnPageSize(900, 4000);
  ASSERT_TRUE(Until([&] { return *Alpha()->GetPageSizeRecord() == wxSize(900, 4000); }));
  wxSize largest;
  GetViewLists(kKey)->browserViews.GetMaxPageSize(largest);
  EXPECT_EQ(largest.y, 4000);

  qvengine::box_model layout{};
  Listener(Alpha())->OnLayoutInfo(&layout);
  ASSERT_TRUE(Until([&] { return Alpha()->GetLayoutRecord() != nullptr; }));
  const std::size_t mark = Journal("alpha.txt").size();
  Alpha()->RequestLayoutInfo(nullptr);
  EXPECT_EQ(Alpha()->GetLayoutRecord(), nullptr);
  Settle();
  // The engine polls the page's console by itself on its own clock; a poll
  // may fall between the mark and the settling script.
  const std::string poll =
      "RunJavaScript " + alpha_ + " " + qv_test::narrow(qvengine::page_script::kConsolePoll);
  Lines asked = Matching("alpha.txt", "RunJavaScript ", mark);
  asked.erase(std::remove(asked.begin(), asked.end(), poll), asked.end());
  EXPECT_EQ(asked, Lines{"RunJavaScript " + alpha_ + " return _QV.env.documentSizeStr();"})
      << "nothing asked but the settling script";
}

TEST_F(BrowserViewTest, AViewWithoutAnEngineBrowserIgnoresEveryEngineMessage) {
  // A third view whose engine index has no engine: it never gets a browser.
  auto* rulers = new CQVRulers;
  auto* view =
      dynamic_cast<CQVBrowserViewBase*>(rulers->Create(workspace_, wxCLASSINFO(CQVWorkspaceViewBrowserView)));
  ASSERT_NE(view, nullptr);
  view->Attach(kKey, 7, rulers);
  const std::size_t alphaMark = Journal("alpha.txt").size();
  for (unsigned int message : {WM_QV_LOADURL, WM_QV_RELOAD, WM_QV_STOP, WM_QV_APPLYZOOM})
    utl::PostPrivateMessage(view, message);
  utl::PostPrivateMessage(view, WM_QV_ENGINE_BROWSERREADY, 99);
  wxCommandEvent copy(wxEVT_MENU, ID_EDIT_COPY);
  view->GetEventHandler()->ProcessEvent(copy);
  view->RecreateBrowser(0);
  view->RequestLayoutInfo(nullptr);
  qv_test::wx_pump_pending();
  Settle();
  EXPECT_FALSE(view->IsBrowserCreated());
  EXPECT_FALSE(view->IsPageLoaded());
  EXPECT_EQ(view->GetEngineIndex(), 7) << "no recreation on an invalid facade";
  EXPECT_TRUE(view->RunJavaScript("return 1;").empty());
  EXPECT_TRUE(view->GetBrowserName().empty());
  for (const char* call :
       {"CreateBrowser ", "LoadUri ", "Reload ", "Stop ", "ClipboardAction ", "DestroyBrowser "})
    EXPECT_TRUE(Matching("alpha.txt", call, alphaMark).empty()) << call;
  EXPECT_EQ(GetViewLists(kKey)->browserViews.GetCount(), 3u);
  rulers->Destroy();
  qv_test::wx_pump_pending();
  EXPECT_EQ(GetViewLists(kKey)->browserViews.GetCount(), 2u);
}

TEST_F(BrowserViewTest, DestroyingAViewLeavesBothListsAndDestroysItsEngineBrowser) {
  Alpha()->GetParent()->Destroy();
  qv_test::wx_pump_pending();
  CQVViewLists* lists = GetViewLists(kKey);
  EXPECT_EQ(lists->views.GetCount(), 1u);
  EXPECT_EQ(lists->browserViews.GetCount(), 1u);
  EXPECT_TRUE(lists->browserViews.Contains(Beta()));
  EXPECT_TRUE(JournalHas("alpha.txt", "DestroyBrowser " + alpha_));
  // The workspace goes on with the other view.
  const std::size_t mark = Journal("beta.txt").size();
  lists->browserViews.PostLoadUrl(nullptr);
  EXPECT_TRUE(JournalHas("beta.txt", "LoadUri " + beta_, mark));
}

// ---- Guide lines over the page ----

// The offsets of the lines a view's overlays show, "x<offset>" or
// "y<offset>", with "*" for the selected one.
std::vector<std::string> Shown(const CQVBrowserViewBase* view) {
  std::vector<std::string> shown;
  for (const CQVGuideLine& line : view->GetGuideOverlays()->GetLines())
    shown.push_back((line.vertical ? "x" : "y") + std::to_string(line.offset) + (line.selected ? "*" : ""));
  return shown;
}

// Red pixels (the guide at rest) in one screen column or row of the view.
int RedAlong(const CQVBrowserViewBase* view, bool vertical, int offset) {
  const wxRect r = view->GetScreenRect();
  const wxSize client = view->GetClientSize();
  const qv_test::screen_image image = vertical
                                          ? qv_test::capture_screen(r.x + offset, r.y + 40, 1, client.y - 80)
                                          : qv_test::capture_screen(r.x + 40, r.y + offset, client.x - 80, 1);
  return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, 0xFF0000, 40);
}

bool WindowExists(unsigned long id) {
  return qv_test::output_of("/usr/bin/xwininfo", {"-id", std::to_string(id)}).find("Map State") !=
         std::string::npos;
}

TEST_F(BrowserViewTest, GuideLinesLieOverEveryEnginesPageAndFollowScrollZoomAndPainting) {
  GetContextData(kKey)->settings->synchronizedScrolling = 1;
  auto* rulers = dynamic_cast<CQVRulers*>(Alpha()->GetParent());
  ASSERT_NE(rulers, nullptr);
  // A vertical guide at page x 100 from the top ruler, a horizontal one at
  // page y 50 from the left ruler.
  rulers->GetHorizontalRuler()->InsertGuide(100);
  rulers->GetVerticalRuler()->InsertGuide(50);
  for (CQVBrowserViewBase* view : {Alpha(), Beta()}) {
    ASSERT_TRUE(Until([&] {
      return Shown(view) == (Lines{"x100", "y50"});
    })) << view->GetBrowserName()
        << ": " << ::testing::PrintToString(Shown(view)) << " origin " << view->GetScrollOrigin().x << ","
        << view->GetScrollOrigin().y << " client " << view->GetClientSize().x << "x"
        << view->GetClientSize().y << " x list "
        << GetContextData(kKey)->guides.GetXList().GetGuides().size();
    ASSERT_TRUE(Until([&] { return RedAlong(view, true, 100) > 100 && RedAlong(view, false, 50) > 100; }))
        << "red lines over " << view->GetBrowserName() << "'s page";
  }
  const struct {
    const char* name;
    float zoom;
    int scrollX, scrollY;
    Lines shown;
  } cases[] = {
      {"scrolled", 1.0f, 40, 20, {"x60", "y30"}},
      {"scrolled past the vertical guide", 1.0f, 120, 0, {"y50"}},
      {"zoom 2", 2.0f, 0, 0, {"x200", "y100"}},
      {"zoom 2, scrolled", 2.0f, 40, 20, {"x160", "y80"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GetContextData(kKey)->settings->zoom = c.zoom;
    GetViewLists(kKey)->views.SendApplyZoom();
    Alpha()->ScrollToX(c.scrollX);
    Alpha()->ScrollToY(c.scrollY);
    for (CQVBrowserViewBase* view : {Alpha(), Beta()})
      EXPECT_EQ(Shown(view), c.shown) << view->GetBrowserName();
  }
  // The workspace's guide painting hides the lines and shows them again.
  GetViewLists(kKey)->browserViews.PauseGuidePainting();
  EXPECT_TRUE(Alpha()->GetGuideOverlays()->IsPaused());
  ASSERT_TRUE(Until([&] { return RedAlong(Alpha(), true, 160) == 0; }));
  GetViewLists(kKey)->browserViews.ResumeGuidePainting();
  EXPECT_FALSE(Alpha()->GetGuideOverlays()->IsPaused());
  ASSERT_TRUE(Until([&] { return RedAlong(Alpha(), true, 160) > 100; }));
  // Rulers hidden: no lines.
  GetViewLists(kKey)->views.ShowRulers(0);
  EXPECT_TRUE(Until([&] { return Shown(Alpha()).empty() && Shown(Beta()).empty(); }));
}

TEST_F(BrowserViewTest, GuideLinesStayAboveANewSocketAndGoWithTheirView) {
  auto* rulers = dynamic_cast<CQVRulers*>(Alpha()->GetParent());
  ASSERT_NE(rulers, nullptr);
  rulers->GetHorizontalRuler()->InsertGuide(100);
  ASSERT_TRUE(Until([&] { return RedAlong(Alpha(), true, 100) > 100; }));
  // A browser of the other engine: its socket is made anew under the lines.
  Alpha()->RecreateBrowser(1);
  ASSERT_TRUE(Until([&] { return Alpha()->IsBrowserCreated() && Alpha()->IsPageLoaded(); }));
  EXPECT_TRUE(Until([&] { return RedAlong(Alpha(), true, 100) > 100; })) << "the line over the new page";
  const std::vector<unsigned long> windows = Alpha()->GetGuideOverlays()->GetWindowIds();
  ASSERT_FALSE(windows.empty());
  for (unsigned long id : windows) EXPECT_TRUE(WindowExists(id));
  rulers->Destroy();
  qv_test::wx_pump_pending();
  for (unsigned long id : windows) EXPECT_FALSE(WindowExists(id)) << "no overlay left behind";
}

}  // namespace

namespace {

// ---- The workspace's CSS changes ----

// Whether a journal line is the page-script call that gives the style sheet
// at http://a.test/site.css the text "p { color: red }".
bool IsSiteSheetChange(const std::string& line) {
  return line.find(" _QV.css.changeStyleSheet(") != std::string::npos &&
         line.find("http://a.test/site.css") != std::string::npos &&
         line.find("p { color: red }") != std::string::npos;
}

TEST_F(BrowserViewTest, TheWorkspacesCssChangesReachEachEngineAgainWhenItsNextPageCompletes) {
  const struct {
    const char* name;
    bool changed;      // the workspace's record holds the change
    bool followLink;   // Alpha follows a link (which drops the record's changes) instead of reloading
    bool reachesPage;  // the change reaches the engines with their next page
  } cases[] = {
      {"a reload keeps the changes", true, false, true},
      {"no changes, nothing to apply", false, false, false},
      {"a followed link drops the changes", true, true, false},
  };
  // The first pages' completions (the zoom each gives its engine) are in
  // before any case takes its marks: a case waits for the zoom after its
  // own mark, which a late first completion would otherwise answer.
  ASSERT_TRUE(JournalHas("alpha.txt", "SetZoomLevel " + alpha_));
  ASSERT_TRUE(JournalHas("beta.txt", "SetZoomLevel " + beta_));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CQVContext::Impl::Data* record = GetContextData(kKey);
    record->css.clear();
    if (c.changed)
      record->css =
          css::css_package(css::CssStyleSheetAddress(u"http://a.test/site.css"), u"p { color: red }");
    const std::size_t alphaMark = Journal("alpha.txt").size();
    const std::size_t betaMark = Journal("beta.txt").size();
    if (c.followLink) {
      Listener(Alpha())->OnNavigate(u"http://c.test/", false);
    } else {
      for (CQVBrowserViewBase* view : {Alpha(), Beta()})
        utl::PostPrivateMessage(view, WM_QV_RELOAD, 0, kReloadUsingCache);
      // The zoom is applied with the same completion, after the changes.
      ASSERT_TRUE(JournalHas("alpha.txt", "SetZoomLevel " + alpha_, alphaMark));
    }
    ASSERT_TRUE(JournalHas("beta.txt", "SetZoomLevel " + beta_, betaMark));
    Settle();
    for (const auto& [file, mark] : {std::pair<const char*, std::size_t>{"alpha.txt", alphaMark},
                                     std::pair<const char*, std::size_t>{"beta.txt", betaMark}}) {
      if (c.followLink && std::string(file) == "alpha.txt") continue;  // Alpha's page came by itself
      const Lines lines = Journal(file);
      std::size_t injected = lines.size(), changes = 0, changeAt = lines.size();
      for (std::size_t i = mark; i < lines.size(); ++i) {
        if (lines[i].rfind("Inject ", 0) == 0 && injected == lines.size()) injected = i;
        if (IsSiteSheetChange(lines[i])) {
          ++changes;
          changeAt = i;
        }
      }
      EXPECT_EQ(changes, c.reachesPage ? 1u : 0u) << file << ": " << ::testing::PrintToString(lines);
      if (c.reachesPage) {
        EXPECT_LT(injected, changeAt) << file << ": the page script is in before the change";
      }
    }
  }
}

// ---- Size ----

// The GTK allocation of a view's engine container.
wxSize ContainerAllocation(const CQVBrowserViewBase* view) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(view->GetContainer(), &allocation);
  return wxSize(allocation.width, allocation.height);
}

TEST_F(BrowserViewTest, AViewGivesTheRoomBackWhenItsWindowShrinksAgain) {
  const wxSize client = main_->GetClientSize();
  const int before = Alpha()->GetClientSize().y;
  const struct {
    const char* name;
    int height;
    int change;
  } cases[] = {
      {"grown", client.y + 150, 150},
      {"back", client.y, 0},
      {"smaller than at first", client.y - 120, -120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    main_->SetClientSize(wxSize(client.x, c.height));
    for (CQVBrowserViewBase* view : {Alpha(), Beta()}) {
      // (The toolkit allocates only shown windows: the engine's container
      // in a hidden tab follows once its tab shows.)
      EXPECT_TRUE(Until([&] {
        return view->GetClientSize().y == before + c.change &&
               (!view->IsShownOnScreen() || ContainerAllocation(view) == view->GetClientSize());
      })) << view->GetBrowserName()
          << ": view " << view->GetClientSize().y << ", container " << ContainerAllocation(view).y
          << ", expected " << before + c.change;
    }
  }
}

}  // namespace
