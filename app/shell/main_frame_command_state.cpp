// The main frame's command state: the state handler of its commands (the
// rules are the table of command_state.h, read with the current workspace's
// inputs), its application to the ribbon at idle time, and the one gate that
// every command of the frame passes before it runs.
//
// Threads: the user-interface thread.

#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/textentry.h>

#include "app/controls/control_ids.h"
#include "app/controls/ex_ribbon_button.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/command_state.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_frame.h"
#include "app/shell/qv_ribbon_bar.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/shell/ribbon_ids.h"
#include "app/webtools/web_tool.h"
#include "app/workspaces/context.h"
#include "app/workspaces/page_source.h"

#include <wx/ribbon/buttonbar.h>

void CMainFrame::BindCommandState() {
  for (int command : GetStateCommands()) Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateCommand, this, command);
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    event.Skip();
    UpdateCommandStates();
  });
}

CommandStateInputs CMainFrame::GetCommandStateInputs() const {
  CommandStateInputs in;
  CQVContext& context = CQVContext::Instance();
  std::shared_ptr<CQVContext::Impl>& tab = context.GetCurrentTab();
  in.hasEngines = GetBrowserCommandList().GetCount() > 0;
  in.autoRefresh = GetGeneralSettings().AutoRefresh != 0;
  auto* home = dynamic_cast<wxTextEntryBase*>(ribbon_.FindControl(ID_EDIT_HOME_PAGE));
  in.homePageText = home != nullptr && !home->GetValue().empty();
  in.pageSourceBusy = GetPageSourceBusyFlag() != 0;
  // A folded ribbon whose page the user dropped down for a moment is still
  // folded: its Ribbon check box stays clear.
  if (CQVRibbonBar* bar = ribbon_.GetRibbonBar()) in.ribbonMinimised = bar->IsMinimized();
  in.statusBarHidden = status_ == nullptr || !status_->IsShown();
  auto* pane = dynamic_cast<CQVWebTool*>(tab->webToolPane);
  in.webToolShown = pane != nullptr && pane->IsPaneShown();

  in.mode = tab->mode;
  // A tab without a workspace reads an empty record.
  if (in.mode == kWorkspaceModeNone) return in;
  CQVContext::Impl::Data* data = tab->GetData(in.mode);
  // Each count is taken under its own list's lock, released before any
  // window is touched.
  in.views = data->lists.views.GetCount();
  in.browsers = data->lists.browserViews.GetCount();
  in.allPagesLoaded = data->lists.browserViews.AllPagesLoaded();
  in.rulersShown = data->lists.views.AreRulersShown() != 0;
  in.historyIndex = data->history.GetIndex();
  in.historyCount = static_cast<std::int32_t>(data->history.GetEntries().size());
  in.hasUrl = !data->settings.GetUrl().empty();
  in.guidesShown = data->settings->guidesShown != 0;
  in.automaticSize = data->settings->automaticSize != 0;
  in.hasGuides = !data->guides.GetXList().IsEmpty() || !data->guides.GetYList().IsEmpty();
  return in;
}

void CMainFrame::OnUpdateCommand(wxUpdateUIEvent& event) {
  const CommandState state = GetCommandState(event.GetId(), GetCommandStateInputs());
  if (state.enable) event.Enable(*state.enable);
  if (state.check) event.Check(*state.check);
}

bool CMainFrame::IsCommandEnabled(int commandId) {
  wxUpdateUIEvent ask(commandId);
  ask.SetEventObject(this);
  if (!ProcessWindowEvent(ask)) return true;
  return !ask.GetSetEnabled() || ask.GetEnabled();
}

bool CMainFrame::TryBefore(wxEvent& event) {
  // Every command of the frame passes here, from the ribbon, a menu, an
  // accelerator or a command event without a control: one its state
  // handler disables is used up without running.
  if (event.GetEventType() == wxEVT_MENU && !bypassCommandState_ && !IsCommandEnabled(event.GetId()))
    return true;
  return wxDocParentFrame::TryBefore(event);
}

void CMainFrame::UpdateCommandStates() {
  // The quick-access row's buttons carry the commands' ids.
  wxPanel* quick = ribbon_.GetQuickAccessRow();
  for (int command : GetStateCommands()) {
    wxUpdateUIEvent state(command);
    state.SetEventObject(this);
    if (!ProcessWindowEvent(state)) continue;
    std::vector<wxWindow*> controls;
    // The address bar's field stays open to typing and to the keyboard in
    // every workspace (a new tab gives it the keyboard before its engines
    // are up); its command is refused by the gate while its rule disables
    // it, so Enter then loads nothing.
    wxWindow* control = command == ID_ADDRESS_BAR ? nullptr : ribbon_.FindControl(command);
    if (control != nullptr) controls.push_back(control);
    if (command == ID_BROWSER_WIDTH || command == ID_BROWSER_HEIGHT) {
      // The edit's spin buttons follow it.
      if (wxWindow* spin = ribbon_.FindControl(command + 0x10000)) controls.push_back(spin);
    }
    if (quick != nullptr) {
      for (wxWindow* child : quick->GetChildren()) {
        auto* button = dynamic_cast<CExMFCRibbonButton*>(child);
        if (button != nullptr && button->GetCommandId() == command) controls.push_back(child);
      }
    }
    for (wxWindow* control : controls) {
      if (state.GetSetEnabled() && control->IsThisEnabled() != state.GetEnabled()) {
        control->Enable(state.GetEnabled());
        control->Refresh();
      }
      if (state.GetSetChecked()) {
        if (auto* box = dynamic_cast<wxCheckBox*>(control);
            box != nullptr && box->GetValue() != state.GetChecked())
          box->SetValue(state.GetChecked());
        // The strip's buttons (Design, View, Compare) draw the check.
        if (auto* button = dynamic_cast<CExMFCRibbonButton*>(control)) button->SetChecked(state.GetChecked());
      }
    }
    if (wxRibbonButtonBar* bar = ribbon_.FindButtonBar(command)) {
      if (bar->GetItemById(command) == nullptr) continue;
      if (state.GetSetEnabled()) bar->EnableButton(command, state.GetEnabled());
      if (state.GetSetChecked()) bar->ToggleButton(command, state.GetChecked());
    }
  }
}
