/*
 * Builds the pane's tool bar, connects the pane with the controller's inspector and passes the
 * bar's commands on. Create makes the tree and the bar without knowing a controller;
 * AttachController brings it and then fills the target box. From then on a chosen target goes to
 * the inspector first and to the controller second, while the inspect toggle goes to the browser
 * view list. The command handlers and FillTargetBox can run before a controller is attached and
 * test for it.
 */
#include "app/webtools/web_tool_html_main_frame.h"

#include <wx/sizer.h>

#include "app/controls/control_ids.h"
#include "app/controls/qv_tool_bar.h"
#include "app/controls/tb_combo_box.h"
#include "app/controls/tb_static.h"
#include "app/controls/tool_bar_resources.h"
#include "app/utl/module_text.h"
#include "app/utl/string_table.h"
#include "app/webtools/html_inspector.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_main_view.h"
#include "app/workspaces/browser_view_list.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/settings.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolHtmlMainFrame, CChildFrameWnd);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolHtmlMainViewFrame, CViewFrameWnd);

namespace {

// The window id of a bar slot's control: window ids stay below 0x8000.
constexpr int HtmlBarWindowId(int command) {
  // For example, 32965 becomes 197.
  return command - 0x8000;
}

// The label goes in first, so that the box lands directly behind it.
constexpr int kLabelSlot = 2;
constexpr int kTargetSlot = 3;

}  // namespace

CQVWebToolHtmlMainFrame::CQVWebToolHtmlMainFrame() {
  // Has to be set before Create, which expects its base call to have made the element tree from
  // this class.
  m_pViewClass = wxCLASSINFO(CQVWebToolHtmlMainView);
}

bool CQVWebToolHtmlMainFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style, const wxString& name) {
  if (!CChildFrameWnd::Create(parent, id, pos, size, style, name)) return false;
  if (GetElementTree() == nullptr) return false;
  bar_ = new CQVToolBar;
  if (!bar_->CreateForDpi(this, IDR_WEBTOOL_HTML_BAR, IDR_WEBTOOL_HTML_BAR_120, IDR_WEBTOOL_HTML_BAR_LARGE,
                          12, 12))
    return false;
  // Inspect Elements shows its state pressed in.
  if (wxAuiToolBarItem* inspect = bar_->FindTool(ID_WEBTOOL_INSPECT_ELEMENTS)) inspect->SetKind(wxITEM_CHECK);
  label_ = InsertToolBarLabel(*bar_, utl::LoadString(639) + ":", 0, kLabelSlot,
                              HtmlBarWindowId(ID_WEBTOOL_TARGET_LABEL));
  target_ = InsertToolBarComboBox(*bar_, HtmlBarWindowId(ID_WEBTOOL_TARGET), wxCB_READONLY, kTargetSlot,
                                  ToolBarComboBoxWidthForText(*bar_, kTargetBoxWidth));
  if (label_ == nullptr || target_ == nullptr) return false;
  // Realize lays out the tools present when it is called, so it comes after the label and the box
  // are in.
  bar_->Realize();
  RecalcLayout(true);

  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnInspectElements(); }, ID_WEBTOOL_INSPECT_ELEMENTS);
  Bind(wxEVT_UPDATE_UI, &CQVWebToolHtmlMainFrame::OnUpdateInspectElements, this, ID_WEBTOOL_INSPECT_ELEMENTS);
  Bind(
      wxEVT_UPDATE_UI,
      [this](wxUpdateUIEvent& event) {
        CQVWebToolHtmlMainView* tree = GetElementTree();
        event.Enable(tree != nullptr && tree->CanFind());
      },
      ID_EDIT_FIND);
  target_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnTargetChanged(); });
  // GTK reports the list's opening as it opens: the targets known now.
  target_->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& event) {
    event.Skip();
    FillTargetBox();
  });
  return true;
}

void CQVWebToolHtmlMainFrame::PlaceWindows() {
  CChildFrameWnd::PlaceWindows();
  wxBoxSizer* sizer = GetFrameSizer();
  // Layout can run before the bar exists and again afterwards; the tests keep a missing bar out
  // and a present one from being inserted twice.
  if (sizer != nullptr && bar_ != nullptr && sizer->GetItem(bar_) == nullptr)
    sizer->Insert(0, bar_, 0, wxEXPAND);
}

