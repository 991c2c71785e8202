// The main frame's navigation commands: the address bar and Go, Back and
// Next, the two refreshes, Stop, Home, Open, New Tab after the first tab,
// and the home-page commands. Each acts on the current workspace (the
// registry's current tab in its current mode) through the workspace actions,
// which reach every browser view of that workspace.
//
// Threads: the user-interface thread, except FocusAddressBarCallback.

#include <wx/textctrl.h>

#include "app/controls/control_ids.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/app_singletons.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_address_bar_history.h"
#include "app/shell/main_frame.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/ribbon_ids.h"
#include "app/shell/settings_file.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/shell_folders.h"
#include "app/utl/url_helpers.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_container.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/plugin_manager.h"
#include "engine/statistics/statistics_value.h"

namespace {

CQVWorkspaceKey CurrentKey() {
  CQVContext& context = CQVContext::Instance();
  return {context.GetCurrentTabKey(), context.GetCurrentTab()->mode};
}

// The current workspace's record; null while the current tab shows no
// workspace (its history and address then stay untouched).
CQVContext::Impl::Data* CurrentData() {
  const CQVWorkspaceKey key = CurrentKey();
  if (key.mode == kWorkspaceModeNone) return nullptr;
  return GetContextData(key);
}

// NavigateWorkspace on the current workspace with no source view, so every
// browser view loads; nothing while the tab shows no workspace.
void NavigateCurrent(const wxString& url, bool addToHistory) {
  const CQVWorkspaceKey key = CurrentKey();
  if (key.mode == kWorkspaceModeNone || url.empty()) return;
  NavigateWorkspace(key, url, addToHistory, true, nullptr);
}

wxString DefaultChooseFile(wxWindow*) {
  // No explicit parent, as the command's dialog has none; the file must exist.
  return utl::ChooseFileToOpen(nullptr);
}

}  // namespace

void CMainFrame::BindNavigationCommands() {
  Bind(wxEVT_MENU, &CMainFrame::OnAddressBar, this, ID_ADDRESS_BAR);
  Bind(wxEVT_MENU, &CMainFrame::OnGo, this, ID_GO);
  Bind(wxEVT_MENU, &CMainFrame::OnBack, this, ID_BACK);
  Bind(wxEVT_MENU, &CMainFrame::OnNext, this, ID_NEXT);
  Bind(wxEVT_MENU, &CMainFrame::OnRefresh, this, ID_REFRESH);
  Bind(wxEVT_MENU, &CMainFrame::OnReload, this, ID_RELOAD);
  Bind(wxEVT_MENU, &CMainFrame::OnStop, this, ID_STOP);
  Bind(wxEVT_MENU, &CMainFrame::OnHome, this, ID_HOME);
  Bind(wxEVT_MENU, &CMainFrame::OnFileOpen, this, ID_FILE_OPEN);
  Bind(wxEVT_MENU, &CMainFrame::OnEditHomePage, this, ID_EDIT_HOME_PAGE);
  Bind(wxEVT_MENU, &CMainFrame::OnUseCurrentPage, this, ID_USE_CURRENT_PAGE);
}

void CMainFrame::OnAddressBar(wxCommandEvent&) {
  CRibbonAddressBar* bar = ribbon_.GetAddressBar();
  if (bar == nullptr) return;
  // The element's text, as committed by Enter or by Go; not the live field.
  const wxString text = bar->GetEditText();
  if (text.empty()) return;
  NavigateCurrent(text, true);
  // The loads are posted to the views; history.dat is written after them,
  // so the disk write does not hold the engines back.
  GetMainAddressBarHistory().AddThenSave(text);
  FillAddressBarList();
}

void CMainFrame::OnGo(wxCommandEvent& event) {
  // What the user typed counts even while the field still has the keyboard.
  if (CRibbonAddressBar* bar = ribbon_.GetAddressBar()) bar->CommitEditText();
  OnAddressBar(event);
}

void CMainFrame::OnBack(wxCommandEvent&) {
  CQVContext::Impl::Data* data = CurrentData();
  if (data == nullptr) return;
  NavigateCurrent(data->history.Back(), false);
}

void CMainFrame::OnNext(wxCommandEvent&) {
  CQVContext::Impl::Data* data = CurrentData();
  if (data == nullptr) return;
  NavigateCurrent(data->history.Forward(), false);
}

void CMainFrame::OnRefresh(wxCommandEvent&) {
  if (CurrentData() == nullptr) return;
  RefreshCurrentWorkspace(kReloadUsingCache);
}

