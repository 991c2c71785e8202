// The frame of a workspace tab inside its container: the mode switch
// through the container (0x930) with its one 0x950, the views made once and
// kept while hidden, the web tool pane that SetContext docks hidden and
// records once, and the pane's docking state kept in profile.ini. Needs a
// display: they are windows.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/ex_docking_manager.h"
#include "app/shell/app_singletons.h"
#include "app/shell/qv_profile.h"
#include "app/utl/main_frame_messages.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/workspaces/compare_frames.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_compare.h"
#include "app/workspaces/workspace_container.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "tests/app/workspaces/tab_container_fixture.h"
#include "tests/support/wx_app.h"

namespace {

class WorkspaceTabFrameTest : public qv_test::tab_container_test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(qv_test::start_wx_app());
    // The profile (made on first use) lives in the test's own folder.
    ::setenv("XDG_CONFIG_HOME", qv_test::engine_library_folder().file("config").c_str(), 1);
    ASSERT_TRUE(qv_test::start_engine_library());
  }

  // Every test starts with no web tool pane state kept.
  void PrepareRecords() override { SetState("", ""); }

  static void SetState(const wxString& pane, const wxString& docking, const wxString& depth = "",
                       const wxString& tab = "", const wxString& sides = "") {
    CQVProfile& profile = GetAppProfile();
    ASSERT_TRUE(profile.WriteProfileString(CQVWorkspaceDummyFrame::kDockingSection,
                                           CQVWorkspaceDummyFrame::kPaneEntry, pane));
    ASSERT_TRUE(profile.WriteProfileString(CQVWorkspaceDummyFrame::kDockingSection,
                                           CQVWorkspaceDummyFrame::kDockingEntry, docking));
    ASSERT_TRUE(profile.WriteProfileString(CQVWorkspaceDummyFrame::kDockingSection,
                                           CQVWorkspaceDummyFrame::kDepthEntry, depth));
    ASSERT_TRUE(profile.WriteProfileString(CQVWorkspaceDummyFrame::kDockingSection,
                                           CQVWorkspaceDummyFrame::kTabEntry, tab));
    ASSERT_TRUE(profile.WriteProfileString(CQVWorkspaceDummyFrame::kDockingSection,
                                           CQVWorkspaceDummyFrame::kSideDepthsEntry, sides));
  }
  static wxString Entry(const char* name) {
    return GetAppProfile().GetProfileString(CQVWorkspaceDummyFrame::kDockingSection, name);
  }

  // A new tab's frame (key 4) in the same host.
  CQVWorkspaceDummyFrame* NewTabFrame() {
    auto* frame = new CQVWorkspaceDummyFrame(host);
    frame->SetSize(host->GetClientSize());
    frame->SetContext(4);
    return frame;
  }
};