CQVWebToolHtmlMainView* CQVWebToolHtmlMainFrame::GetElementTree() const {
  return dynamic_cast<CQVWebToolHtmlMainView*>(GetChildView());
}

// The controller must not be null. It is stored before FillTargetBox, which would otherwise return
// at once.
void CQVWebToolHtmlMainFrame::AttachController(CQVWebToolController* controller) {
  m_pController = controller;
  CQVHtmlInspector& inspector = controller->GetHtmlInspector();
  inspector.m_pMainFrame = this;
  if (CQVWebToolHtmlMainView* tree = GetElementTree()) {
    tree->SetController(controller);
    inspector.m_pElementTree = tree;
  }
  FillTargetBox();
}

void CQVWebToolHtmlMainFrame::FillTargetBox() {
  if (target_ == nullptr || m_pController == nullptr) return;
  CQVHtmlInspector& inspector = m_pController->GetHtmlInspector();
  // Comes before the loop, which asks the inspector for its target.
  inspector.MatchStoredTarget();
  // Clearing also drops the selection, so the loop looks for the chosen target again.
  target_->Clear();
  int chosen = wxNOT_FOUND;
  for (auto range = settings::get_registered_css_targets(); range->has_current(); range->advance()) {
    const html::ConditionTarget& target = range->current();
    const int index = target_->Append(utl::ToWxString(target.description()));
    // The item holds the address of the registered target, not a copy, so the target has to
    // outlive the item. OnTargetChanged reads it back.
    target_->SetClientData(index, const_cast<html::ConditionTarget*>(&target));
    // Compared by value, not by address. If several targets are equal, the last one is selected.
    if (inspector.TargetChosen() && inspector.GetTarget() != nullptr && *inspector.GetTarget() == target)
      chosen = index;
  }
  if (chosen != wxNOT_FOUND) {
    target_->SetSelection(chosen);
  } else {
    // The stored text, as the box's own search finds it: a case-insensitive
    // prefix, from the second item on, round to the first.
    target_->SelectString(0, inspector.GetTargetFilter());
  }
}

void CQVWebToolHtmlMainFrame::OnInspectElements() {
  qvengine::get_statistics_value(u"webtool_html_inspect_n")++;
  // The mode flips even without a controller or a list; the engines are told only when there is a
  // list.
  m_bInspectMode = m_bInspectMode != 0 ? 0 : 1;
  if (m_pController != nullptr) {
    if (CQVBrowserViewList* list = m_pController->GetBrowserViewList())
      list->SetElementMarkingListening(m_bInspectMode);
  }
}

void CQVWebToolHtmlMainFrame::OnUpdateInspectElements(wxUpdateUIEvent& event) {
  CQVBrowserViewList* list = m_pController != nullptr ? m_pController->GetBrowserViewList() : nullptr;
  const bool available = list != nullptr && list->AllLoadsStarted() && m_pController->treeBuilt != 0;
  event.Enable(available);
  // The pressed state is set only while the command is available, and follows m_bInspectMode, so a
  // mode ended elsewhere shows at the next update.
  if (available) event.Check(m_bInspectMode != 0);
}

void CQVWebToolHtmlMainFrame::OnTargetChanged() {
  const int selected = target_ != nullptr ? target_->GetSelection() : wxNOT_FOUND;
  if (selected != wxNOT_FOUND && m_pController != nullptr) {
    const wxString text = target_->GetString(selected);
    const auto* target = static_cast<const html::ConditionTarget*>(target_->GetClientData(selected));
    // The inspector has to know the new target before the controller is told of the change. An
    // item without text is not handed to the inspector.
    if (!text.empty()) m_pController->GetHtmlInspector().ChooseTarget(target, text);
    m_pController->OnTargetChanged();
  }
  // Counted even when no item is selected or no controller is attached.
  qvengine::get_statistics_value(u"webtool_html_change_target_n")++;
}
