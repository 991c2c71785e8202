// The View workspace in a tab frame of the test process on the private
// display: one tab per engine, each a browser view in its rulers holding a
// real engine browser of one of three test engines (Alpha, Beta, Gamma,
// each in its own plugrun writing its own journal). What reaches the
// engines is read from their journals; what reaches the main window (the
// engines' ribbon commands) from the commands it records.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/qv_tool_bar.h"
#include "app/editor/editor_frame.h"
#include "app/editor/editor_host.h"
#include "app/editor/editor_ids.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/editor/qv_editor_view.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/module_text.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/context.h"
#include "app/workspaces/key_message_handler.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "app/workspaces/workspace_view.h"
#include "charset/charsets_database.h"
#include "charset/unicode_library.h"
#include "engine/plugin_provider.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/support/charset_database.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/window_capture.h"
#include "tests/support/wx_app.h"
#include "tests/support/xdo.h"

// Last: X11's headers define plain names (None, Bool, Status).
#include <gdk/gdkx.h>

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr std::int32_t kTab = 0;
const wxString kAddress = "http://a.test/";
const char* const kJournals[] = {"alpha.txt", "beta.txt", "gamma.txt"};

// Windows virtual keys of the tab keys.
constexpr int kVkTab = 0x09;
constexpr int kVkLeft = 0x25;
constexpr int kVkRight = 0x27;

// The scroll bars' thumb and trough in the desktop's theme.
constexpr std::uint32_t kThumb = 0x7E8182;
constexpr std::uint32_t kTrough = 0xCECECE;

// The main window: records the commands posted to it and the 0x950 it is
// sent.
class MainWindow : public wxFrame {
 public:
  MainWindow() : wxFrame(nullptr, wxID_ANY, "view workspace", wxPoint(0, 0), wxSize(900, 600)) {
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { commands.push_back(event.GetId()); });
    Bind(
        utl::EVT_PRIVATE_MESSAGE, [](utl::PrivateMessageEvent& message) { message.SetResult(0); },
        utl::WM_QV_WORKSPACECHANGED);
  }
  std::vector<int> commands;
};

class WorkspaceViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(qv_test::start_wx_app());
    ::setenv("XDG_CONFIG_HOME", Folder().file("config").c_str(), 1);
    ASSERT_TRUE(qv_test::start_engine_library());
    // The charset database as the program loads it (the United Kingdom),
    // for the editor's tabs.
    ASSERT_TRUE(qv_test::load_charset_database());

    engines_ = new qv_test::workspace_engines;
    std::vector<std::string> entries;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
      std::string journal = name;
      journal[0] = static_cast<char>(journal[0] - 'A' + 'a');
      entries.push_back(qv_test::engine_entry(name, Folder().file(journal + ".txt")));
    }
    ASSERT_EQ(engines_->load(entries), 3u);
    // The program numbers its engines in name order.
    std::vector<std::pair<wxString, qvengine::PluginProvider*>> list;
    for (qvengine::PluginProvider* provider : engines_->engines())
      list.emplace_back(utl::ToWxString(provider->browser_name()), provider);
    GetBrowserCommandList().Fill(list);
  }
  static void TearDownTestSuite() {
    delete engines_;
    engines_ = nullptr;
    qv_test::stop_engine_library();
  }
  // The suite's folder: the profile and the engines' journals.
  static const qv_test::temp_dir& Folder() { return qv_test::engine_library_folder(); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::wx_has_display());
    CQVContext::Teardown();
    CQVContext::Instance().SetCurrentTabKey(kTab);
    for (std::int32_t mode : {kWorkspaceModeDesign, kWorkspaceModeView}) {
      CQVContextData& settings = GetContextData({kTab, mode})->settings;
      settings.SetUrl(kAddress);
      settings->automaticSize = 0;
      settings->browserWidth = 1024;
      settings->browserHeight = 2000;
    }
    main_ = new MainWindow;
    wxTheApp->SetTopWindow(main_);
    workspaceHost_ = std::make_unique<qv_test::scoped_workspace_host>(main_);
    frame_ = new CQVWorkspaceDummyFrame(main_);
    frame_->SetContext(kTab);
    main_->Show();
    ASSERT_TRUE(Until([&] { return main_->IsShownOnScreen(); }));
    for (std::size_t i = 0; i < 3; ++i) marks_[i] = Journal(kJournals[i]).size();
    Switch(kWorkspaceModeView);
    view_ = dynamic_cast<CQVWorkspaceView*>(frame_->GetView(kWorkspaceModeView));
    ASSERT_NE(view_, nullptr);
    ASSERT_EQ(view_->GetBrowserViews().size(), 3u);
    ASSERT_TRUE(Until([&] {
      for (CQVBrowserViewBase* view : view_->GetBrowserViews())
        if (!view->IsPageLoaded()) return false;
      return true;
    }));
  }

  void TearDown() override {
    if (CQVEditorFrame* editor = GetEditorFrameHolder().frame) {
      editor->Close(true);
      Until([&] { return GetEditorFrameHolder().frame == nullptr; });
    }
    SetEditorHost(nullptr);
    if (main_ != nullptr) {
      wxTheApp->SetTopWindow(nullptr);
      main_->Destroy();
    }
    qv_test::wx_pump_pending();
    CQVContext::Teardown();
  }

  void Switch(long mode) {
    utl::SendPrivateMessage(frame_, utl::WM_QV_SETWORKSPACEMODE,
                            reinterpret_cast<std::intptr_t>(static_cast<wxEvtHandler*>(main_)), mode);
  }

  static bool Until(const std::function<bool()>& condition) {
    return qv_test::wx_pump_until(condition, 30000ms);
  }

  static Lines Journal(const char* file) { return qv_test::read_lines(Folder().file(file)); }
  // The lines from index from on that start with prefix.
  static Lines Matching(const char* file, const std::string& prefix, std::size_t from = 0) {
    Lines found;
    const Lines lines = Journal(file);
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) found.push_back(lines[i]);
    return found;
  }
  static bool JournalHas(const char* file, const std::string& prefix, std::size_t from = 0) {
    if (Until([&] { return !Matching(file, prefix, from).empty(); })) return true;
    std::fprintf(stderr, "%s from line %zu:\n", file, from);
    for (const std::string& seen : Journal(file)) std::fprintf(stderr, "  %s\n", seen.c_str());
    return false;
  }

  // The engine index of each tab, in tab order.
  std::vector<int> TabEngines() const {
    std::vector<int> engines;
    for (CQVBrowserViewBase* view : view_->GetBrowserViews()) engines.push_back(view->GetEngineIndex());
    return engines;
  }
  std::map<std::int32_t, std::int32_t> Shown() const {
    return GetContextData({kTab, kWorkspaceModeView})->settings->engineShown;
  }
  CQVWorkspaceViewTabbedView* Tabs() const { return view_->GetTabbedView(); }

  static qv_test::workspace_engines* engines_;
  MainWindow* main_ = nullptr;
  // the main window stands for the main frame: the workspaces reach it through their host.
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost_;
  CQVWorkspaceDummyFrame* frame_ = nullptr;
  CQVWorkspaceView* view_ = nullptr;
  std::size_t marks_[3] = {0, 0, 0};
};

qv_test::workspace_engines* WorkspaceViewTest::engines_ = nullptr;

TEST_F(WorkspaceViewTest, ANewViewWorkspaceHasOneTabPerEngineInCommandListOrder) {
  CExMFCTabCtrl* tabs = Tabs()->GetTabControl();
  ASSERT_EQ(tabs->GetPageCount(), 3u);
  const wxString names[] = {"Alpha", "Beta", "Gamma"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tabs->GetPageText(static_cast<size_t>(i)), GetPluginBrowserName(i));
    EXPECT_EQ(tabs->GetPageText(static_cast<size_t>(i)), names[i]);
    CQVWorkspaceViewTabView* tab = Tabs()->GetEngineTab(i);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetBrowserView()->GetEngineIndex(), i);
    EXPECT_EQ(tab->GetRulers()->GetContentView(), tab->GetBrowserView()) << "framed by the tab's rulers";
    // Every engine, shown or not, has its browser and loaded the address.
    EXPECT_TRUE(JournalHas(kJournals[i], "LoadUri ", marks_[i]));
    EXPECT_NE(Matching(kJournals[i], "LoadUri ", marks_[i]).front().find(" http://a.test/"),
              std::string::npos);
  }
  EXPECT_EQ(Tabs()->GetActiveTab(), 0);
  EXPECT_EQ(Shown(), (std::map<std::int32_t, std::int32_t>{{0, 1}, {1, 1}, {2, 1}}));
  // The tabbed view is the view's first child: the main window offers it
  // the tab keys.
  EXPECT_EQ(view_->GetChildren().front(), Tabs());
  // The active tab fills the workspace (the rulers around the page).
  CQVWorkspaceViewTabView* active = Tabs()->GetEngineTab(0);
  EXPECT_TRUE(active->IsShownOnScreen());
  EXPECT_FALSE(Tabs()->GetEngineTab(1)->IsShownOnScreen());
  EXPECT_GT(active->GetSize().x, view_->GetSize().x - 8);
  EXPECT_EQ(active->GetRulers()->GetSize(), active->GetClientSize());
}

