/*
 * Runs one tab's docked layout: the web tool pane and, in the centre, the workspace view of the
 * current mode. SetContext has to come before the first mode message, because it stores the tab
 * key that the views and the mode change use. A mode message makes the view on first use,
 * exchanges it with the current one, records the mode in the tab and then reports the change.
 * PlaceWindows keeps centre_ in step with the manager's centre pane.
 */
#include "app/workspaces/workspace_dummy_frame.h"

#include "app/controls/control_ids.h"
#include "app/controls/ex_dock_art.h"
#include "app/controls/gui_helpers.h"
#include "app/utl/main_frame_messages.h"
#include "app/workspaces/context.h"
#include "app/workspaces/web_tool_docking_state.h"
#include "app/workspaces/web_tool_pane.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_compare.h"
#include "app/workspaces/workspace_design.h"
#include "app/workspaces/workspace_host.h"
#include "app/workspaces/workspace_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceDummyFrame, CChildFrameWnd);

CQVWorkspaceDummyFrame::CQVWorkspaceDummyFrame() = default;

CQVWorkspaceDummyFrame::CQVWorkspaceDummyFrame(wxWindow* parent) {
  Create(parent, wxID_ANY);
}

CQVWorkspaceDummyFrame::~CQVWorkspaceDummyFrame() {
  // The manager has hooked itself into this window's event handling and must let go before the
  // base destructor takes the window down.
  manager_.UnInit();
}

bool CQVWorkspaceDummyFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                    long style, const wxString& name) {
  if (!CChildFrameWnd::Create(parent, id, pos, size, style, name)) return false;
  // The manager lays the frame out from now on (it replaces the frame's
  // sizer with its own); PlaceWindows and Layout below never use the
  // base's sizer.
  manager_.SetManagedWindow(this);
  // The web tool pane's caption has a minimise button, drawn as one.
  manager_.SetArtProvider(new CExDockArt);
  // Set before any pane is docked, so the limit already holds for the first layout with the web
  // tool pane.
  manager_.SetCentreMinimum(wxSize(kCentreMinimumWidth, kCentreMinimumHeight));
  manager_.Update();
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceDummyFrame::OnSetWorkspaceMode, this,
       utl::WM_QV_SETWORKSPACEMODE);
  return true;
}

void CQVWorkspaceDummyFrame::SetContext(std::int32_t tabKey) {
  tabKey_ = tabKey;
  std::shared_ptr<CQVContext::Impl>& tab = CQVContext::Instance().GetTab(tabKey);
  CQVContext::Impl::Data* design = tab->GetData(kWorkspaceModeDesign);
  CQVWorkspaceHost* host = GetWorkspaceHost();
  // The records are made above, so they exist even when this returns. A second call still changes
  // the tab key but docks no second pane.
  if (webTool_ != nullptr || host == nullptr) return;
  IQVWebToolPane* pane = host->CreateWebToolPane(this, design, &design->lists.browserViews);
  if (pane == nullptr) return;
  webTool_ = pane;
  wxWindow* window = pane->GetPaneWindow();
  manager_.AddPane(window, wxAuiPaneInfo()
                               .Name(kWebToolPaneName)
                               .Caption(kWebToolPaneName)
                               .Bottom()
                               .BestSize(800, 200)
                               .MinSize(window->GetMinSize())
                               .MinimizeButton(true)
                               .PinButton(true));
  // Loading comes before hiding, so the pane starts hidden whatever visibility the saved text
  // carries.
  LoadWebToolState();
  pane->HidePane();
  pane->SetReopen(0);
  if (tab->webToolPane == nullptr) tab->webToolPane = pane;
}

bool CQVWorkspaceDummyFrame::IsDockingStateWellFormed(const wxString& paneInfo, const wxString& perspective) {
  return WebToolDockingState::IsLayoutWellFormed(paneInfo, perspective, kWebToolPaneName);
}

