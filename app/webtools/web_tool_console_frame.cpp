/*
 * Puts a tool bar with an engine box above a split of script output and input, and runs the input
 * in the chosen engine. Create has to succeed first, since it finds the two panes and makes the
 * bar. The Run command and WM_QV_RUNSCRIPT both lead to OnRunJavaScript, which reads the box and
 * the input and writes the answers to the output. The controller supplies the browser list and the
 * Design record; without it a run sends nothing and the box offers only its first item.
 */
#include "app/webtools/web_tool_console_frame.h"

#include <wx/sizer.h>

#include <utility>
#include <vector>

#include "app/controls/qv_tool_bar.h"
#include "app/controls/tb_combo_box.h"
#include "app/controls/tb_static.h"
#include "app/controls/tool_bar_resources.h"
#include "app/utl/private_message.h"
#include "app/utl/string_table.h"
#include "app/webtools/web_tool_console_input_view.h"
#include "app/webtools/web_tool_console_output_view.h"
#include "app/webtools/web_tool_console_split_view.h"
#include "app/webtools/web_tool_controller.h"
#include "app/workspaces/browser_view_list.h"
#include "app/workspaces/workspace_host.h"
#include "engine/statistics/statistics_value.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolConsoleFrame, CChildFrameWnd);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolConsoleViewFrame, CViewFrameWnd);

namespace {

constexpr int kTargetBoxWidth = 200;

// The window id of a bar slot's control: window ids stay below 0x8000.
constexpr int WindowIdOf(int command) {
  // The command ids lie above that limit: 32962 - 32768 gives 194 for the box, and 32960 gives 192
  // for the label.
  return command - 0x8000;
}

}  // namespace

CQVWebToolConsoleFrame::CQVWebToolConsoleFrame() {
  // Has to be set before Create, which expects the child view to be of this class.
  m_pViewClass = wxCLASSINFO(CQVWebToolConsoleSplitView);
}

bool CQVWebToolConsoleFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                    long style, const wxString& name) {
  if (!CChildFrameWnd::Create(parent, id, pos, size, style, name)) return false;
  auto* split = dynamic_cast<CQVWebToolConsoleSplitView*>(GetChildView());
  if (split == nullptr) return false;
  output_ = dynamic_cast<CQVWebToolConsoleOutputView*>(split->GetLeftPane());
  input_ = dynamic_cast<CQVWebToolConsoleInputView*>(split->GetRightPane());
  if (output_ == nullptr || input_ == nullptr) return false;

  bar_ = new CQVToolBar;
  if (!bar_->CreateForDpi(this, IDR_WEBTOOL_CONSOLE_BAR, IDR_WEBTOOL_CONSOLE_BAR_120,
                          IDR_WEBTOOL_CONSOLE_BAR_LARGE, 12, 12))
    return false;
  label_ = InsertToolBarLabel(*bar_, utl::LoadString(637) + ":", 0, 0, WindowIdOf(ID_WEBTOOL_SEND_TO_LABEL));
  target_ = InsertToolBarComboBox(*bar_, WindowIdOf(ID_WEBTOOL_SEND_TO), wxCB_READONLY, 1, kTargetBoxWidth);
  if (label_ == nullptr || target_ == nullptr) return false;
  bar_->Realize();
  // The bar can be placed only from here on: PlaceWindows skips it while bar_ is null.
  RecalcLayout(true);

  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnRunJavaScript(); }, ID_WEBTOOL_RUN_JAVASCRIPT);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnClearConsole(); }, ID_WEBTOOL_CLEAR_CONSOLE);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWebToolConsoleFrame::OnRunScriptMessage, this, WM_QV_RUNSCRIPT);
  // GTK reports the list's opening as it opens: the engines shown now.
  target_->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& event) {
    event.Skip();
    FillBrowserCombo();
  });
  return true;
}

void CQVWebToolConsoleFrame::PlaceWindows() {
  CChildFrameWnd::PlaceWindows();
  wxBoxSizer* sizer = GetFrameSizer();
  // Index 0 puts the bar above the split view; the GetItem test keeps a repeated pass from
  // inserting it twice.
  if (sizer != nullptr && bar_ != nullptr && sizer->GetItem(bar_) == nullptr)
    sizer->Insert(0, bar_, 0, wxEXPAND);
}

void CQVWebToolConsoleFrame::AttachController(CQVWebToolController* controller) {
  controller_ = controller;
  // Call this after Create: while output_ is null the output view gets no controller, and nothing
  // here passes it on later.
  if (output_ != nullptr) output_->controller = controller;
}

void CQVWebToolConsoleFrame::FillBrowserCombo() {
  if (target_ == nullptr) return;
  // The choice is kept as text, not as an index, because Clear empties the list and an engine
  // shown or hidden since then shifts the positions.
  const int selected = target_->GetSelection();
  const wxString remembered = selected != wxNOT_FOUND ? target_->GetString(selected) : wxString();
  target_->Clear();
  target_->Append(utl::LoadString(638));
  CQVContext::Impl::Data* design = controller_ != nullptr ? controller_->GetDesignRecord() : nullptr;
  CQVWorkspaceHost* host = GetWorkspaceHost();
  if (design != nullptr && host != nullptr) {
    for (const auto& [engine, shown] : design->settings->engineShown) {
      if (shown == 0) continue;
      const wxString name = host->GetEngineName(engine);
      if (!name.empty()) target_->Append(name);
    }
  }
  // SelectString makes the selection itself when it finds a match. If "WebKit" was chosen and is
  // no longer shown, it finds none and item 0 is selected, as it is when nothing was chosen
  // before.
  if (selected == wxNOT_FOUND || target_->SelectString(0, remembered) == wxNOT_FOUND)
    target_->SetSelection(0);
}

void CQVWebToolConsoleFrame::OnRunJavaScript() {
  CQVBrowserViewList* list = controller_ != nullptr ? controller_->GetBrowserViewList() : nullptr;
  const int selected = target_ != nullptr ? target_->GetSelection() : wxNOT_FOUND;
  if (selected != wxNOT_FOUND && list != nullptr && input_ != nullptr && output_ != nullptr) {
    std::vector<CQVEngineAnswer> answers;
    list->RunJavaScript(input_->GetText(), target_->GetString(selected), answers);
    for (const CQVEngineAnswer& answer : answers) {
      if (answer.failed) {
        output_->AppendError(answer.browserName, answer.text);
      } else {
        output_->AppendEntry(answer.browserName, answer.text);
      }
    }
  }
  qvengine::get_statistics_value(u"webtool_console_run_js_n")++;
}

void CQVWebToolConsoleFrame::OnClearConsole() {
  if (output_ != nullptr) output_->Clear();
}

void CQVWebToolConsoleFrame::AppendOutput(const wxString& browserName, const wxString& text) {
  if (output_ != nullptr) output_->AppendEntry(browserName, text);
}

void CQVWebToolConsoleFrame::OnRunScriptMessage(utl::PrivateMessageEvent& message) {
  OnRunJavaScript();
  message.SetResult(0);
}
