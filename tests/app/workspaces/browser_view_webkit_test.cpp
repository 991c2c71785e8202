// A View workspace's browser view holding a real WebKit browser (its own
// plugrun) in a frame of the test process on the private display: its
// scripts answer the page, and answer nothing within the script wait while
// the host is stopped, the user interface going on between the calls; its
// host killed, the view keeps its place, scrolls with its rulers and is
// destroyed cleanly.

#include <gtest/gtest.h>
#include <signal.h>

#include <wx/frame.h>
#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/workspaces/browser_engines.h"
#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/context.h"
#include "app/workspaces/ruler_view.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_view.h"
#include "engine/plugin_provider.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/bound_stepper.h"
#include "tests/support/eventually.h"
#include "tests/support/manual_clock.h"
#include "tests/support/process_state.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;

const CQVWorkspaceKey kKey{0, kWorkspaceModeView};

class BrowserViewWebKitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_wx_app()); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::wx_has_display());
    qv_test::fresh_workspace_record(kKey).SetUrl(wxString::FromUTF8(server_.url("/page")));

    tools::module_wstring script;
    ASSERT_TRUE(qv_test::read_built_page_script(script));
    // The script waits count on time the cases move: an answer is waited
    // for however busy the machine is.
    engines_.set_script_clock(clock_.function());
    ASSERT_EQ(engines_.load({}, script, "webkit.so"), 1u);

    frame_ = new wxFrame(nullptr, wxID_ANY, "webkit view", wxPoint(0, 0), wxSize(700, 500));
    workspace_ = new CQVWorkspaceView;
    workspace_->Create(frame_, wxID_ANY);
    frame_->Show();
    ASSERT_TRUE(Until([&] { return frame_->IsShownOnScreen(); }));
    workspace_->SetContext(kKey);
    ASSERT_EQ(workspace_->GetBrowserViews().size(), 1u);
    view_ = workspace_->GetBrowserViews()[0];
    ASSERT_TRUE(Until([&] { return view_->IsBrowserCreated() && view_->IsPageLoaded(); }));
  }

  void TearDown() override {
    if (host_ > 0) ::kill(host_, SIGCONT);
    if (frame_ != nullptr) frame_->Destroy();
    qv_test::wx_pump_pending();
    engines_.release();
    CQVContext::Teardown();
  }

  static bool Until(const std::function<bool()>& condition) {
    return qv_test::wx_pump_until(condition, 60000ms);
  }

  // The user interface goes on: a timer of it fires.
  static bool TimerRuns() {
    wxTimer timer;
    bool fired = false;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired = true; });
    timer.StartOnce(10);
    return Until([&] { return fired; });
  }

  qv_test::page_server server_{
      {{"/page",
        "<!DOCTYPE html><html><head><title>Fixture Title</title></head>"
        "<body style='margin:0'><div "
        "style='width:2000px;height:3000px;background:#2A7F3C'></div></body></html>"}}};
  qv_test::scoped_env compositing_{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  qv_test::manual_clock clock_;
  qv_test::workspace_engines engines_;
  wxFrame* frame_ = nullptr;
  CQVWorkspaceView* workspace_ = nullptr;
  CQVBrowserViewBase* view_ = nullptr;
  pid_t host_ = -1;
};

TEST_F(BrowserViewWebKitTest, RunJavaScriptAnswersThePageAndNothingAtTheWaitWhileTheHostIsStopped) {
  EXPECT_EQ(view_->GetBrowserName().empty(), false);
  EXPECT_EQ(view_->RunJavaScript("return document.title;"), "Fixture Title");
  host_ = GetBrowserEngine(0)->host_pid();
  ASSERT_GT(host_, 0);
  ASSERT_EQ(::kill(host_, SIGSTOP), 0);
  ASSERT_TRUE(qv_test::eventually([&] { return qv_test::every_thread_stopped(host_); }));
  for (int i = 0; i < 3; ++i) {
    qv_test::bound_stepper stepper(clock_, std::this_thread::get_id(), 2000ms);
    EXPECT_TRUE(view_->RunJavaScript("return document.title;").empty()) << "call " << i;
    EXPECT_TRUE(stepper.ended_at_bound()) << "call " << i << ": " << stepper.failure();
    EXPECT_TRUE(TimerRuns()) << "between call " << i << " and the next";
  }
  ASSERT_EQ(::kill(host_, SIGCONT), 0);
  host_ = -1;
  EXPECT_EQ(view_->RunJavaScript("return document.title;"), "Fixture Title");
}

TEST_F(BrowserViewWebKitTest, AKilledHostLeavesAViewThatScrollsWithItsRulersAndIsDestroyedCleanly) {
  host_ = GetBrowserEngine(0)->host_pid();
  ASSERT_GT(host_, 0);
  ASSERT_EQ(::kill(host_, SIGKILL), 0);
  host_ = -1;
  // Scripts answer nothing once the host is gone, without waiting for
  // their answer's time (which does not move here).
  {
    qv_test::held_time held(clock_);
    EXPECT_TRUE(Until([&] { return view_->RunJavaScript("return document.title;").empty(); }));
    EXPECT_TRUE(held.ended_unmoved());
  }
  EXPECT_TRUE(TimerRuns());
  // The view and its rulers go on.
  auto* rulers = dynamic_cast<CQVRulers*>(view_->GetParent());
  ASSERT_NE(rulers, nullptr);
  view_->ScrollToY(120);
  EXPECT_EQ(view_->GetScrollPosY(), 120);
  EXPECT_EQ(view_->GetScrollOrigin().y, -120);
  rulers->GetHorizontalRuler()->InsertGuide(40);
  const CQVGuidesContainer& guides = GetContextData(kKey)->guides;
  EXPECT_EQ(guides.GetXList().GetGuides().size() + guides.GetYList().GetGuides().size(), 1u);
  // Destroyed: it leaves both lists.
  rulers->Destroy();
  qv_test::wx_pump_pending();
  EXPECT_EQ(GetViewLists(kKey)->views.GetCount(), 0u);
  EXPECT_EQ(GetViewLists(kKey)->browserViews.GetCount(), 0u);
  EXPECT_TRUE(TimerRuns());
}

}  // namespace