TEST_F(WorkspaceTabFrameTest, AModeSwitchSendsOneWorkspaceChangedUnlessTheModeIsShownOrUnknown) {
  CQVWorkspaceDummyFrame* frame = container->GetFrame();
  ASSERT_NE(frame, nullptr);
  struct switch_case {
    const char* name;
    long mode;
    std::vector<CQVWorkspaceChange> sent;
  };
  const switch_case cases[] = {
      {"the first mode", kWorkspaceModeDesign, {{3, -1, 3, 0}}},
      {"the mode already shown", kWorkspaceModeDesign, {}},
      {"mode 3", 3, {}},
      {"mode -1", -1, {}},
      {"View", kWorkspaceModeView, {{3, 0, 3, 1}}},
      {"back to Design", kWorkspaceModeDesign, {{3, 1, 3, 0}}},
      {"Compare", kWorkspaceModeCompare, {{3, 0, 3, 2}}},
  };
  CQVWorkspace* firstDesign = nullptr;
  long shownMode = -1;
  for (const switch_case& c : cases) {
    SCOPED_TRACE(c.name);
    mainFrame.changes.clear();
    Switch(c.mode);
    EXPECT_EQ(mainFrame.changes, c.sent);
    if (c.mode >= 0 && c.mode <= 2) shownMode = c.mode;
    // An ignored mode changes nothing: the shown mode stays.
    EXPECT_EQ(CQVContext::Instance().GetTab(3)->mode, shownMode);
    CQVWorkspace* current = frame->GetCurrentView();
    ASSERT_EQ(current, frame->GetView(static_cast<std::int32_t>(shownMode)));
    EXPECT_EQ(current->GetWorkspaceKey(), (CQVWorkspaceKey{3, static_cast<std::int32_t>(shownMode)}));
    EXPECT_TRUE(current->IsShown());
    EXPECT_EQ(frame->GetActiveView(), current);
    EXPECT_EQ(current->GetId(), AFX_IDW_PANE_FIRST) << "the shown view holds the main pane";
    EXPECT_EQ(frame->GetDockingManager().GetPane(current).IsOk(), true) << "the manager's centre";
    for (std::int32_t other = 0; other < 3; ++other) {
      if (other != shownMode && frame->GetView(other) != nullptr) {
        EXPECT_FALSE(frame->GetView(other)->IsShown()) << "mode " << other << " hidden";
        EXPECT_NE(frame->GetView(other)->GetId(), AFX_IDW_PANE_FIRST);
      }
    }
    if (firstDesign == nullptr) firstDesign = frame->GetView(kWorkspaceModeDesign);
  }
  // Design again is the first Design view, not a second one.
  EXPECT_EQ(frame->GetView(kWorkspaceModeDesign), firstDesign);
  int designViews = 0;
  for (wxWindow* child : frame->GetChildren())
    if (child->IsKindOf(frame->GetView(kWorkspaceModeDesign)->GetClassInfo())) ++designViews;
  EXPECT_EQ(designViews, 1);
  // The Compare view made by class is the Compare workspace, its left pane on
  // the blank page.
  CQVWorkspaceCompareFrame* compareFrame =
      dynamic_cast<CQVWorkspaceCompare&>(*frame->GetView(kWorkspaceModeCompare)).GetCompareFrame();
  ASSERT_NE(compareFrame, nullptr);
  EXPECT_EQ(compareFrame->GetPane(0)->GetCurrentUrl(), "about:blank");
}

TEST_F(WorkspaceTabFrameTest, TheShownViewFillsTheFrameAndTheContainerPassesTheSwitchOn) {
  Switch(kWorkspaceModeView);
  Switch(kWorkspaceModeDesign);
  host->SetClientSize(800, 600);
  CQVWorkspaceDummyFrame* frame = container->GetFrame();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return frame->GetSize() == wxSize(800, 600); }));
  frame->RecalcLayout();
  // Inside the centre's one-pixel border; the web tool pane is hidden.
  EXPECT_EQ(frame->GetCurrentView()->GetSize(), wxSize(798, 598));
  EXPECT_EQ(frame->GetCurrentView()->GetPosition(), wxPoint(1, 1));
}

TEST_F(WorkspaceTabFrameTest, SetContextDocksTheWebToolHiddenAndTheTabKeepsTheFirstPane) {
  CQVWorkspaceDummyFrame* frame = container->GetFrame();
  CQVWebTool* pane = qv_test::web_tool_of(frame);
  ASSERT_NE(pane, nullptr);
  std::shared_ptr<CQVContext::Impl>& tab = CQVContext::Instance().GetTab(3);
  EXPECT_EQ(frame->GetTabKey(), 3);
  EXPECT_EQ(tab->webToolPane, pane);
  EXPECT_TRUE(tab->HasData(kWorkspaceModeDesign));
  EXPECT_EQ(pane->GetController()->GetDesignRecord(), tab->GetData(kWorkspaceModeDesign));
  EXPECT_FALSE(pane->IsPaneShown());
  wxAuiPaneInfo& info = frame->GetDockingManager().GetPane(pane);
  ASSERT_TRUE(info.IsOk()) << "docked by the frame";
  EXPECT_EQ(info.dock_direction, wxAUI_DOCK_BOTTOM) << "the default docking";
  EXPECT_EQ(pane->GetController()->reopen, 0);

  // A second call, and another frame for the same tab: the first pane stays.
  frame->SetContext(3);
  EXPECT_EQ(qv_test::web_tool_of(frame), pane);
  auto* other = new CQVWorkspaceDummyFrame(host);
  other->SetContext(3);
  ASSERT_NE(qv_test::web_tool_of(other), nullptr);
  EXPECT_NE(qv_test::web_tool_of(other), pane);
  EXPECT_EQ(tab->webToolPane, pane);
  EXPECT_FALSE(qv_test::web_tool_of(other)->IsPaneShown());
}

