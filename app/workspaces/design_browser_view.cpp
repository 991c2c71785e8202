/*
 * Turns an engine browser's messages into work on this view and on the tab's web tool pane. Once
 * the browser is ready the view posts a load of the page and restores the content offset; a load
 * start asks for the inspected node's layout, and a completed page gets its mark back. Selected
 * elements and console lines pass on to the tool pane, which is looked up anew each time because
 * it may be absent. Offsets live in the shared layout, keyed by engine, so they outlast the
 * browser.
 */
#include "app/workspaces/design_browser_view.h"

#include "app/controls/menu_resources.h"
#include "app/workspaces/browser_listener.h"
#include "app/workspaces/context.h"
#include "app/workspaces/design_layout.h"
#include "app/workspaces/qv_frame.h"
#include "app/workspaces/web_tool_pane.h"
#include "app/workspaces/workspace_messages.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceDesignBrowserView, CQVBrowserViewBase);

namespace {

// The pane exists as a window and is shown.
bool IsPaneWindowShown(IQVWebToolPane* pane) {
  return pane != nullptr && pane->GetPaneWindow()->GetHandle() != nullptr && pane->IsPaneShown();
}

}  // namespace

CQVWorkspaceDesignBrowserView::CQVWorkspaceDesignBrowserView() = default;

bool CQVWorkspaceDesignBrowserView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxString& name) {
  if (!CQVBrowserViewBase::Create(parent, id, pos, size, style, name)) return false;
  // Bound after the base's handler, so these run before it; what they do
  // not finish they skip on to it.
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceDesignBrowserView::OnBrowserReady, this,
       WM_QV_ENGINE_BROWSERREADY);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceDesignBrowserView::OnDocumentComplete, this,
       WM_QV_ENGINE_DOCUMENTCOMPLETE);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceDesignBrowserView::OnLoadStarted, this,
       WM_QV_ENGINE_LOADSTARTED);
  // The handlers for selection, console and click messages do not skip, so those messages end here
  // and do not reach the base.
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceDesignBrowserView::OnElementSelected, this,
       WM_QV_ENGINE_ELEMENTSELECTED);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceDesignBrowserView::OnConsoleMessage, this,
       WM_QV_ENGINE_CONSOLEMESSAGE);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceDesignBrowserView::OnLeftClick, this, WM_QV_ENGINE_LEFTCLICK);
  Bind(wxEVT_LEFT_DOWN, &CQVWorkspaceDesignBrowserView::OnLeftDown, this);
  Bind(wxEVT_CONTEXT_MENU, &CQVWorkspaceDesignBrowserView::OnContextMenu, this);
  Bind(wxEVT_MENU, &CQVWorkspaceDesignBrowserView::OnClose, this, ID_CLOSE_PANE);
  Bind(wxEVT_MENU, &CQVWorkspaceDesignBrowserView::OnInspectElement, this, ID_INSPECT_ELEMENT);
  Bind(wxEVT_UPDATE_UI, &CQVWorkspaceDesignBrowserView::OnUpdateInspectElement, this, ID_INSPECT_ELEMENT);
  return true;
}

void CQVWorkspaceDesignBrowserView::SetContentOffset(const wxPoint& offset) {
  // Only stores the offset, replacing an earlier one for this engine; OnBrowserReady applies it
  // when a browser next becomes ready. Without a layout nothing is kept.
  if (layout_ != nullptr) layout_->offsets[GetEngineIndex()] = offset;
}

// Moves the stored offset to the new engine's key, so the pane keeps its position across the
// switch: {1: (10, 20)} becomes {2: (10, 20)} when going from 1 to 2. This comes before the base
// call, while GetEngineIndex still gives the old engine.
void CQVWorkspaceDesignBrowserView::RecreateBrowser(int engineIndex) {
  if (layout_ != nullptr) {
    const auto found = layout_->offsets.find(GetEngineIndex());
    if (found != layout_->offsets.end()) {
      // Copied first, because erase destroys the entry that found points to.
      const wxPoint offset = found->second;
      layout_->offsets.erase(found);
      layout_->offsets[engineIndex] = offset;
    }
  }
  CQVBrowserViewBase::RecreateBrowser(engineIndex);
}

IQVWebToolPane* CQVWorkspaceDesignBrowserView::GetWebToolPane() const {
  const CQVWorkspaceKey key = GetWorkspaceKey();
  // GetTab would make a record for a tab that is gone, so HasTab is asked first. A negative tab
  // key counts as no tab.
  if (key.tab < 0 || !CQVContext::Instance().HasTab(key.tab)) return nullptr;
  return CQVContext::Instance().GetTab(key.tab)->webToolPane;
}

bool CQVWorkspaceDesignBrowserView::IsWebToolShown() const {
  return IsPaneWindowShown(GetWebToolPane());
}

