#include "app/webtools/web_tool.h"

#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "app/webtools/web_tool_console_frame.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_layout_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "engine/statistics/statistics_value.h"

CQVWebTool::CQVWebTool() {
  m_pViewClass = wxCLASSINFO(CQVWebToolTabbedView);
}

CQVWebTool::~CQVWebTool() = default;

bool CQVWebTool::Create(wxWindow* parent, CQVContext::Impl::Data* designRecord, CQVBrowserViewList* list) {
  if (!CChildFrameWnd::Create(parent, wxID_ANY, wxDefaultPosition, wxSize(800, 200))) return false;
  SetName("WebTool");
  tabbedView_ = dynamic_cast<CQVWebToolTabbedView*>(GetChildView());
  if (tabbedView_ == nullptr) return false;
  controller_.reset(new CQVWebToolController(this, designRecord, list));
  tabbedView_->AttachController(controller_.get());
  // The parent's docking manager reports presses on the pane's buttons; the
  // pane hears them before the manager's own handling.
  if (wxAuiManager* manager = Manager()) {
    manager->Bind(wxEVT_AUI_PANE_CLOSE, &CQVWebTool::OnPaneClose, this);
    manager->Bind(wxEVT_AUI_PANE_BUTTON, &CQVWebTool::OnPaneButton, this);
  }
  Bind(wxEVT_SIZE, &CQVWebTool::OnSize, this);
  return true;
}

wxAuiManager* CQVWebTool::Manager() const {
  return wxAuiManager::GetManager(const_cast<CQVWebTool*>(this));
}

void CQVWebTool::TurnOn() {
  qvengine::get_statistics_value(u"webtool_turn_on_n")++;
  Refresh();
}

void CQVWebTool::Refresh() {
  if (!IsPaneShown()) RestorePane();
  if (controller_) controller_->TurnOn();
}

void CQVWebTool::RestorePane() {
  if (rememberedFold_ && !folded_) {
    Fold();
    return;
  }
  if (!IsPaneShown()) ShowPane();
}

void CQVWebTool::ShowPane() {
  if (wxAuiManager* manager = Manager()) {
    wxAuiPaneInfo& pane = manager->GetPane(this);
    if (pane.IsOk()) {
      if (!pane.IsShown()) {
        pane.Show();
        manager->Update();
      }
      return;
    }
  }
  Show();
}

void CQVWebTool::HidePane() {
  rememberedFold_ = folded_;
  folded_ = false;
  if (wxAuiManager* manager = Manager()) {
    wxAuiPaneInfo& pane = manager->GetPane(this);
    if (pane.IsOk()) {
      pane.Hide();
      if (strip_ != nullptr) manager->GetPane(strip_).Hide();
      manager->Update();
      return;
    }
  }
  Hide();
}

bool CQVWebTool::IsPaneShown() const {
  if (folded_) return true;
  if (wxAuiManager* manager = Manager()) {
    wxAuiPaneInfo& pane = manager->GetPane(const_cast<CQVWebTool*>(this));
    if (pane.IsOk()) return pane.IsShown();
  }
  return IsShown();
}

void CQVWebTool::Fold() {
  wxAuiManager* manager = Manager();
  if (manager == nullptr || !manager->GetPane(this).IsOk()) return;
  folded_ = true;
  manager->GetPane(this).Hide();
  ShowStrip(true);
}

void CQVWebTool::Unfold() {
  wxAuiManager* manager = Manager();
  if (!folded_ || manager == nullptr) return;
  folded_ = false;
  manager->GetPane(this).Show();
  ShowStrip(false);
}

void CQVWebTool::ShowStrip(bool show) {
  wxAuiManager* manager = Manager();
  if (manager == nullptr) return;
  if (show && strip_ == nullptr) {
    // The strip lives beside the pane in the frame's docking manager, with
    // the pane's caption on a button that opens it.
    auto* strip = new wxPanel(GetParent(), wxID_ANY);
    stripButton_ = new wxButton(strip, wxID_ANY, GetName(), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(stripButton_, 0, wxALIGN_CENTER_VERTICAL);
    strip->SetSizerAndFit(sizer);
    stripButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Unfold(); });
    strip_ = strip;
    manager->AddPane(strip_, wxAuiPaneInfo()
                                 .Name(kStripPaneName)
                                 .CaptionVisible(false)
                                 .CloseButton(false)
                                 .Floatable(false)
                                 .Movable(false)
                                 .Resizable(false)
                                 .PaneBorder(false)
                                 .BestSize(strip_->GetBestSize())
                                 .Hide());
  }
  if (strip_ != nullptr) {
    const wxAuiPaneInfo& pane = manager->GetPane(this);
    wxAuiPaneInfo& info = manager->GetPane(strip_);
    // A floating pane folds to the foot of the frame.
    info.Direction(pane.IsFloating() || pane.dock_direction == wxAUI_DOCK_CENTER ? wxAUI_DOCK_BOTTOM
                                                                                 : pane.dock_direction);
    // A layer of its own, outside the pane's: a dock keeps the size it
    // had, and the pane's would give the strip the pane's height.
    info.Layer(pane.dock_layer + 1).Show(show);
  }
  manager->Update();
}

void CQVWebTool::OnPaneClose(wxAuiManagerEvent& event) {
  if (event.GetPane() == nullptr || event.GetPane()->window != this) {
    event.Skip();
    return;
  }
  // The pane is never destroyed by its close button, only hidden.
  event.Veto();
  HidePane();
  if (controller_) controller_->reopen = 0;
}

void CQVWebTool::OnPaneButton(wxAuiManagerEvent& event) {
  // The caption's minimise button is laid out as its pin button (the
  // manager would float the pane for it: that press goes no further).
  if (event.GetPane() == nullptr || event.GetPane()->window != this ||
      (event.GetButton() != wxAUI_BUTTON_MINIMIZE && event.GetButton() != wxAUI_BUTTON_PIN)) {
    event.Skip();
    return;
  }
  Fold();
}

void CQVWebTool::OnSize(wxSizeEvent& event) {
  event.Skip();
  wxAuiManager* manager = Manager();
  if (manager == nullptr) return;
  const wxAuiPaneInfo& pane = manager->GetPane(this);
  if (!pane.IsOk()) return;
  const bool floating = pane.IsFloating();
  if (wasFloating_ && !floating) OnAfterDock();
  wasFloating_ = floating;
}

void CQVWebTool::OnAfterDock() {
  CQVWebToolHtmlLayoutView* layout = controller_ ? controller_->GetHtmlLayoutView() : nullptr;
  if (layout != nullptr) layout->ScrollToOrigin();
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
  CQVWebToolHtmlLayoutView* layout = controller_ ? controller_->GetHtmlLayoutView() : nullptr;
  if (layout != nullptr) layout->RefreshLayout(flag);
}

const html::HtmlNode* CQVWebTool::GetInspectedNode() const {
  return controller_ ? controller_->GetHtmlInspector().GetInspectedNode() : nullptr;
}

bool CQVWebTool::IsInspecting() const {
  return controller_ && controller_->GetHtmlInspector().IsInspectMode();
}

void CQVWebTool::OnElementSelected(const CQVElementSelection& selection) {
  if (controller_) controller_->GetHtmlInspector().OnElementSelected(selection);
}

void CQVWebTool::AppendOutput(const wxString& browserName, const wxString& text) {
  CQVWebToolConsoleFrame* console = controller_ ? controller_->GetConsoleFrame() : nullptr;
  if (console != nullptr) console->AppendOutput(browserName, text);
}
