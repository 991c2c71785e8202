/*
 * Shows the engines side by side in columns under a painted caption. The first SetContext makes
 * the views, lays them out and then attaches them; each one loads the address after its engine
 * reports ready. The address and the engineShown flags live in the workspace's shared record, and
 * the caption is read from it at each paint, so changes made here end in a repaint.
 */
#include "app/workspaces/workspace_view_standin.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "app/controls/menu_resources.h"
#include "app/utl/string_table.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/context.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_messages.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceViewBrowserView, CQVBrowserViewBase);

namespace {

// Room above the browser views for the panel's caption.
constexpr int kCaptionHeight = 36;
// The ribbon command of engine index 0; the main frame gives the first ten
// engines a command each.
constexpr int kFirstEngineCommand = 32784;
// Bounds the command ids to 32784 up to 32793, for engine indexes 0 to 9.
constexpr int kEngineCommandCount = 10;

}  // namespace

CQVWorkspaceViewBrowserView::CQVWorkspaceViewBrowserView() = default;

bool CQVWorkspaceViewBrowserView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name) {
  if (!CQVBrowserViewBase::Create(parent, id, pos, size, style, name)) return false;
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceViewBrowserView::OnBrowserReady, this,
       WM_QV_ENGINE_BROWSERREADY);
  Bind(wxEVT_CONTEXT_MENU, &CQVWorkspaceViewBrowserView::OnContextMenu, this);
  Bind(wxEVT_MENU, &CQVWorkspaceViewBrowserView::OnClose, this, ID_CLOSE_PANE);
  return true;
}

void CQVWorkspaceViewBrowserView::OnBrowserReady(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  // A report from a listener that is no longer current is answered with 0 and otherwise ignored.
  if (!IsCurrentListener(message)) return;
  SetBrowserCreated(true);
  utl::PostPrivateMessage(this, WM_QV_LOADURL);
}

void CQVWorkspaceViewBrowserView::OnContextMenu(wxContextMenuEvent&) {
  TrackContextMenu(IDR_IMAGE_VIEW);
}

void CQVWorkspaceViewBrowserView::OnClose(wxCommandEvent&) {
  const int index = GetEngineIndex();
  wxWindow* main = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
  // With no top window there is nobody to take the command, and an index outside 0 to 9 would give
  // the id of something else.
  if (main == nullptr || index < 0 || index >= kEngineCommandCount) return;
  // Engine 3 gives 32784 + 3 = 32787, the same menu event its ribbon button would cause.
  auto* command = new wxCommandEvent(wxEVT_MENU, kFirstEngineCommand + index);
  command->SetEventObject(main);
  // The queue takes ownership of the event and delivers it later, so it must be on the heap and
  // must not be deleted here.
  wxQueueEvent(main, command);
}

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceView, CQVWorkspace);

CQVWorkspaceView::CQVWorkspaceView() = default;

bool CQVWorkspaceView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                              long style, const wxString& name) {
  if (!CQVWorkspace::Create(parent, id, pos, size, style, name)) return false;
  Bind(wxEVT_PAINT, &CQVWorkspaceView::OnPaint, this);
  return true;
}

void CQVWorkspaceView::SetContext(const CQVWorkspaceKey& key) {
  CQVWorkspace::SetContext(key);
  // The columns are built once; a later call stops here, so no second set of views appears.
  if (!browserViews_.empty()) return;
  // The caption stays readable above the columns.
  auto* columns = new wxBoxSizer(wxHORIZONTAL);
  // The engine index of each view made, parallel to browserViews_ and rulers_. If engine 1 of
  // three fails, it holds 0, 2, and the second view is still attached as engine 2.
  std::vector<int> engines;
  for (std::size_t i = 0; i < GetBrowserEngineCount(); ++i) {
    auto* rulers = new CQVRulers;
    auto* view =
        dynamic_cast<CQVBrowserViewBase*>(rulers->Create(this, wxCLASSINFO(CQVWorkspaceViewBrowserView)));
    if (view == nullptr) continue;
    // Equal columns whatever the windows inside ask for: an engine's socket
    // asks for the whole browser size, and a column must never take it.
    rulers->SetMinSize(wxSize(0, 0));
    rulers_.push_back(rulers);
    browserViews_.push_back(view);
    engines.push_back(static_cast<int>(i));
    // Equal proportions share the width: 900 pixels over three columns give 300 each, 298 of them
    // for the rulers after the one-pixel borders.
    columns->Add(rulers, 1, wxEXPAND | wxLEFT | wxRIGHT, 1);
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->AddSpacer(kCaptionHeight);
  sizer->Add(columns, 1, wxEXPAND);
  SetSizer(sizer);
  Layout();
  // Attached once laid out: each engine browser is made at its view's size.
  for (std::size_t i = 0; i < browserViews_.size(); ++i)
    browserViews_[i]->Attach(key, engines[i], rulers_[i]);
}

void CQVWorkspaceView::ToggleEngine(int engineIndex) {
  // Writes straight into the shared record; any nonzero value counts as shown and becomes 0. The
  // index must lie within engineShown.
  std::int32_t& shown = GetContextData(key_)->settings->engineShown[engineIndex];
  shown = shown != 0 ? 0 : 1;
  Refresh();
}

void CQVWorkspaceView::ImportDesignPage() {
  SyncWorkspaceUrl();
  // The import may have changed the address, which the caption picks up only when painted again.
  Refresh();
}

wxString CQVWorkspaceView::GetCaption() const {
  // While no tab is set the record is not looked up, and the caption ends after the colon.
  const wxString url = key_.tab >= 0 ? GetContextData(key_)->settings.GetUrl() : wxString();
  return utl::LoadString(542) + ": " + url;
}

void CQVWorkspaceView::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetTextForeground(GetForegroundColour());
  dc.DrawText(GetCaption(), 12, 12);
}