TEST_F(WorkspaceViewTest, TheTabKeysSwitchTabsOncePerPressAndWrapAround) {
  struct key_case {
    const char* name;
    int from;
    unsigned int message;
    int key;
    int flags[3];  // {Ctrl, Alt, Shift}
    int to;
    bool handled;
  };
  const key_case cases[] = {
      {"Shift+Tab on the last tab", 2, WM_QV_ENGINE_KEYDOWN, kVkTab, {0, 0, 1}, 0, true},
      {"Shift+Tab in the middle", 1, WM_QV_ENGINE_KEYDOWN, kVkTab, {0, 0, 1}, 2, true},
      {"Ctrl+Alt+Left on the first tab", 0, WM_QV_ENGINE_KEYDOWN, kVkLeft, {1, 1, 0}, 2, true},
      {"Ctrl+Alt+Left in the middle", 1, WM_QV_ENGINE_KEYDOWN, kVkLeft, {1, 1, 0}, 0, true},
      {"Ctrl+Alt+Right on the last tab", 2, WM_QV_ENGINE_KEYDOWN, kVkRight, {1, 1, 0}, 0, true},
      {"Ctrl+Alt+Right in the middle", 1, WM_QV_ENGINE_KEYDOWN, kVkRight, {1, 1, 0}, 2, true},
      {"Ctrl+Left without Alt", 1, WM_QV_ENGINE_KEYDOWN, kVkLeft, {1, 0, 0}, 1, false},
      {"Tab without Shift", 1, WM_QV_ENGINE_KEYDOWN, kVkTab, {0, 0, 0}, 1, false},
      {"a key release", 1, WM_QV_ENGINE_KEYUP, kVkTab, {0, 0, 1}, 1, false},
      // The program's own key: the Alt of the event (which the right Alt
      // key sets too) does not count, only the left Alt key held now.
      {"the program's Ctrl+Alt+Left without the left Alt key", 1, WM_KEYDOWN, kVkLeft, {1, 1, 0}, 1, false},
      {"the program's Shift+Tab", 0, WM_KEYDOWN, kVkTab, {0, 0, 1}, 1, true},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.name);
    Tabs()->ActivateTab(c.from);
    ASSERT_EQ(Tabs()->GetActiveTab(), c.from);
    EXPECT_EQ(Tabs()->PreTranslateKeyMessage(c.message, c.key, c.flags), c.handled);
    EXPECT_EQ(Tabs()->GetActiveTab(), c.to);
    EXPECT_EQ(frame_->GetActiveView(), Tabs()->GetEngineTab(c.to)) << "the frame's view follows the tab";
  }

  // The left Alt key held on the keyboard counts for the program's own
  // keys; the right one does not.
  const int ctrl[3] = {1, 0, 0};
  Tabs()->ActivateTab(0);
  // The right Alt key by its key code: xdotool's "Alt_R" presses the left
  // Alt key with it.
  ASSERT_TRUE(qv_test::xdo("keydown 108"));
  EXPECT_FALSE(Tabs()->PreTranslateKeyMessage(WM_KEYDOWN, kVkLeft, ctrl));
  ASSERT_TRUE(qv_test::xdo("keyup 108"));
  EXPECT_EQ(Tabs()->GetActiveTab(), 0);
  ASSERT_TRUE(qv_test::xdo("keydown Alt_L"));
  EXPECT_TRUE(Tabs()->PreTranslateKeyMessage(WM_KEYDOWN, kVkLeft, ctrl));
  ASSERT_TRUE(qv_test::xdo("keyup Alt_L"));
  EXPECT_EQ(Tabs()->GetActiveTab(), 2);
}