TEST_F(WorkspaceTabFrameTest, TheSavedDockingStateIsWhatTheNextTabLoadsBeforeItHidesThePane) {
  CQVWorkspaceDummyFrame* frame = container->GetFrame();
  CQVWebTool* pane = qv_test::web_tool_of(frame);
  ASSERT_NE(pane, nullptr);
  // The user shows the pane, docks it on the right and widens it.
  pane->TurnOn();
  wxAuiManager& manager = frame->GetDockingManager();
  manager.GetPane(pane).Right().BestSize(333, 444);
  manager.Update();
  frame->SaveWebToolState();

  CQVProfile& profile = GetAppProfile();
  const wxString paneText =
      profile.GetProfileString(CQVWorkspaceDummyFrame::kDockingSection, CQVWorkspaceDummyFrame::kPaneEntry);
  const wxString docking = profile.GetProfileString(CQVWorkspaceDummyFrame::kDockingSection,
                                                    CQVWorkspaceDummyFrame::kDockingEntry);
  EXPECT_TRUE(paneText.StartsWith("name=WebTool;")) << paneText;
  EXPECT_TRUE(docking.StartsWith("layout2|")) << docking;
  EXPECT_TRUE(CQVWorkspaceDummyFrame::IsDockingStateWellFormed(paneText, docking));
  // In the file itself, in a section whose name ends in "Wt".
  CQVProfile reread(profile.GetPath());
  EXPECT_EQ(reread.GetProfileString("Settings\\WorkspaceWt", "DockingState"), docking);

  CQVWorkspaceDummyFrame* next = NewTabFrame();
  ASSERT_NE(qv_test::web_tool_of(next), nullptr);
  wxAuiPaneInfo& loaded = next->GetDockingManager().GetPane(qv_test::web_tool_of(next));
  ASSERT_TRUE(loaded.IsOk());
  EXPECT_EQ(loaded.dock_direction, wxAUI_DOCK_RIGHT);
  EXPECT_EQ(loaded.best_size, wxSize(333, 444));
  EXPECT_FALSE(qv_test::web_tool_of(next)->IsPaneShown()) << "a new tab starts with the pane hidden";
  EXPECT_EQ(qv_test::web_tool_of(next)->GetController()->reopen, 0);
  // Shown again, it comes where the user left it.
  qv_test::web_tool_of(next)->TurnOn();
  EXPECT_TRUE(qv_test::web_tool_of(next)->IsPaneShown());
  EXPECT_EQ(next->GetDockingManager().GetPane(qv_test::web_tool_of(next)).dock_direction, wxAUI_DOCK_RIGHT);
}

