/*
 * Builds a tab's pane window, a tabbed view filling it and a controller behind it, and shows or
 * hides the pane through the docking manager when one manages it. Requests about the page go on to
 * the controller, its inspector or its layout view, while console text goes to the tabbed view's
 * console frame. Until Create succeeds both pointers are null, so these requests do nothing and
 * the queries return false or null.
 */
#include "app/webtools/web_tool_standin.h"

#include <wx/aui/framemanager.h>
#include <wx/sizer.h>

#include "app/webtools/web_tool_console_frame_standin.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_tabbed_view_standin.h"
#include "engine/statistics/statistics_value.h"

CQVWebTool::CQVWebTool() = default;

// Defined here because the unique_ptr needs the controller's complete type to delete it, and the
// header just forward-declares that type.
CQVWebTool::~CQVWebTool() = default;

bool CQVWebTool::Create(wxWindow* parent, CQVContext::Impl::Data* designRecord, CQVBrowserViewList* list) {
  if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxSize(800, 200))) return false;
  SetName("WebTool");
  tabbedView_ = new CQVWebToolTabbedView(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tabbedView_, 1, wxEXPAND);
  SetSizer(sizer);
  controller_.reset(new CQVWebToolController(this, designRecord, list));
  // Linking comes last, since it needs both the tabbed view and the controller to exist.
  tabbedView_->AttachController(controller_.get());
  return true;
}

void CQVWebTool::TurnOn() {
  qvengine::get_statistics_value(u"webtool_turn_on_n")++;
  Refresh();
}

void CQVWebTool::Refresh() {
  ShowPane();
  if (controller_) controller_->TurnOn();
}

void CQVWebTool::ShowPane() {
  if (wxAuiManager* manager = wxAuiManager::GetManager(this)) {
    wxAuiPaneInfo& pane = manager->GetPane(this);
    // GetPane returns a pane info that fails IsOk when the manager doesn't know this window. Show
    // merely sets a flag in that info; Update is what lays the frame out again.
    if (pane.IsOk() && !pane.IsShown()) {
      pane.Show();
      manager->Update();
      return;
    }
    // A managed pane that is already shown needs nothing; the window's own Show below serves an
    // unmanaged one.
    if (pane.IsOk()) return;
  }
  Show();
}

void CQVWebTool::HidePane() {
  if (wxAuiManager* manager = wxAuiManager::GetManager(this)) {
    wxAuiPaneInfo& pane = manager->GetPane(this);
    if (pane.IsOk()) {
      pane.Hide();
      manager->Update();
      return;
    }
  }
  Hide();
}

bool CQVWebTool::IsPaneShown() const {
  auto* self = const_cast<CQVWebTool*>(this);
  if (wxAuiManager* manager = wxAuiManager::GetManager(self)) {
    wxAuiPaneInfo& pane = manager->GetPane(self);
    if (pane.IsOk()) return pane.IsShown();
  }
  return IsShown();
}

void CQVWebTool::SetReopen(std::int32_t reopen) {
  if (controller_) controller_->reopen = reopen;
}

void CQVWebTool::Navigate(const wxString& url) {
  if (controller_) controller_->Navigate(url);
}

void CQVWebTool::AttachDocumentToBrowser(qvengine::Browser& browser) {
  if (controller_) controller_->AttachDocumentToBrowser(browser);
}

bool CQVWebTool::IsDocumentLoaded() const {
  return controller_ && controller_->IsDocumentLoaded();
}

void CQVWebTool::RefreshLayoutView(bool flag) {
  if (controller_) controller_->GetHtmlLayoutView().Refresh(flag);
}

const html::HtmlNode* CQVWebTool::GetInspectedNode() const {
  return controller_ ? controller_->GetHtmlInspector().GetInspectedNode() : nullptr;
}

bool CQVWebTool::IsInspecting() const {
  return controller_ && controller_->GetHtmlInspector().inspectMode != 0;
}

void CQVWebTool::OnElementSelected(const html::HtmlNode* node, int source) {
  if (controller_) controller_->GetHtmlInspector().OnElementSelected(node, source);
}

void CQVWebTool::AppendOutput(const wxString& browserName, const wxString& text) {
  CQVWebToolConsoleFrame* console = tabbedView_ != nullptr ? tabbedView_->GetConsoleFrame() : nullptr;
  if (console != nullptr) console->AppendOutput(browserName, text);
}