TEST_F(WorkspaceViewTest, AnEngineTurnedOffLosesItsTabAndTurnedOnComesBackAtTheEnd) {
  view_->ToggleEngine(1);
  EXPECT_EQ(TabEngines(), (std::vector<int>{0, 2}));
  EXPECT_EQ(Shown().at(1), 0);
  EXPECT_TRUE(JournalHas("beta.txt", "DestroyBrowser ", marks_[1]));
  const std::size_t betaMark = Journal("beta.txt").size();

  view_->ToggleEngine(1);
  EXPECT_EQ(TabEngines(), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(Shown().at(1), 1);
  EXPECT_EQ(Tabs()->GetActiveTab(), 2) << "the new tab is active";
  EXPECT_EQ(Tabs()->GetTabControl()->GetPageText(2), "Beta");
  ASSERT_TRUE(JournalHas("beta.txt", "CreateBrowser ", betaMark));
  EXPECT_TRUE(JournalHas("beta.txt", "LoadUri ", betaMark)) << "the new browser loads the workspace's page";

  // Every tab closed leaves an empty tabbed view; a later turn-on brings a
  // working tab back.
  for (int engine : {0, 2, 1}) view_->ToggleEngine(engine);
  EXPECT_TRUE(TabEngines().empty());
  EXPECT_EQ(Tabs()->GetActiveTab(), -1);
  const std::size_t gammaMark = Journal("gamma.txt").size();
  view_->ToggleEngine(2);
  EXPECT_EQ(TabEngines(), std::vector<int>{2});
  EXPECT_EQ(Tabs()->GetActiveTab(), 0);
  EXPECT_TRUE(JournalHas("gamma.txt", "LoadUri ", gammaMark));
  ASSERT_TRUE(Until([&] { return view_->GetBrowserViews().front()->IsPageLoaded(); }));
}

TEST_F(WorkspaceViewTest, ClosingATabAsksTheMainWindowToTurnItsEngineOff) {
  // The tab's CloseTab (its close button, a middle or double click, its
  // menu's Close) and the page menu's Close post their engine's command;
  // the tabs stay until the main window acts.
  Tabs()->CloseTab(2);
  wxCommandEvent close(wxEVT_MENU, CQVWorkspaceViewBrowserView::ID_CLOSE_PANE);
  view_->GetBrowserViews()[0]->ProcessWindowEvent(close);
  ASSERT_TRUE(Until([&] { return main_->commands.size() == 2; }));
  EXPECT_EQ(main_->commands,
            (std::vector<int>{static_cast<int>(ID_BROWSER_FIRST) + 2, static_cast<int>(ID_BROWSER_FIRST)}));
  EXPECT_EQ(TabEngines(), (std::vector<int>{0, 1, 2}));
}

TEST_F(WorkspaceViewTest, HiddenViewsKeepTheirEnginesAcrossWorkspaceSwitches) {
  const std::vector<CQVBrowserViewBase*> before = view_->GetBrowserViews();
  std::size_t marks[3];
  for (std::size_t i = 0; i < 3; ++i) marks[i] = Journal(kJournals[i]).size();
  Switch(kWorkspaceModeDesign);
  EXPECT_FALSE(view_->IsShown());
  Switch(kWorkspaceModeView);
  EXPECT_TRUE(view_->IsShown());
  EXPECT_EQ(frame_->GetView(kWorkspaceModeView), view_) << "the first View workspace again";
  EXPECT_EQ(view_->GetBrowserViews(), before);
  // A round through every engine: whatever the switches asked has reached
  // the journals.
  for (CQVBrowserViewBase* view : before) {
    EXPECT_TRUE(view->IsBrowserCreated());
    EXPECT_TRUE(view->IsPageLoaded());
    (void)view->RunJavaScript("return 1;");
  }
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kJournals[i]);
    EXPECT_EQ(Matching(kJournals[i], "CreateBrowser ", marks[i]), Lines{});
    // The calls on this case's browser: a browser of the case before may
    // still be reporting its end.
    const Lines created = Matching(kJournals[i], "CreateBrowser ", marks_[i]);
    ASSERT_FALSE(created.empty());
    const std::string handle = created.front().substr(14, created.front().find(' ', 14) - 14);
    for (const std::string call : {"DestroyBrowser ", "LoadUri ", "Reload "}) {
      Lines calls;
      for (const std::string& line : Matching(kJournals[i], call + handle, marks[i]))
        if (line.size() == call.size() + handle.size() || line[call.size() + handle.size()] == ' ')
          calls.push_back(line);
      EXPECT_EQ(calls, Lines{}) << call;
    }
  }
}