// The depth the pane's dock took and the tool tab it showed come back in
// the next tab (the next start reads the same entries); a profile written
// before the depth entry gives the depth its dock had (the pane's best size
// there never followed the user's drags).
TEST_F(WorkspaceTabFrameTest, TheSavedDepthAndToolTabComeBackInTheNextTab) {
  CQVWorkspaceDummyFrame* frame = container->GetFrame();
  CQVWebTool* pane = qv_test::web_tool_of(frame);
  ASSERT_NE(pane, nullptr);
  pane->TurnOn();
  CExDockingManager& manager = frame->GetDockingManager();
  manager.SetPaneDepth(pane, 300);
  manager.UpdateFitted();
  ASSERT_EQ(manager.GetDockDepth(pane), 300);
  pane->SetActiveTool(2);
  frame->SaveWebToolState();
  EXPECT_EQ(Entry(CQVWorkspaceDummyFrame::kDepthEntry), "300");
  EXPECT_EQ(Entry(CQVWorkspaceDummyFrame::kTabEntry), "2");
  const wxString paneText = Entry(CQVWorkspaceDummyFrame::kPaneEntry);
  const wxString docking = Entry(CQVWorkspaceDummyFrame::kDockingEntry);
  ASSERT_NE(docking.Find("dock_size(3,0,0)=300|"), wxNOT_FOUND) << docking;

  struct Case {
    const char* name;
    wxString pane, docking, depth, tab;
    int wantDepth, wantTab;
  };
  wxString older = docking;
  older.Replace("dock_size(3,0,0)=300|", "dock_size(3,0,0)=365|");
  const Case cases[] = {
      {"as saved", paneText, docking, "300", "2", 300, 2},
      {"an older profile", paneText, older, "", "", 365, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetState(c.pane, c.docking, c.depth, c.tab);
    CQVWorkspaceDummyFrame* next = NewTabFrame();
    CQVWebTool* nextPane = qv_test::web_tool_of(next);
    ASSERT_NE(nextPane, nullptr);
    EXPECT_FALSE(nextPane->IsPaneShown()) << "a new tab starts with the pane hidden";
    nextPane->TurnOn();
    EXPECT_EQ(next->GetDockingManager().GetDockDepth(nextPane), c.wantDepth);
    EXPECT_EQ(nextPane->GetActiveTool(), c.wantTab);
    next->Destroy();
    qv_test::wx_pump_pending();
  }
}

// The pane docked at the right keeps the depth it had at the bottom: the
// next tab (and the next start) gives each side back its own. A profile
// without the side entry (an older program's) gives the side the pane lies
// at only, and the other side takes a third of the window as before.
TEST_F(WorkspaceTabFrameTest, EachSidesDepthComesBackInTheNextTab) {
  CQVWorkspaceDummyFrame* frame = container->GetFrame();
  CQVWebTool* pane = qv_test::web_tool_of(frame);
  ASSERT_NE(pane, nullptr);
  pane->TurnOn();
  CExDockingManager& manager = frame->GetDockingManager();
  const auto dockAt = [](CExDockingManager& docking, wxWindow* window, int side) {
    docking.GetPane(window).Float();
    docking.Update();
    qv_test::wx_pump_pending();
    EXPECT_TRUE(docking.DockAt(window, side));
    qv_test::wx_pump_pending();
  };
  manager.SetPaneDepth(pane, 300);
  manager.UpdateFitted();
  dockAt(manager, pane, wxAUI_DOCK_RIGHT);
  manager.SetPaneDepth(pane, 280);
  manager.UpdateFitted();
  ASSERT_EQ(manager.GetDockDepth(pane), 280);
  frame->SaveWebToolState();
  EXPECT_EQ(Entry(CQVWorkspaceDummyFrame::kDepthEntry), "280") << "the depth at the pane's side, as before";
  EXPECT_EQ(Entry(CQVWorkspaceDummyFrame::kSideDepthsEntry), "right=280;bottom=300");

  struct Case {
    const char* name;
    wxString sides;
    // -1: a third of the frame's height.
    int wantBottom;
  };
  const Case cases[] = {
      {"as saved", Entry(CQVWorkspaceDummyFrame::kSideDepthsEntry), 300},
      {"without the side entry", "", -1},
  };
  const wxString paneText = Entry(CQVWorkspaceDummyFrame::kPaneEntry);
  const wxString docking = Entry(CQVWorkspaceDummyFrame::kDockingEntry);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetState(paneText, docking, "280", "", c.sides);
    CQVWorkspaceDummyFrame* next = NewTabFrame();
    CQVWebTool* nextPane = qv_test::web_tool_of(next);
    ASSERT_NE(nextPane, nullptr);
    nextPane->TurnOn();
    CExDockingManager& nextManager = next->GetDockingManager();
    EXPECT_EQ(nextManager.GetPane(nextPane).dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(nextManager.GetDockDepth(nextPane), 280);
    dockAt(nextManager, nextPane, wxAUI_DOCK_BOTTOM);
    EXPECT_EQ(nextManager.GetDockDepth(nextPane),
              c.wantBottom > 0 ? c.wantBottom : next->GetClientSize().y / 3);
    dockAt(nextManager, nextPane, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(nextManager.GetDockDepth(nextPane), 280) << "and the right its own";
    next->Destroy();
    qv_test::wx_pump_pending();
  }
}

TEST_F(WorkspaceTabFrameTest, ADockingStateThatIsCutOrGarbageLeavesTheDefaultDocking) {
  // A well-formed state to cut from.
  CQVWorkspaceDummyFrame* frame = container->GetFrame();
  wxAuiManager& manager = frame->GetDockingManager();
  manager.GetPane(qv_test::web_tool_of(frame)).Left().BestSize(250, 250);
  manager.Update();
  const wxString paneText = manager.SavePaneInfo(manager.GetPane(qv_test::web_tool_of(frame)));
  const wxString docking = manager.SavePerspective();
  ASSERT_TRUE(CQVWorkspaceDummyFrame::IsDockingStateWellFormed(paneText, docking));

  // The text with its first "from" made "to".
  const auto edited = [](wxString text, const wxString& from, const wxString& to) {
    text.Replace(from, to, false);
    return text;
  };
  ASSERT_NE(paneText.Find("dir=4;"), wxNOT_FOUND) << paneText;
  struct state_case {
    const char* name;
    wxString pane;
    wxString docking;
  };
  const state_case cases[] = {
      {"nothing saved", "", ""},
      {"the perspective cut", paneText, docking.Left(docking.length() / 2)},
      {"the pane text cut", paneText.Left(paneText.length() - 9), docking},
      {"garbage", "\x01\x02zz;;==", "layout2|garbage|"},
      {"another layout version", paneText, "layout9" + docking.Mid(7)},
      {"a word for a number", edited(paneText, "dir=4;", "dir=left;"), docking},
      {"a direction out of range", paneText, edited(docking, "dir=4;", "dir=9;")},
      {"a dock size that is no number", paneText, docking + "dock_size(4,0,0)=wide|"},
      {"another pane's name", edited(paneText, "name=WebTool;", "name=Other;"), docking},
  };
  for (const state_case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString& pane = c.pane;
    const wxString& dock = c.docking;
    EXPECT_FALSE(CQVWorkspaceDummyFrame::IsDockingStateWellFormed(pane, dock));
    SetState(pane, dock);
    CQVWorkspaceDummyFrame* next = NewTabFrame();
    ASSERT_NE(qv_test::web_tool_of(next), nullptr);
    const wxAuiPaneInfo& info = next->GetDockingManager().GetPane(qv_test::web_tool_of(next));
    EXPECT_EQ(info.dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_EQ(info.best_size, wxSize(800, 200));
    EXPECT_FALSE(qv_test::web_tool_of(next)->IsPaneShown());
    next->Destroy();
  }
}

// With no host installed (no main frame above the workspaces) a tab frame
// has nobody to make its pane or keep its docking state, and still switches
// its views.
TEST_F(WorkspaceTabFrameTest, WithoutAHostAFrameGetsNoPaneAndKeepsNoDockingState) {
  ASSERT_NE(container->GetFrame()->GetWebTool(), nullptr);
  workspaceHost.reset();
  ASSERT_EQ(GetWorkspaceHost(), nullptr);

  auto* bare = new CQVWorkspaceDummyFrame(host);
  bare->SetContext(4);
  EXPECT_EQ(bare->GetWebTool(), nullptr);
  EXPECT_EQ(CQVContext::Instance().GetTab(4)->webToolPane, nullptr);
  utl::SendPrivateMessage(bare, utl::WM_QV_SETWORKSPACEMODE, 0, kWorkspaceModeView);
  ASSERT_NE(bare->GetCurrentView(), nullptr);
  EXPECT_EQ(bare->GetCurrentView(), bare->GetView(kWorkspaceModeView));

  // The frame made with a host keeps its pane but writes nothing now.
  container->GetFrame()->SaveWebToolState();
  CQVProfile& profile = GetAppProfile();
  EXPECT_EQ(
      profile.GetProfileString(CQVWorkspaceDummyFrame::kDockingSection, CQVWorkspaceDummyFrame::kPaneEntry),
      "");
  EXPECT_EQ(profile.GetProfileString(CQVWorkspaceDummyFrame::kDockingSection,
                                     CQVWorkspaceDummyFrame::kDockingEntry),
            "");
}

TEST_F(WorkspaceTabFrameTest, ClosingTheContainerDestroysItWithItsFrameAndViews) {
  Switch(kWorkspaceModeDesign);
  Switch(kWorkspaceModeView);
  wxWeakRef<CQVWorkspaceDummyFrame> frame(container->GetFrame());
  wxWeakRef<CQVWorkspace> design(container->GetFrame()->GetView(kWorkspaceModeDesign));
  wxWeakRef<CQVWorkspaceContainer> closed(container);
  container->Close();
  ASSERT_TRUE(qv_test::wx_pump_until(
      [&] { return closed.get() == nullptr && frame.get() == nullptr && design.get() == nullptr; }));
}

}  // namespace
