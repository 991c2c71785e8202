/*
 * Ties one engine pane's title bar, browser box and view to a cell of the Design layout. Create
 * builds the bars and binds the events, and Attach must follow it to name the engine, start the
 * view and join the frame list. After that the drop-down refills the box and a choice in it swaps
 * the engine. The workspace's engineShown map, the layout's pane entry and the view's engine index
 * describe the same choice, so a switch updates them together.
 */
#include "app/workspaces/design_browser_frame.h"

#include "app/controls/qv_title_bar.h"
#include "app/controls/tb_combo_box.h"
#include "app/controls/tool_bar_resources.h"
#include "app/utl/module_text.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/context.h"
#include "app/workspaces/design_browser_view.h"
#include "app/workspaces/design_layout.h"
#include "engine/plugin_provider.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceDesignBrowserFrame, CQVWorkspaceDesignFrame);

namespace {

// The display name of an engine: its provider's browser name in the
// program's engine table (the main frame's engine list); empty outside it.
wxString EngineName(int engineIndex) {
  qvengine::PluginProvider* provider = GetBrowserEngine(engineIndex);
  return provider != nullptr ? utl::ToWxString(provider->browser_name()) : wxString();
}

}  // namespace

CQVWorkspaceDesignBrowserFrame::CQVWorkspaceDesignBrowserFrame() {
  m_pViewClass = wxCLASSINFO(CQVWorkspaceDesignBrowserView);
}

CQVWorkspaceDesignBrowserFrame::~CQVWorkspaceDesignBrowserFrame() {
  // A frame that was never attached has nothing to leave. HasTab is asked first because
  // GetViewLists would make a new, empty record for a tab already erased.
  if (inFrameList_) {
    const CQVWorkspaceKey key = GetWorkspaceKey();
    if (CQVContext::Instance().HasTab(key.tab)) GetViewLists(key)->frames.Remove(this);
  }
}

bool CQVWorkspaceDesignBrowserFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                            const wxSize& size, long style, const wxString& name) {
  if (!CQVWorkspaceDesignFrame::Create(parent, id, pos, size, style, name)) return false;
  // The caption stays empty here because the engine is not known until Attach.
  if (!CreateTitleBar(wxString()) ||
      !CreateDesignToolBar(IDR_DESIGN_BROWSER_BAR, IDR_DESIGN_BROWSER_BAR_120, IDR_DESIGN_BROWSER_BAR_LARGE,
                           kBrowserLabelXIndex, true))
    return false;
  CQVWorkspaceDesignToolBar* bar = GetDesignToolBar();
  bar->combo->Bind(wxEVT_COMBOBOX_DROPDOWN, &CQVWorkspaceDesignBrowserFrame::OnDropDown, this);
  bar->combo->Bind(wxEVT_COMBOBOX, &CQVWorkspaceDesignBrowserFrame::OnSelect, this);
  Bind(wxEVT_LEFT_DOWN, &CQVWorkspaceDesignBrowserFrame::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CQVWorkspaceDesignBrowserFrame::OnLeftUp, this);
  // wxWidgets requires a window that captures the mouse to handle losing it, and asserts
  // otherwise. No drag state is kept here, so there is nothing to undo.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
  return true;
}

CQVWorkspaceDesignBrowserView* CQVWorkspaceDesignBrowserFrame::GetBrowserView() const {
  // Null when there is no view or it is of another class, which is why callers test the result.
  return dynamic_cast<CQVWorkspaceDesignBrowserView*>(GetView());
}

int CQVWorkspaceDesignBrowserFrame::GetEngineIndex() const {
  const CQVWorkspaceDesignBrowserView* view = GetBrowserView();
  return view != nullptr ? view->GetEngineIndex() : -1;
}

void CQVWorkspaceDesignBrowserFrame::SetCaption(const wxString& caption) {
  if (CQVTitleBar* title = GetTitleBar()) {
    title->SetCaption(caption);
    title->Refresh();
  }
}

void CQVWorkspaceDesignBrowserFrame::AttachToWorkspace(const CQVWorkspaceKey& key, CQVDesignLayout* layout,
                                                       int cell) {
  Attach(key, layout, cell);
}

