/*
 * Docks a web tool pane beside a centre panel that holds the workspace views. The views share the
 * panel's sizer, so a mode switch is a hide, a show and a layout inside the panel, and the docking
 * manager's panes stay as they are. SetContext has to come before the first mode message, because
 * it stores the tab key that the views' contexts and the recorded mode use.
 */
#include "app/workspaces/workspace_dummy_frame_standin.h"

#include <wx/sizer.h>

#include "app/utl/main_frame_messages.h"
#include "app/webtools/web_tool_controller_standin.h"
#include "app/webtools/web_tool_standin.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_compare_standin.h"
#include "app/workspaces/workspace_design.h"
#include "app/workspaces/workspace_view_standin.h"

CQVWorkspaceDummyFrame::CQVWorkspaceDummyFrame(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN) {
  manager_.SetManagedWindow(this);
  centre_ = new wxPanel(this, wxID_ANY);
  // A mode message adds its new view to this sizer, so it has to be in place before the first one.
  centre_->SetSizer(new wxBoxSizer(wxVERTICAL));
  manager_.AddPane(centre_, wxAuiPaneInfo().Name("workspace").CenterPane());
  manager_.Update();
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceDummyFrame::OnSetWorkspaceMode, this,
       utl::WM_QV_SETWORKSPACEMODE);
}

CQVWorkspaceDummyFrame::~CQVWorkspaceDummyFrame() {
  // Unhooks the manager from the window's event handling while the window still exists.
  manager_.UnInit();
}

void CQVWorkspaceDummyFrame::SetContext(std::int32_t tabKey) {
  tabKey_ = tabKey;
  std::shared_ptr<CQVContext::Impl>& tab = CQVContext::Instance().GetTab(tabKey);
  CQVContext::Impl::Data* design = tab->GetData(kWorkspaceModeDesign);
  // A second call stops here with the new tab key stored and the first pane kept.
  if (webTool_ != nullptr) return;
  auto* pane = new CQVWebTool;
  if (!pane->Create(this, design, &design->lists.browserViews)) {
    delete pane;
    return;
  }
  webTool_ = pane;
  manager_.AddPane(pane, wxAuiPaneInfo().Name("WebTool").Caption("WebTool").Bottom().BestSize(800, 200));
  manager_.Update();
  pane->HidePane();
  pane->GetController()->reopen = 0;
  // A pane already recorded for the tab is not replaced.
  if (tab->webToolPane == nullptr) tab->webToolPane = pane;
}

void CQVWorkspaceDummyFrame::SaveWebToolState() {}

CQVWorkspace* CQVWorkspaceDummyFrame::GetView(std::int32_t mode) const {
  return mode >= 0 && mode <= 2 ? views_[mode] : nullptr;
}

CQVWorkspace* CQVWorkspaceDummyFrame::MakeView(std::int32_t mode) {
  const wxClassInfo* viewClass = mode == kWorkspaceModeDesign ? wxCLASSINFO(CQVWorkspaceDesign)
                                 : mode == kWorkspaceModeView ? wxCLASSINFO(CQVWorkspaceView)
                                                              : wxCLASSINFO(CQVWorkspaceCompare);
  auto* view = static_cast<CQVWorkspace*>(CView::CreateByClass(viewClass));
  view->Create(centre_, wxID_ANY);
  return view;
}

void CQVWorkspaceDummyFrame::OnSetWorkspaceMode(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  CQVWorkspaceChange change;
  change.previousTab = tabKey_;
  change.previousMode = CQVContext::Instance().GetCurrentTab()->mode;
  change.newTab = tabKey_;
  const utl::LParam mode = message.GetLParam();
  change.newMode = static_cast<std::int32_t>(mode);
  // Keeps the index into views_ within 0 to 2; a refused mode changes nothing and sends nothing.
  if (mode < kWorkspaceModeDesign || mode > kWorkspaceModeCompare) return;

  CQVWorkspace*& view = views_[mode];
  if (view == nullptr) {
    view = MakeView(static_cast<std::int32_t>(mode));
    // Hidden at once, so the new view does not show beside the current one before the exchange
    // below.
    view->Hide();
    // A box sizer skips hidden windows, so proportion 1 with wxEXPAND gives the one shown view the
    // whole panel.
    centre_->GetSizer()->Add(view, 1, wxEXPAND);
    view->SetContext({tabKey_, static_cast<std::int32_t>(mode)});
  }
  if (view == current_) return;

  if (current_ != nullptr) current_->Hide();
  view->Show();
  // Show alone gives the view no new size; the sizer passed it over while it was hidden and must
  // run again.
  centre_->Layout();
  current_ = view;
  CQVContext::Instance().GetTab(tabKey_)->mode = static_cast<std::int32_t>(mode);

  auto* notified = reinterpret_cast<wxEvtHandler*>(message.GetWParam());
  utl::SendPrivateMessage(notified, utl::WM_QV_WORKSPACECHANGED, 0, utl::CopyOf(change));
}
