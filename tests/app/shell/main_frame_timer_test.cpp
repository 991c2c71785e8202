// The main frame's timer, with the main frame in this process on a private
// X display with a window manager, made as the program makes it. The frame's
// own timer is stopped and the test ticks it: fake browser views join the
// current workspace's lists and write down what the ticks do to them; the
// status bar's load progress bar is read as a person would see it (shown
// or not, and its position).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/ex_ribbon_progress_bar.h"
#include "app/controls/resource_images.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_frame.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/window_activation.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_messages.h"
#include "tests/app/shell/main_frame_setup.h"
#include "tests/app/shell/main_frame_test_support.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

using namespace std::chrono_literals;
using qv_test::Pump;

class MainFrameTimerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qv_test::PrepareMainFrameSuite({"Alpha"}); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::PrepareMainFrame());
    ASSERT_TRUE(qv_test::OpenMainFrame(manager, frame));
    // The test is the clock.
    frame->GetTimer().Stop();
    qv_test::wx_pump_pending();
  }

  void TearDown() override {
    RemoveViews();
    qv_test::CloseMainFrame(manager, frame);
  }

  void SetMode(int mode) {
    utl::SendPrivateMessage(frame->GetWorkspaceTabs(), utl::WM_QV_SETWORKSPACEMODE,
                            reinterpret_cast<std::intptr_t>(frame.get()), mode);
    key = {CQVContext::Instance().GetCurrentTabKey(), mode};
  }

  // A fake browser view in the current workspace; its browser is never
  // valid, so it never answers the page-size request.
  qv_test::fake_browser_view& AddView(const std::string& name) {
    views.push_back(std::make_unique<qv_test::fake_browser_view>(name, log, key));
    GetViewLists(key)->browserViews.Add(views.back().get());
    GetViewLists(key)->views.Add(views.back().get());
    return *views.back();
  }

  // The fake views leave their workspace's lists and go, as a closed
  // window's view does.
  void RemoveViews() {
    for (auto& view : views) {
      GetViewLists(view->key)->browserViews.Remove(view.get());
      GetViewLists(view->key)->views.Remove(view.get());
    }
    views.clear();
  }

  // One tick of the timer with the id.
  void Tick(int id = 1) {
    wxTimer source(nullptr, id);
    wxTimerEvent tick(source);
    frame->ProcessWindowEvent(tick);
  }

  CExMFCRibbonProgressBar* Bar() { return frame->GetRibbonStatusBar()->GetProgressBar(); }
  CQVContextData::Impl& Settings() { return *GetContextData(key)->settings; }

  // The reload flags each view received since the last call.
  std::vector<int> Reloads(qv_test::fake_browser_view& view) {
    qv_test::wx_pump_pending();
    std::vector<int> found;
    for (const auto& m : view.target.messages())
      if (m.number == WM_QV_RELOAD) found.push_back(static_cast<int>(m.lParam));
    return found;
  }

  std::unique_ptr<CQuenvarDocManager> manager;
  wxWeakRef<CMainFrame> frame;
  qv_test::call_log log;
  std::vector<std::unique_ptr<qv_test::fake_browser_view>> views;
  CQVWorkspaceKey key;
};

TEST_F(MainFrameTimerTest, TheProgressBarShowsTheWorkspacesLoadProgress) {
  SetMode(kWorkspaceModeDesign);
  Bar()->SetShown(true);
  Tick();
  EXPECT_FALSE(Bar()->GetShown()) << "a workspace without browser views has loaded";

  // Two engines that have not loaded and the background document that is
  // not valid (counted as loaded): (0 + 0 + 100) / 3.
  AddView("a");
  AddView("b");
  auto* pane = dynamic_cast<CQVWebTool*>(CQVContext::Instance().GetCurrentTab()->webToolPane);
  ASSERT_NE(pane, nullptr);
  ASSERT_FALSE(pane->GetController()->GetBackgroundDocument().is_valid());
  EXPECT_EQ(frame->CurrentLoadProgress(), 33);
  Tick();
  EXPECT_TRUE(Bar()->GetShown());
  EXPECT_EQ(Bar()->GetValue(), 33);

  // In View the engines alone (the View workspace's own and two more), none
  // loaded: 0.
  RemoveViews();
  SetMode(kWorkspaceModeView);
  AddView("c");
  AddView("d");
  Tick();
  EXPECT_TRUE(Bar()->GetShown());
  EXPECT_EQ(Bar()->GetValue(), 0);

  // Compare shows no browser view here: nothing loads, the bar goes.
  RemoveViews();
  SetMode(kWorkspaceModeCompare);
  ASSERT_EQ(GetViewLists(key)->browserViews.GetCount(), 0u);
  Tick();
  EXPECT_FALSE(Bar()->GetShown());
}