void CQVWorkspaceDummyFrame::LoadWebToolState() {
  CQVWorkspaceHost* host = GetWorkspaceHost();
  if (host == nullptr) return;
  const wxString paneInfo = host->GetProfileString(kDockingSection, kPaneEntry);
  const wxString perspective = host->GetProfileString(kDockingSection, kDockingEntry);
  const WebToolDockingState state =
      WebToolDockingState::Read(paneInfo, perspective, host->GetProfileString(kDockingSection, kDepthEntry),
                                host->GetProfileString(kDockingSection, kSideDepthsEntry),
                                host->GetProfileString(kDockingSection, kTabEntry), kWebToolPaneName);
  wxWindow* window = webTool_->GetPaneWindow();
  // Only the pane info and the perspective depend on this test; the depths and the tool tab are
  // applied below in either case.
  if (state.layoutWellFormed) {
    wxAuiPaneInfo& pane = manager_.GetPane(window);
    // The text is read into a copy, so the live entry still has the original window, frame and
    // smallest size to restore from.
    wxAuiPaneInfo loaded = pane;
    manager_.LoadPaneInfo(paneInfo, loaded);
    // The pane keeps its own name, window, smallest size and minimise
    // button (laid out as the caption's pin button) whatever the text named.
    loaded.Name(kWebToolPaneName).MinSize(pane.min_size).MinimizeButton(true).PinButton(true);
    // Window pointers are not part of the text and must come from the live pane, or the entry
    // would no longer belong to the tool's window.
    loaded.window = window;
    loaded.frame = pane.frame;
    // pane refers to the manager's own entry, so this assignment is what puts the loaded state in
    // force.
    pane = loaded;
    // The perspective hides the panes it does not name; only the centre can
    // be such a pane, and it is put back below.
    const bool centreShown = centre_ != nullptr && centre_->IsShown();
    // Passing false holds back the manager's update, so the centre's visibility is restored before
    // the single Update below lays everything out.
    if (manager_.LoadPerspective(perspective, false) && centre_ != nullptr)
      manager_.GetPane(centre_).Show(centreShown);
  }
  manager_.Update();
  // The depth at the pane's own side among them.
  manager_.SetPaneSideDepths(window, state.sideDepths);
  // A negative number leaves the active tool as it is.
  if (state.tab >= 0) webTool_->SetActiveTool(state.tab);
}

void CQVWorkspaceDummyFrame::SaveWebToolState() {
  CQVWorkspaceHost* host = GetWorkspaceHost();
  if (webTool_ == nullptr || host == nullptr) return;
  wxWindow* window = webTool_->GetPaneWindow();
  wxAuiPaneInfo& pane = manager_.GetPane(window);
  // For a window it does not manage, the manager answers an entry that is not ok. Stopping here
  // keeps the state saved earlier instead of overwriting it with a layout that lacks the pane.
  if (!pane.IsOk()) return;
  host->WriteProfileString(kDockingSection, kPaneEntry, manager_.SavePaneInfo(pane));
  host->WriteProfileString(kDockingSection, kDockingEntry, manager_.SavePerspective());
  host->WriteProfileString(kDockingSection, kDepthEntry,
                           wxString::Format("%d", manager_.GetPaneDepth(window)));
  host->WriteProfileString(kDockingSection, kSideDepthsEntry,
                           WebToolDockingState::SideDepthsText(manager_.GetPaneSideDepths(window)));
  const int tab = webTool_->GetActiveTool();
  // Without an active tool the entry written earlier stays in the profile.
  if (tab >= 0) host->WriteProfileString(kDockingSection, kTabEntry, wxString::Format("%d", tab));
}

void CQVWorkspaceDummyFrame::PlaceWindows() {
  wxWindow* view = GetActiveView();
  // The active view counts only when it is a direct child with the main pane id. Views of several
  // modes are created with that id, so the search below, which takes the first match in child
  // order, is just the fallback.
  if (view == nullptr || view->GetParent() != this || view->GetId() != AFX_IDW_PANE_FIRST) {
    view = nullptr;
    for (wxWindow* child : GetChildren()) {
      if (child->GetId() == AFX_IDW_PANE_FIRST && !child->IsTopLevel()) {
        view = child;
        break;
      }
    }
  }
  // An unchanged centre keeps its manager entry; detaching and adding it again would reset that
  // entry.
  if (view == nullptr || view == centre_) return;
  // Detaching makes the manager forget the window without destroying it, so the old view stays a
  // child of the frame and can be shown again.
  if (centre_ != nullptr) manager_.DetachPane(centre_);
  manager_.AddPane(view, wxAuiPaneInfo().Name(kCentrePaneName).CenterPane());
  centre_ = view;
}