// Each page view's own window is an X window of its own (for the engine's
// socket) under windows the toolkit draws itself: in the X server only the
// shown tab's view is on the screen, after the rulers were turned on or off
// (which lays out the hidden tabs too) and after every tab change.
TEST_F(WorkspaceViewTest, OnlyTheShownTabsViewIsOnTheScreenAcrossRulersAndTabChanges) {
  auto on_screen = [&](int tab) {
    GdkWindow* window = Tabs()->GetEngineTab(tab)->GetBrowserView()->GTKGetDrawingWindow();
    return window != nullptr && gdk_window_has_native(window) &&
           qv_test::is_viewable(gdk_x11_window_get_xid(window));
  };
  auto only = [&](int active) {
    return Until([&] {
      for (int tab = 0; tab < 3; ++tab)
        if (on_screen(tab) != (tab == active)) return false;
      return true;
    });
  };
  CQVViewList& views = GetViewLists({kTab, kWorkspaceModeView})->views;
  int active = 0;
  Tabs()->ActivateTab(active);
  ASSERT_TRUE(only(active));
  for (std::int32_t rulers : {1, 0, 1}) {
    SCOPED_TRACE(rulers != 0 ? "rulers turned on" : "rulers turned off");
    views.ShowRulers(rulers);
    qv_test::wx_pump_pending();
    EXPECT_TRUE(only(active)) << "tab " << active << " shown, tabs 0-2 on the screen: " << on_screen(0)
                              << on_screen(1) << on_screen(2);
    active = (active + 1) % 3;
    Tabs()->ActivateTab(active);
    EXPECT_TRUE(only(active)) << "tab " << active << " shown, tabs 0-2 on the screen: " << on_screen(0)
                              << on_screen(1) << on_screen(2);
  }
}

// The page (2000 pixels tall) is taller than every tab: the active tab's
// page view shows its vertical scroll bar at its right edge, inside the
// tab, with the rulers shown as without them, and a click on the bar below
// its thumb scrolls that view and its engine's page down.
TEST_F(WorkspaceViewTest, ATallPageScrollsWithTheViewsBarWithRulersAndWithout) {
  for (std::int32_t rulers : {1, 0}) {
    SCOPED_TRACE(rulers != 0 ? "rulers shown" : "rulers hidden");
    GetViewLists({kTab, kWorkspaceModeView})->views.ShowRulers(rulers);
    for (int tab = 0; tab < 2; ++tab) {
      SCOPED_TRACE(kJournals[tab]);
      Tabs()->ActivateTab(tab);
      CQVWorkspaceViewTabView* page = Tabs()->GetEngineTab(tab);
      CQVBrowserViewBase* view = page->GetBrowserView();
      view->ScrollToY(0);
      // The view fills its cell of the rulers, the rulers the tab.
      const int inset = rulers != 0 ? CQVRulers::kRulerThickness + CQVRulers::kBarWidth : 0;
      ASSERT_TRUE(Until([&] {
        const wxRect cell = page->GetScreenRect();
        return view->IsShownOnScreen() &&
               view->GetScreenRect() ==
                   wxRect(cell.x + inset, cell.y + inset, cell.width - inset, cell.height - inset) &&
               view->GetViewClientSizeKept() == view->GetClientSize();
      })) << "view "
          << view->GetScreenRect().x << "," << view->GetScreenRect().y << " " << view->GetScreenRect().width
          << "x" << view->GetScreenRect().height;
      ASSERT_GT(view->GetBarLimit(wxVERTICAL), 0) << "the page is taller than the view";
      // The bar on the screen: its thumb at the top of the view's right
      // edge, its trough below.
      const wxRect rect = view->GetScreenRect();
      const wxRect bar(rect.GetRight() - 8, rect.y, 6, rect.height - 30);
      auto thumb_at = [&](int top, int height) {
        const qv_test::screen_image image = qv_test::capture_screen(bar.x, top, bar.width, height);
        return !image.empty() && image.count(image.x, image.y, image.width, image.height, kThumb, 12) >
                                     image.width * height / 2;
      };
      auto trough_at = [&](int top, int height) {
        const qv_test::screen_image image = qv_test::capture_screen(bar.x, top, bar.width, height);
        return !image.empty() && image.count(image.x, image.y, image.width, image.height, kTrough, 12) >
                                     image.width * height / 2;
      };
      // The pointer away from the bar: left on it by the tab before, it
      // draws the bar in its hover colours.
      ASSERT_TRUE(
          qv_test::xdo("mousemove " + std::to_string(rect.x + 10) + " " + std::to_string(rect.y + 10)));
      ASSERT_TRUE(Until([&] { return thumb_at(bar.y + 4, 40) && trough_at(bar.GetBottom() - 40, 40); }))
          << "no scroll bar at the view's right edge";
      const std::size_t mark = Journal(kJournals[tab]).size();
      // Near the bottom of the bar, above the horizontal one.
      ASSERT_TRUE(qv_test::xdo("mousemove " + std::to_string(rect.GetRight() - 3) + " " +
                               std::to_string(rect.GetBottom() - 40) + " click 1"));
      EXPECT_TRUE(Until([&] { return view->GetBarPosition(wxVERTICAL) > 0; })) << "the bar did not scroll";
      EXPECT_TRUE(Until([&] { return trough_at(bar.y + 4, 40); })) << "the thumb stayed at the top";
      // The engine's page follows the bar to where it stops.
      EXPECT_TRUE(Until([&] {
        const Lines moves = Matching(kJournals[tab], "SetPositionAndSize ", mark);
        return !moves.empty() && moves.back().find(" 0 " + std::to_string(-view->GetBarPosition(wxVERTICAL)) +
                                                   " 1024 2000 ") != std::string::npos;
      })) << "the engine's page is not where the bar is: "
          << view->GetBarPosition(wxVERTICAL);
    }
  }
}