TEST_F(MainFrameTimerTest, AutomaticSizeWaitsFiveTicksForAnEngineThatNeverAnswers) {
  SetMode(kWorkspaceModeDesign);
  qv_test::fake_browser_view& view = AddView("a");
  Settings().browserWidth = 1100;
  Settings().automaticSize = 1;
  Settings().pageSizeApplied = Settings().pageSizeRequested = 0;
  view.pageLoaded = false;
  Tick();
  EXPECT_EQ(Settings().pageSizeRequested, 0) << "nothing is asked before every page has loaded";

  struct Phase {
    const char* name;
    std::function<void()> before;
  } phases[] = {
      {"first measure", [] {}},
      {"after a navigation", [&] { Settings().pageSizeApplied = Settings().pageSizeRequested = 0; }},
      {"automatic size off and on",
       [&] {
         Settings().automaticSize = 0;
         Tick();
         EXPECT_EQ(Settings().pageSizeRequested, 1) << "off: nothing changes";
         Settings().automaticSize = 1;
         Settings().pageSizeApplied = Settings().pageSizeRequested = 0;
       }},
  };
  view.pageLoaded = true;
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.name);
    phase.before();
    log.clear();
    Tick();
    EXPECT_EQ(Settings().pageSizeRequested, 1);
    EXPECT_EQ(log.of("a"), (std::vector<std::string>{"FreePageSizeRecord"}))
        << "laid out again, answer dropped";
    for (int after = 1; after <= 4; ++after) {
      Tick();
      EXPECT_EQ(Settings().pageSizeApplied, 0) << after << " ticks after the request";
    }
    log.clear();
    Tick();
    EXPECT_EQ(Settings().pageSizeApplied, 1) << "five ticks after the request";
    // Only the height is measured (here: no engine answered); the
    // configured width stays.
    EXPECT_EQ(view.browserSize, wxSize(1100, CQVBrowserViewList::kUnmeasuredPageHeight));
    EXPECT_EQ(CMainFrame::PageSizeWaitTicks(), 0);
    log.clear();
    Tick();
    EXPECT_TRUE(log.of("a").empty()) << "applied: later ticks do nothing";
  }
}

TEST_F(MainFrameTimerTest, FolderChangesBecomeOneReloadOnTheTimersOwnTickOnly) {
  SetMode(kWorkspaceModeView);
  qv_test::fake_browser_view& a = AddView("a");
  qv_test::fake_browser_view& b = AddView("b");
  GetContextData(key)->css.clear();
  for (int i = 0; i < 2; ++i) utl::PostPrivateMessage(frame.get(), utl::WM_QV_DIRECTORYCHANGED);
  ASSERT_TRUE(Pump([&] { return frame->GetFolderChanged() == 1; }));
  qv_test::wx_pump_pending();

  Tick(2);
  EXPECT_EQ(frame->GetFolderChanged(), 1) << "another timer's tick is ignored";
  EXPECT_TRUE(Reloads(a).empty());

  Tick();
  EXPECT_EQ(frame->GetFolderChanged(), 0);
  EXPECT_EQ(Reloads(a), (std::vector<int>{kReloadBypassingCache}));
  EXPECT_EQ(Reloads(b), (std::vector<int>{kReloadBypassingCache}));
  Tick();
  EXPECT_EQ(Reloads(a).size(), 1u) << "one reload for both changes";
}

}  // namespace
