// What the shell relies on of a tab's windows: the web tool pane shown,
// hidden and counted, the tools' tabs, and the workspace operations of the
// Design, View and Compare workspaces on the records (ToggleEngine,
// ToggleImagePanel, GetPaneCount, ImportDesignPage). Needs a display: they
// are windows.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <string>
#include <vector>

#include "app/utl/main_frame_messages.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/webtools/web_tool_validator_frame.h"
#include "app/workspaces/compare_browser_view.h"
#include "app/workspaces/compare_frames.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_compare.h"
#include "app/workspaces/workspace_container.h"
#include "app/workspaces/workspace_design.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "app/workspaces/workspace_view.h"
#include "engine/statistics/statistics_value.h"
#include "tests/app/webtools/html_tab_state.h"
#include "tests/app/workspaces/tab_container_fixture.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

class WorkspaceTabOperationsTest : public qv_test::tab_container_test {
 protected:
  static int Counted(const char16_t* name) {
    const tools::module_wstring text = qvengine::get_statistics_value(name);
    return text.empty() ? 0 : std::stoi(tools::windows::utf16_to_utf8(text.data(), text.size()));
  }
};

TEST_F(WorkspaceTabOperationsTest, TheWebToolPaneShowsHidesAndCountsItsTurnOn) {
  CQVWebTool* pane = qv_test::web_tool_of(container->GetFrame());
  ASSERT_NE(pane, nullptr);
  EXPECT_FALSE(pane->IsPaneShown());

  // TurnOn counts and shows the pane; Refresh shows it without counting;
  // HidePane hides it as its close button does.
  const int before = Counted(u"webtool_turn_on_n");
  pane->GetController()->reopen = 1;
  qv_test::MarkStyle(*pane->GetController());
  pane->TurnOn();
  EXPECT_TRUE(pane->IsPaneShown());
  EXPECT_TRUE(pane->IsShown());
  EXPECT_EQ(pane->GetController()->reopen, 0);
  EXPECT_EQ(Counted(u"webtool_turn_on_n"), before + 1);
  pane->HidePane();
  EXPECT_FALSE(pane->IsPaneShown());
  pane->Refresh();
  EXPECT_TRUE(pane->IsPaneShown());
  EXPECT_EQ(Counted(u"webtool_turn_on_n"), before + 1);
  // Each turn on without a page clears the tools.
  EXPECT_EQ(qv_test::StyleTab(*pane->GetController()), "empty");
  EXPECT_EQ(qv_test::TreeState(*pane->GetController()), "empty");

  // The tools' tabs by index; the validator's command starts a validation.
  CQVWebToolTabbedView* tools = pane->GetTabbedView();
  tools->SetActiveTab(CQVWebToolTabbedView::kValidatorTab);
  EXPECT_EQ(tools->GetActiveTab(), 2);
  EXPECT_EQ(tools->GetTabControl()->GetPageText(2), "  Validator  ");
  tools->SetActiveTab(7);
  EXPECT_EQ(tools->GetActiveTab(), 2);
  wxCommandEvent start(wxEVT_MENU, ID_VALIDATOR_START);
  tools->GetValidatorFrame()->ProcessWindowEvent(start);
  EXPECT_EQ(tools->GetValidatorFrame()->GetCurrentJob(), 1u);
}

TEST_F(WorkspaceTabOperationsTest, TheWorkspaceOperationsActOnTheRecords) {
  for (long mode : {kWorkspaceModeDesign, kWorkspaceModeView, kWorkspaceModeCompare}) Switch(mode);
  CQVWorkspaceDummyFrame* frame = container->GetFrame();
  CQVWorkspace* design = frame->GetView(kWorkspaceModeDesign);
  CQVWorkspace* view = frame->GetView(kWorkspaceModeView);
  CQVWorkspace* compare = frame->GetView(kWorkspaceModeCompare);
  CQVContextData::Impl& designSettings = *GetContextData({3, kWorkspaceModeDesign})->settings;
  CQVContextData::Impl& compareSettings = *GetContextData({3, kWorkspaceModeCompare})->settings;

  // Design: engines and the image pane shown or hidden, and counted; the
  // image pane's usage counter grows only when it is turned on.
  const int imagePanes = Counted(u"select_image_panel_n");
  design->ToggleEngine(0);
  design->ToggleEngine(2);
  design->ToggleImagePanel();
  EXPECT_EQ(Counted(u"select_image_panel_n"), imagePanes + 1);
  EXPECT_EQ(designSettings.engineShown, (std::map<std::int32_t, std::int32_t>{{0, 1}, {2, 1}}));
  EXPECT_EQ(designSettings.imagePanelShown, 1);
  EXPECT_EQ(design->GetPaneCount(false), 3);
  EXPECT_EQ(design->GetPaneCount(true), 2);
  design->ToggleEngine(2);
  EXPECT_EQ(design->GetPaneCount(true), 1);
  design->ToggleImagePanel();
  EXPECT_EQ(designSettings.imagePanelShown, 0);
  EXPECT_EQ(Counted(u"select_image_panel_n"), imagePanes + 1);
  EXPECT_EQ(view->GetPaneCount(false), 0);
  EXPECT_EQ(compare->GetPaneCount(false), 0);

  // Compare: exactly one engine shown, whatever was shown before.
  compareSettings.engineShown = {{0, 1}, {2, 1}, {3, 0}};
  compare->ToggleEngine(1);
  int shown = 0;
  for (const auto& engine : compareSettings.engineShown) shown += engine.second;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(compareSettings.engineShown[1], 1);
  compare->ToggleImagePanel();
  EXPECT_EQ(compareSettings.imagePanelShown, 0);

  // View: the import takes the Design page over (the View workspace is the
  // current one when its import runs).
  GetContextData({3, kWorkspaceModeDesign})->settings.SetUrl("http://design.test/");
  Switch(kWorkspaceModeView);
  view->ImportDesignPage();
  EXPECT_EQ(GetContextData({3, kWorkspaceModeView})->settings.GetUrl(), "http://design.test/");
  // Compare without engines: the frame is empty, nothing is imported.
  compare->ImportDesignPage();
  CQVWorkspaceCompareFrame* compareFrame = static_cast<CQVWorkspaceCompare*>(compare)->GetCompareFrame();
  EXPECT_TRUE(compareFrame->GetPane(0)->GetBrowserView()->GetClearCss());
  EXPECT_TRUE(compareFrame->GetPane(0)->GetBrowserView()->GetCssPackage().empty());
  EXPECT_EQ(compareFrame->GetPane(0)->GetCurrentUrl(), "about:blank");
  design->ImportDesignPage();
  EXPECT_EQ(GetContextData({3, kWorkspaceModeDesign})->settings.GetUrl(), "http://design.test/");
}

}  // namespace