TEST_F(WorkspaceViewTest, ImportLoadsTheDesignPageWhenItDiffers) {
  std::size_t marks[3];
  for (std::size_t i = 0; i < 3; ++i) marks[i] = Journal(kJournals[i]).size();
  // The same page (compared without its scheme) loads nothing again.
  GetContextData({kTab, kWorkspaceModeDesign})->settings.SetUrl("https://a.test/");
  view_->ImportDesignPage();
  EXPECT_EQ(GetContextData({kTab, kWorkspaceModeView})->settings.GetUrl(), kAddress);

  GetContextData({kTab, kWorkspaceModeDesign})->settings.SetUrl("http://design.test/");
  view_->ImportDesignPage();
  EXPECT_EQ(GetContextData({kTab, kWorkspaceModeView})->settings.GetUrl(), "http://design.test/");
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kJournals[i]);
    ASSERT_TRUE(JournalHas(kJournals[i], "LoadUri ", marks[i]));
    const Lines loads = Matching(kJournals[i], "LoadUri ", marks[i]);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_NE(loads.back().find(" http://design.test/"), std::string::npos) << loads.back();
  }
}

// Show in Browser of the source editor (its tool bar's button, as a click
// arrives at the editor's window): grey for a tab without a file, on for a
// tab opened from a file while the current workspace has browsers; the
// click loads the file's address into every engine of the workspace, whose
// address it becomes.
TEST_F(WorkspaceViewTest, TheEditorsShowInBrowserLoadsItsFileIntoEveryEngineOfTheWorkspace) {
  SetEditorHost(&workspaceHost_->get());
  // A space in the name: the address carries it escaped.
  const std::string path = Folder().file("shown page.html");
  std::ofstream(path) << "<p>shown</p>";
  const std::string address = "file://" + Folder().file("shown%20page.html");

  EditorFrameHolder& holder = GetEditorFrameHolder();
  CQVEditorFrame::ShowEditor(holder);
  ASSERT_NE(holder.frame, nullptr);
  CQVToolBar* bar = holder.frame->GetEditorToolBar();
  ASSERT_NE(bar, nullptr);
  holder.frame->GetTabbedView()->NewDocument();
  ASSERT_TRUE(Until([&] { return !bar->GetToolEnabled(ID_SHOW_IN_BROWSER); })) << "a tab without a file";
  workspaceHost_->get().OpenFileInEditor(wxString::FromUTF8(path), "shown page.html");
  CQVEditorView* view = holder.frame->GetTabbedView()->GetActiveEditorView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetDocumentName(), "shown page.html");
  ASSERT_TRUE(Until([&] { return bar->GetToolEnabled(ID_SHOW_IN_BROWSER); })) << "a tab of a file";

  std::size_t marks[3];
  for (std::size_t i = 0; i < 3; ++i) marks[i] = Journal(kJournals[i]).size();
  wxCommandEvent click(wxEVT_TOOL, ID_SHOW_IN_BROWSER);
  click.SetEventObject(bar);
  bar->HandleWindowEvent(click);
  EXPECT_EQ(GetContextData({kTab, kWorkspaceModeView})->settings.GetUrl().utf8_string(), address);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kJournals[i]);
    ASSERT_TRUE(JournalHas(kJournals[i], "LoadUri ", marks[i]));
    const Lines loads = Matching(kJournals[i], "LoadUri ", marks[i]);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_EQ(qv_test::find_lines(loads, "LoadUri ", " " + address), std::vector<std::size_t>{0})
        << loads.back();
  }
}

}  // namespace