void CQVWorkspaceDesignBrowserFrame::Attach(const CQVWorkspaceKey& key, CQVDesignLayout* layout, int cell) {
  SetWorkspaceKey(key);
  layout_ = layout;
  cell_ = cell;
  // With no layout, or no entry at this cell, the pane falls back to engine 0.
  const CQVDesignPaneEntry* entry = layout != nullptr ? layout->PaneAt(cell) : nullptr;
  const int engine = entry != nullptr ? entry->engine : 0;
  const wxString name = EngineName(engine);
  SetCaption(name);
  if (CQVWorkspaceDesignToolBar* bar = GetDesignToolBar(); bar != nullptr && bar->combo != nullptr) {
    bar->combo->Clear();
    bar->combo->Append(name);
    bar->combo->SetSelection(0);
    // Keeps boxEngines_ parallel to the box: item 0 stands for this engine until the first
    // drop-down adds the others.
    boxEngines_.assign(1, engine);
  }
  CQVWorkspaceDesignBrowserView* view = GetBrowserView();
  if (view != nullptr) {
    // The layout goes in before the view is attached, since the view's ready handler looks there
    // for a stored offset.
    view->SetLayout(layout);
    view->Attach(key, engine, GetRulers());
  }
  CQVFrameList& frames = GetViewLists(key)->frames;
  std::int32_t titleBars = 1;
  std::int32_t toolBars = 1;
  {
    // The lock covers only the reading of the two flags; the bars are shown or hidden after it is
    // released.
    std::lock_guard<std::recursive_mutex> lock(frames.GetLock());
    titleBars = frames.AreTitleBarsShown();
    toolBars = frames.AreToolBarsShown();
  }
  ShowTitleBar(titleBars);
  ShowToolBar(toolBars);
  frames.Add(this);
  inFrameList_ = true;
}

void CQVWorkspaceDesignBrowserFrame::ClosePane() {
  PostEngineCommand(GetEngineIndex());
}

// Rebuilds the box and boxEngines_ in step, so an item's position gives its engine. With engines 0
// to 3, this pane on 1 and engineShown {0: 1, 1: 1}, the items are engines 1, 2, 3. The pane's own
// engine must be marked shown, or the loop would list it a second time.
void CQVWorkspaceDesignBrowserFrame::FillBrowserBox() {
  CQVWorkspaceDesignBrowserView* view = GetBrowserView();
  CQVWorkspaceDesignToolBar* bar = GetDesignToolBar();
  if (view == nullptr || bar == nullptr || bar->combo == nullptr) return;
  if (!view->IsBrowserCreated() || !view->GetBrowser().IsValid()) return;
  bar->combo->Clear();
  boxEngines_.clear();
  bar->combo->Append(view->GetBrowserName());
  boxEngines_.push_back(view->GetEngineIndex());
  std::map<std::int32_t, std::int32_t>& shown = GetContextData(GetWorkspaceKey())->settings->engineShown;
  const std::size_t count = GetBrowserEngineCount();
  for (std::size_t i = 0; i < count; ++i) {
    const int engine = static_cast<int>(i);
    // Uses find rather than operator[], so an engine without an entry counts as not shown and no
    // entry is added for it.
    const auto found = shown.find(engine);
    if (found != shown.end() && found->second != 0) continue;
    bar->combo->Append(EngineName(engine));
    boxEngines_.push_back(engine);
  }
  bar->combo->SetSelection(0);
}

void CQVWorkspaceDesignBrowserFrame::SelectBrowserItem(int item) {
  CQVWorkspaceDesignBrowserView* view = GetBrowserView();
  if (view == nullptr || !view->IsBrowserCreated() || !view->GetBrowser().IsValid()) return;
  // Also turns away wxNOT_FOUND (-1), which a box without a selection reports.
  if (item < 0 || item >= static_cast<int>(boxEngines_.size())) return;
  const int next = boxEngines_[static_cast<std::size_t>(item)];
  const int old = view->GetEngineIndex();
  if (next == old) return;
  std::map<std::int32_t, std::int32_t>& shown = GetContextData(GetWorkspaceKey())->settings->engineShown;
  // The map is shared by the workspace's panes. Going from engine 1 to 2 clears 1 and sets 2, so
  // another pane's next drop-down offers 1 and leaves out 2.
  shown[old] = 0;
  shown[next] = 1;
  if (layout_ != nullptr && cell_ >= 0 && cell_ < static_cast<int>(layout_->panes.size()))
    layout_->panes[static_cast<std::size_t>(cell_)].engine = next;
  // The box is not refilled here: its items and boxEngines_ keep their old order, still matching
  // each other, until the next drop-down.
  view->RecreateBrowser(next);
  SetCaption(EngineName(next));
}

void CQVWorkspaceDesignBrowserFrame::OnDropDown(wxCommandEvent& event) {
  event.Skip();
  FillBrowserBox();
}

void CQVWorkspaceDesignBrowserFrame::OnSelect(wxCommandEvent& event) {
  SelectBrowserItem(event.GetSelection());
}

void CQVWorkspaceDesignBrowserFrame::OnLeftDown(wxMouseEvent& event) {
  event.Skip();
  // wxWidgets expects one ReleaseMouse for each CaptureMouse, so a second press must not capture
  // again.
  if (!HasCapture()) CaptureMouse();
}

void CQVWorkspaceDesignBrowserFrame::OnLeftUp(wxMouseEvent& event) {
  event.Skip();
  // The button can come up without a capture, when the press began elsewhere or the capture was
  // lost, and releasing then would assert.
  if (HasCapture()) ReleaseMouse();
}