void CQVWorkspaceDesignBrowserView::OnBrowserReady(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  // A message that fails this test must not mark the browser created or start a load.
  if (!IsCurrentListener(message)) return;
  SetBrowserCreated(true);
  if (IQVWebToolPane* pane = GetWebToolPane()) pane->AttachDocumentToBrowser(GetBrowser());
  // Posted rather than run at once, so the offset below is in place before the load is handled.
  utl::PostPrivateMessage(this, WM_QV_LOADURL);
  if (layout_ == nullptr) return;
  const auto found = layout_->offsets.find(GetEngineIndex());
  if (found == layout_->offsets.end()) return;
  SetBaseOffset(found->second);
  UpdatePositionAndSize();
  ShowBaseOffsetX();
  ShowBaseOffsetY();
}

void CQVWorkspaceDesignBrowserView::OnDocumentComplete(utl::PrivateMessageEvent& message) {
  if (!IsCurrentListener(message)) {
    message.SetResult(0);
    return;
  }
  // The base completes the page first; the mark follows once it has.
  message.Skip();
  // Runs from a later pass of the event loop, so the pane and the mark flag are read then, not
  // captured now. wxWidgets drops the pending call if this view is destroyed first.
  CallAfter([this] {
    CQVContext& context = CQVContext::Instance();
    // The shown test and the mark flag come from the current tab and workspace, but the node comes
    // from this view's own tab, so that pane is tested for null separately.
    if (!IsPaneWindowShown(context.GetCurrentTab()->webToolPane)) return;
    CQVViewLists* lists = context.GetCurrentViewLists();
    if (lists == nullptr) return;
    std::int32_t marked = 0;
    {
      // Held only while the flag is read; the marking below runs without the lock.
      std::lock_guard<std::recursive_mutex> lock(lists->browserViews.GetLock());
      marked = lists->browserViews.IsElementMarked();
    }
    const IQVWebToolPane* pane = GetWebToolPane();
    if (marked != 0 && pane != nullptr && pane->GetInspectedNode() != nullptr)
      MarkHtmlElement(pane->GetInspectedNode());
  });
}

void CQVWorkspaceDesignBrowserView::OnLoadStarted(utl::PrivateMessageEvent& message) {
  // The base sets the load-started flag.
  message.Skip();
  // Skip only flags the event, and the base's handler runs after this one returns, so the layout
  // request goes out first.
  const IQVWebToolPane* pane = GetWebToolPane();
  if (IsWebToolShown() && pane != nullptr && pane->GetInspectedNode() != nullptr)
    RequestLayoutInfo(pane->GetInspectedNode());
}

void CQVWorkspaceDesignBrowserView::OnElementSelected(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  const auto* selection = message.LParamAs<CQVElementSelection>();
  IQVWebToolPane* pane = GetWebToolPane();
  if (selection != nullptr && pane != nullptr) pane->OnElementSelected(*selection);
}

void CQVWorkspaceDesignBrowserView::OnConsoleMessage(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  const auto* line = message.LParamAs<CQVConsoleText>();
  IQVWebToolPane* pane = GetWebToolPane();
  if (line != nullptr && pane != nullptr) pane->AppendOutput(GetBrowserName(), line->text);
}

void CQVWorkspaceDesignBrowserView::OnLeftClick(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  UnmarkUnlessInspecting();
}

void CQVWorkspaceDesignBrowserView::OnLeftDown(wxMouseEvent& event) {
  event.Skip();
  UnmarkUnlessInspecting();
}

// Shared by the engine's click message and the view's own mouse press. While the tool pane is
// inspecting, a click leaves the marks alone; otherwise, or with no pane, the null node goes to
// the workspace's whole list of browser views, not just this one.
void CQVWorkspaceDesignBrowserView::UnmarkUnlessInspecting() {
  const IQVWebToolPane* pane = GetWebToolPane();
  if (pane != nullptr && pane->IsInspecting()) return;
  GetViewLists(GetWorkspaceKey())->browserViews.MarkHtmlElement(nullptr);
}

void CQVWorkspaceDesignBrowserView::OnContextMenu(wxContextMenuEvent&) {
  TrackContextMenu(IDR_DESIGN_VIEW);
}

void CQVWorkspaceDesignBrowserView::OnClose(wxCommandEvent&) {
  // The virtual call leaves closing to the frame. CQVWorkspaceDesignBrowserFrame only posts a
  // command, so this view is not destroyed inside its own menu handler.
  if (auto* frame = dynamic_cast<CQVFrame*>(GetParentFrame())) frame->ClosePane();
}

// Decides whether the menu item is enabled. InspectElement does not call it and tests the browser
// itself instead.
bool CQVWorkspaceDesignBrowserView::CanInspectElement() const {
  if (!IsPageLoaded()) return false;
  const IQVWebToolPane* pane = GetWebToolPane();
  return pane != nullptr && pane->IsDocumentLoaded();
}

void CQVWorkspaceDesignBrowserView::InspectElement() {
  if (!CreatedAndValid()) return;
  // Uses the point kept for the context menu, because by the time the command runs the mouse has
  // moved to the menu item.
  const wxPoint at = GetContextMenuPoint();
  GetBrowser().SelectElementAt(at.x, at.y);
}

void CQVWorkspaceDesignBrowserView::OnInspectElement(wxCommandEvent&) {
  InspectElement();
}

void CQVWorkspaceDesignBrowserView::OnUpdateInspectElement(wxUpdateUIEvent& event) {
  event.Enable(CanInspectElement());
}