void CMainFrame::OnReload(wxCommandEvent&) {
  if (CurrentData() == nullptr) return;
  RefreshCurrentWorkspace(kReloadBypassingCache);
}

void CMainFrame::OnStop(wxCommandEvent&) {
  CQVContext::Impl::Data* data = CurrentData();
  if (data == nullptr) return;
  data->lists.browserViews.PostStop();
  if (CurrentKey().mode != kWorkspaceModeDesign) return;
  // The web tool's background document loads the Design page as well.
  auto* pane = dynamic_cast<CQVWebTool*>(CQVContext::Instance().GetCurrentTab()->webToolPane);
  if (pane != nullptr && pane->GetController() != nullptr)
    pane->GetController()->GetBackgroundDocument().stop(false);
}

void CMainFrame::OnHome(wxCommandEvent&) {
  NavigateCurrent(GetGeneralSettings().GetHomePage(), true);
}

void CMainFrame::OnFileOpen(wxCommandEvent&) {
  Environment& environment = GetEnvironment();
  const wxString path = environment.chooseFile ? environment.chooseFile(this) : DefaultChooseFile(this);
  if (path.empty()) return;
  wxString url;
  utl::PathToFileUrl(url, path);
  NavigateCurrent(url, true);
}

void CMainFrame::OnEditHomePage(wxCommandEvent&) {
  auto* edit = dynamic_cast<wxTextCtrl*>(ribbon_.FindControl(ID_EDIT_HOME_PAGE));
  if (edit == nullptr) return;
  // Only the scheme and the host ignore case: a path with capitals stays as
  // typed, or the home page would name another file or page.
  GetGeneralSettings().HomePage = utl::LowerSchemeAndHost(edit->GetValue());
}

void CMainFrame::OnUseCurrentPage(wxCommandEvent&) {
  // A tab that shows no workspace has no page to take.
  CQVContext::Impl::Data* data = CurrentData();
  if (data == nullptr) return;
  const wxString url = data->settings.GetUrl();
  GetGeneralSettings().HomePage = url;
  if (auto* edit = dynamic_cast<wxTextCtrl*>(ribbon_.FindControl(ID_EDIT_HOME_PAGE)))
    edit->ChangeValue(utl::LowerSchemeAndHost(url));
}

void CMainFrame::OnHomePageChanged() {
  if (auto* edit = dynamic_cast<wxTextCtrl*>(ribbon_.FindControl(ID_EDIT_HOME_PAGE)))
    edit->ChangeValue(GetGeneralSettings().GetHomePage());
  if (settings_) settings_->SaveConfig();
}

void CMainFrame::FocusAddressBar() {
  CRibbonAddressBar* bar = ribbon_.GetAddressBar();
  if (bar == nullptr || bar->GetEditCtrl() == nullptr || bar->GetEditCtrl()->GetHandle() == nullptr) return;
  bar->FocusEdit();
}

void CMainFrame::FocusAddressBarCallback(wxEvtHandler* mainWindow) {
  // Runs on whatever thread completed the request: posted, never sent, so
  // no engine thread waits on the user-interface thread.
  utl::PostPrivateMessage(mainWindow, utl::WM_QV_FOCUSADDRESSBAR);
}

void CMainFrame::OpenNewTab() {
  CQVContext& context = CQVContext::Instance();
  const std::int32_t previous = context.GetCurrentTabKey();
  const int active = tabs_->GetTabControl()->GetSelection();
  if (CQVWorkspaceContainer* container = tabs_->GetContainer(active))
    container->GetFrame()->SaveWebToolState();

  tabs_->AddWorkspaceTab();
  SelectTrackedProject(context.GetTab(previous)->GetTrackedProject());

  const std::int32_t mode = GetGeneralSettings().DefaultWorkspace;
  if (mode == kWorkspaceModeDesign || mode == kWorkspaceModeView || mode == kWorkspaceModeCompare)
    utl::SendPrivateMessage(tabs_, utl::WM_QV_SETWORKSPACEMODE, reinterpret_cast<std::intptr_t>(this), mode);

  if (qvengine::detail::ui_has_focus_window()) {
    FocusAddressBar();
  } else {
    // An engine's window has the keyboard: every host gives it up first.
    wxEvtHandler* mainWindow = this;
    GetPluginManagerHolder().GlobalLoseFocus([mainWindow] { FocusAddressBarCallback(mainWindow); });
  }

  try {
    qvengine::get_statistics_value(u"new_project_tab_n")++;
  } catch (const std::exception&) {
    // The usage counter is not worth failing the command for.
  }
}