void CQVWorkspaceDummyFrame::RecalcLayout(bool) {
  // The manager must know the new centre before Update works out the sizes.
  PlaceWindows();
  manager_.Update();
}

bool CQVWorkspaceDummyFrame::Layout() {
  // The manager's sizer, as the manager built it.
  return wxPanel::Layout();
}

CQVWorkspace* CQVWorkspaceDummyFrame::GetView(std::int32_t mode) const {
  return mode >= 0 && mode <= 2 ? views_[mode] : nullptr;
}

CQVWorkspace* CQVWorkspaceDummyFrame::MakeView(std::int32_t mode) {
  // Every mode other than Design and View ends at Compare, so the caller has to check the range
  // first. The casts below rely on all three classes deriving from CQVWorkspace.
  const wxClassInfo* viewClass = mode == kWorkspaceModeDesign ? wxCLASSINFO(CQVWorkspaceDesign)
                                 : mode == kWorkspaceModeView ? wxCLASSINFO(CQVWorkspaceView)
                                                              : wxCLASSINFO(CQVWorkspaceCompare);
  if (GetChildView() == nullptr) {
    // The frame's first view: made the active view and laid out at once.
    if (!CreateChildView(viewClass, false)) return nullptr;
    return static_cast<CQVWorkspace*>(GetChildView());
  }
  auto* view = static_cast<CQVWorkspace*>(CView::CreateByClass(viewClass));
  // The new view starts at the size of the centre it is to take over, or of the client area while
  // there is no centre.
  const wxSize size = centre_ != nullptr ? centre_->GetSize() : GetClientSize();
  if (!view->Create(this, AFX_IDW_PANE_FIRST, wxPoint(0, 0), size)) {
    delete view;
    return nullptr;
  }
  // Shown by SwitchView, which hands it the current view's place.
  view->Hide();
  return view;
}

void CQVWorkspaceDummyFrame::OnSetWorkspaceMode(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  CQVContext& context = CQVContext::Instance();
  CQVWorkspaceChange change;
  change.previousTab = tabKey_;
  // Read before the mode is overwritten below; otherwise a switch in the current tab would report
  // the new mode as the previous one. Going from mode 0 to mode 2 gives previousMode 0 and newMode
  // 2, with the same tab key on both sides.
  change.previousMode = context.GetCurrentTab()->mode;
  change.newTab = tabKey_;
  const utl::LParam mode = message.GetLParam();
  change.newMode = static_cast<std::int32_t>(mode);
  // Tests the number as received rather than the narrowed copy, and guards the index into views_.
  if (mode < kWorkspaceModeDesign || mode > kWorkspaceModeCompare) return;

  // A reference to the slot, so the assignment below stores the new view. If making it fails, the
  // slot stays null and the next message tries again.
  CQVWorkspace*& view = views_[mode];
  if (view == nullptr) {
    view = MakeView(static_cast<std::int32_t>(mode));
    if (view == nullptr) return;
    view->SetContext({tabKey_, static_cast<std::int32_t>(mode)});
  }
  // Asking for the mode already shown ends here, without a switch and without a change message.
  if (view == current_) return;

  // The first view has no predecessor to exchange with, so it is made active and RecalcLayout
  // docks it as the centre.
  if (current_ == nullptr) {
    SetActiveView(view, true);
    RecalcLayout(true);
  } else {
    SwitchView(current_, view, this);
  }
  current_ = view;
  // Reached only after the switch, so a view that could not be made leaves the recorded mode
  // alone.
  context.GetTab(tabKey_)->mode = static_cast<std::int32_t>(mode);

  // wParam must hold the address of a wxEvtHandler as a number; with 0 the switch still happens
  // but nobody is told.
  auto* notified = reinterpret_cast<wxEvtHandler*>(message.GetWParam());
  if (notified != nullptr)
    utl::SendPrivateMessage(notified, utl::WM_QV_WORKSPACECHANGED, 0, utl::CopyOf(change));
}
