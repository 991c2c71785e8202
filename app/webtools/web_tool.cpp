#include "app/webtools/web_tool.h"

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <vector>

#include "app/controls/ex_docking_manager.h"
#include "app/controls/focus_return.h"
#include "app/controls/native_minimum.h"
#include "app/controls/pane_docking.h"
#include "app/webtools/web_tool_console_frame.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_layout_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/workspaces/workspace.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "engine/statistics/statistics_value.h"

CQVWebTool::CQVWebTool() {
  m_pViewClass = wxCLASSINFO(CQVWebToolTabbedView);
}

CQVWebTool::~CQVWebTool() = default;

bool CQVWebTool::Create(wxWindow* parent, CQVContext::Impl::Data* designRecord, CQVBrowserViewList* list) {
  if (!CChildFrameWnd::Create(parent, wxID_ANY, wxDefaultPosition, wxSize(800, 200))) return false;
  // Not the size it was made at: what the views need, once measured.
  SetMinSize(wxSize(kUnmeasuredMinimumWidth, kUnmeasuredMinimumHeight));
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
  // Another tool may need more room than the one shown.
  tabbedView_->GetTabControl()->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this](wxAuiNotebookEvent& event) {
    event.Skip();
    CallAfter([this] { UpdateMinimumSize(); });
  });
  UpdateMinimumSize();
  return true;
}

wxAuiManager* CQVWebTool::Manager() const {
  return wxAuiManager::GetManager(const_cast<CQVWebTool*>(this));
}

void CQVWebTool::UpdateManager() {
  wxAuiManager* manager = Manager();
  if (auto* docking = dynamic_cast<CExDockingManager*>(manager))
    docking->UpdateFitted();
  else if (manager != nullptr)
    manager->Update();
}

namespace {

// Every window below root that scrolls in the toolkit's scrolled window,
// with its size and smallest size now. The pages of a row of tabs count
// whichever is shown (each is laid out as the shown one); below them a
// hidden window (a view its frame does not show now, never laid out)
// does not.
void CollectViews(const wxWindow* root, std::vector<PaneDocking::View>& views) {
  const bool pages = dynamic_cast<const wxAuiNotebook*>(root) != nullptr;
  for (const wxWindow* child : root->GetChildren()) {
    if (child->IsTopLevel() || (!pages && !child->IsShown())) continue;
    const wxSize minimum = NativeScrollMinimum(child);
    if (minimum.x > 0 || minimum.y > 0) views.push_back({child->GetSize(), minimum});
    CollectViews(child, views);
  }
}

}  // namespace

wxSize CQVWebTool::UpdateMinimumSize() {
  std::vector<PaneDocking::View> views;
  CollectViews(this, views);
  const wxSize measured = PaneDocking::Minimum(GetClientSize(), views);
  // A pane whose views were never laid out keeps what it had.
  if (measured.x <= 0 || measured.y <= 0) return GetMinSize();
  minimumMeasured_ = true;
  if (measured == GetMinSize()) return measured;
  SetMinSize(measured);
  wxAuiManager* manager = Manager();
  wxAuiPaneInfo* pane = manager != nullptr ? &manager->GetPane(this) : nullptr;
  if (pane != nullptr && pane->IsOk()) {
    pane->MinSize(measured);
    const wxSize size = GetSize();
    if (pane->IsShown() && pane->IsDocked() && (size.x < measured.x || size.y < measured.y))
      CallAfter([this] { UpdateManager(); });
    // A floating frame took the smallest size the pane had when it floated.
    if (pane->IsFloating() && pane->frame != nullptr) pane->frame->SetMinClientSize(measured);
  }
  return measured;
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
        UpdateMinimumSize();
        pane.Show();
        UpdateManager();
      }
      // A floating pane comes back in front of the main window.
      if (pane.IsFloating() && pane.frame != nullptr) pane.frame->Raise();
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
      UpdateManager();
      GiveKeyboardToPage();
      return;
    }
  }
  Hide();
}

void CQVWebTool::GiveKeyboardToPage() {
  wxAuiManager* manager = Manager();
  auto* frame =
      manager != nullptr ? dynamic_cast<CQVWorkspaceDummyFrame*>(manager->GetManagedWindow()) : nullptr;
  CQVWorkspace* page = frame != nullptr ? frame->GetCurrentView() : nullptr;
  // The keyboard the pane held went with its widgets; one elsewhere stays.
  if (page != nullptr && !KeyboardInShownWidget(page)) page->TakeKeyboard();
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
  GiveKeyboardToPage();
}

void CQVWebTool::Unfold() {
  wxAuiManager* manager = Manager();
  if (!folded_ || manager == nullptr) return;
  folded_ = false;
  UpdateMinimumSize();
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
  UpdateManager();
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
  // The views take their sizes from this one after it: measured once they
  // have.
  CallAfter([this] { UpdateMinimumSize(); });
  wxAuiManager* manager = Manager();
  if (manager == nullptr) return;
  const wxAuiPaneInfo& pane = manager->GetPane(this);
  if (!pane.IsOk()) return;
  const bool floating = pane.IsFloating();
  if (wasFloating_ && !floating) OnAfterDock();
  // Taken out of the main window, the pane took its keyboard along: the
  // page gets it once the float is done.
  if (!wasFloating_ && floating) CallAfter([this] { GiveKeyboardToPage(); });
  wasFloating_ = floating;
}

void CQVWebTool::OnAfterDock() {
  CQVWebToolHtmlLayoutView* layout = controller_ ? controller_->GetHtmlLayoutView() : nullptr;
  if (layout != nullptr) layout->ScrollToOrigin();
}

void CQVWebTool::SetReopen(std::int32_t reopen) {
  if (controller_) controller_->reopen = reopen;
}

int CQVWebTool::GetActiveTool() const {
  return tabbedView_ != nullptr ? tabbedView_->GetActiveTab() : -1;
}

void CQVWebTool::SetActiveTool(int tab) {
  if (tabbedView_ != nullptr) tabbedView_->SetActiveTab(tab);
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

void CQVWebTool::SetLayoutViewport(const css::CssViewport& viewport) {
  if (controller_) controller_->SetLayoutViewport(viewport);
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
