// The main frame's engine pane, workspace, tool, guide and zoom commands.
// Each handler acts on the current workspace (the registry's current tab in
// its current mode), looked up afresh on every command; a tab without a
// workspace reads an empty record. Windows are reached through the active
// tab's container: the workspace view it shows, and the tab's web tool pane
// that the tab record keeps.
//
// The external editor is started without a shell (utl::SpawnProgram): an
// argument list of the configured path alone, so a path with blanks,
// quotes or shell characters runs exactly that program (a name without "/"
// is looked up on PATH). The program does not wait for it: the child is
// reaped by the main loop when it ends. A path that cannot be started
// starts nothing and shows nothing.
//
// Threads: the user-interface thread.

#include <sys/types.h>
#include <sys/wait.h>
#include <wx/combobox.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>

#include "app/editor/editor_frame.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_frame.h"
#include "app/shell/main_frame_command_ids.h"
#include "app/shell/main_frame_host.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/qv_add_guide_dialog.h"
#include "app/shell/qv_ribbon_bar.h"
#include "app/shell/ribbon_ids.h"
#include "app/shell/shell_ids.h"
#include "app/shell/web_tool_command.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/spawn_program.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_console_frame.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_layout_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/webtools/web_tool_validator_frame.h"
#include "app/workspaces/context.h"
#include "app/workspaces/page_source.h"
#include "app/workspaces/workspace.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_container.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/statistics/statistics_value.h"

namespace {

constexpr int kMaxDesignPanes = 4;
constexpr int kEngineCommands = 10;

std::int32_t CurrentMode() {
  return CQVContext::Instance().GetCurrentTab()->mode;
}

CQVWebTool* CurrentWebTool() {
  return dynamic_cast<CQVWebTool*>(CQVContext::Instance().GetCurrentTab()->webToolPane);
}

// The web tool pane counts as shown while its window exists and its frame
// shows it.
bool IsWebToolShown(CQVWebTool* pane) {
  return pane != nullptr && pane->IsPaneShown();
}

// The first engine toggle of the process in a Design workspace also loads
// the page into the web tool's background document and validates it.
int g_firstEngineToggle = 1;

}  // namespace

int& CMainFrame::FirstEngineToggle() {
  return g_firstEngineToggle;
}

void CMainFrame::BindCommands() {
  Bind(wxEVT_MENU, &CMainFrame::OnPaneCommand, this, ID_IMAGE_PANE, ID_IMAGE_PANE + kEngineCommands);
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdatePaneCommand, this, ID_IMAGE_PANE,
       ID_IMAGE_PANE + kEngineCommands);
  Bind(wxEVT_MENU, &CMainFrame::OnWorkspaceMode, this, ID_WORKSPACE_DESIGN, ID_WORKSPACE_COMPARE);
  Bind(wxEVT_MENU, &CMainFrame::OnWebTool, this, ID_WEB_TOOL);
  Bind(wxEVT_MENU, &CMainFrame::OnSourceCode, this, ID_SOURCE_CODE);
  Bind(wxEVT_MENU, &CMainFrame::OnEditor, this, ID_EDITOR);
  Bind(wxEVT_MENU, &CMainFrame::OnToggleRibbon, this, ID_TOGGLE_RIBBON);
  Bind(wxEVT_MENU, &CMainFrame::OnSelectProject, this, ID_SELECT_PROJECT);
  Bind(wxEVT_MENU, &CMainFrame::OnTrackChanges, this, ID_TRACK_CHANGES);
  Bind(wxEVT_MENU, &CMainFrame::OnValidatePage, this, ID_VALIDATE_PAGE);
  Bind(wxEVT_MENU, &CMainFrame::OnImportFromDesign, this, ID_IMPORT);
  Bind(wxEVT_MENU, &CMainFrame::OnHideTitleBars, this, ID_HIDE_TITLEBARS);
  Bind(wxEVT_MENU, &CMainFrame::OnHideToolBars, this, ID_HIDE_TOOLBARS);
  Bind(wxEVT_MENU, &CMainFrame::OnHideRulers, this, ID_HIDE_RULERS);
  Bind(wxEVT_MENU, &CMainFrame::OnZoom, this, ID_ZOOM);
  Bind(wxEVT_MENU, &CMainFrame::OnInsertGuide, this, ID_GUIDE_INSERT);
  Bind(wxEVT_MENU, &CMainFrame::OnShowGuides, this, ID_GUIDES_SHOW);
  Bind(wxEVT_MENU, &CMainFrame::OnClearGuides, this, ID_GUIDES_CLEAR);
}

CQVWorkspace* CMainFrame::GetActiveWorkspaceView() const {
  if (tabs_ == nullptr) return nullptr;
  CQVWorkspaceContainer* container = tabs_->GetContainer(tabs_->GetTabControl()->GetSelection());
  if (container == nullptr || container->GetFrame() == nullptr) return nullptr;
  return container->GetFrame()->GetCurrentView();
}

// Engine panes.

void CMainFrame::OnPaneCommand(wxCommandEvent& event) {
  // A command its state disables is not run, whichever way it came (a
  // shortcut or a posted command as well as a button).
  wxUpdateUIEvent state(event.GetId());
  OnUpdatePaneCommand(state);
  if (state.GetSetEnabled() && !state.GetEnabled()) return;
  switch (CurrentMode()) {
    case kWorkspaceModeDesign:
      ToggleDesignPane(event.GetId());
      break;
    case kWorkspaceModeView:
    case kWorkspaceModeCompare:
      ToggleViewPane(event.GetId());
      break;
    default:
      break;
  }
}

void CMainFrame::ToggleDesignPane(int id) {
  CQVWorkspace* view = GetActiveWorkspaceView();
  if (view == nullptr) return;
  if (id == ID_IMAGE_PANE) {
    view->ToggleImagePanel();
    RelayoutCurrentWorkspace();
    return;
  }
  view->ToggleEngine(id - static_cast<int>(ID_BROWSER_FIRST));
  CQVWebTool* pane = CurrentWebTool();
  CQVWebToolController* controller = pane != nullptr ? pane->GetController() : nullptr;
  if (IsWebToolShown(pane) && controller != nullptr) {
    if (view->GetPaneCount(true) == 0) {
      // No engine left to inspect: the tool goes and does not come back on
      // the next visit; the live CSS changes go with it.
      pane->HidePane();
      controller->reopen = 0;
      CQVContext::Instance().GetCurrentData()->css.clear();
    } else {
      if (CQVWebToolHtmlLayoutView* layout = controller->GetHtmlLayoutView()) layout->RefreshLayout(true);
      if (CQVWebToolTabbedView* tools = pane->GetTabbedView()) {
        if (CQVWebToolConsoleFrame* console = tools->GetConsoleFrame()) console->FillBrowserCombo();
      }
    }
  }
  if (g_firstEngineToggle != 0) {
    g_firstEngineToggle = 0;
    const wxString url = CQVContext::Instance().GetCurrentData()->settings.GetUrl();
    if (controller != nullptr) controller->Navigate(url);
    if (workspaceHost_ != nullptr)
      workspaceHost_->StartPageValidation({CQVContext::Instance().GetCurrentTabKey(), kWorkspaceModeDesign},
                                          url);
  }
  RelayoutCurrentWorkspace();
}

void CMainFrame::ToggleViewPane(int id) {
  CQVWorkspace* view = GetActiveWorkspaceView();
  if (view == nullptr || id == ID_IMAGE_PANE) return;
  view->ToggleEngine(id - static_cast<int>(ID_BROWSER_FIRST));
  RelayoutCurrentWorkspace();
}

void CMainFrame::OnUpdatePaneCommand(wxUpdateUIEvent& event) {
  switch (CurrentMode()) {
    case kWorkspaceModeDesign:
      OnUpdateDesignPane(event);
      break;
    case kWorkspaceModeView:
    case kWorkspaceModeCompare:
      OnUpdateViewPane(event);
      break;
    default:
      break;
  }
}

void CMainFrame::OnUpdateDesignPane(wxUpdateUIEvent& event) {
  CQVWorkspace* view = GetActiveWorkspaceView();
  if (view == nullptr) {
    event.Enable(false);
    return;
  }
  const CQVContextData::Impl& settings = *CQVContext::Instance().GetCurrentData()->settings;
  bool shown = false;
  if (event.GetId() == ID_IMAGE_PANE) {
    shown = settings.imagePanelShown != 0;
  } else {
    const auto engine = settings.engineShown.find(event.GetId() - static_cast<int>(ID_BROWSER_FIRST));
    shown = engine != settings.engineShown.end() && engine->second != 0;
  }
  if (view->GetPaneCount(false) >= kMaxDesignPanes && !shown) {
    event.Enable(false);
    return;
  }
  event.Enable(true);
  event.Check(shown);
}

void CMainFrame::OnUpdateViewPane(wxUpdateUIEvent& event) {
  // View and Compare: the check follows the engine map (in Compare exactly
  // one engine is set once one was chosen); the enabled state is left alone.
  if (event.GetId() == ID_IMAGE_PANE) return;
  const CQVContextData::Impl& settings = *CQVContext::Instance().GetCurrentData()->settings;
  const auto engine = settings.engineShown.find(event.GetId() - static_cast<int>(ID_BROWSER_FIRST));
  event.Check(engine != settings.engineShown.end() && engine->second != 0);
}

// Workspace modes and tools.

void CMainFrame::OnWorkspaceMode(wxCommandEvent& event) {
  const int mode = event.GetId() - ID_WORKSPACE_DESIGN;
  static const char16_t* const counters[] = {u"workspace_design_n", u"workspace_view_n",
                                             u"workspace_compare_n"};
  qvengine::get_statistics_value(counters[mode])++;
  if (tabs_ != nullptr) {
    utl::SendPrivateMessage(tabs_, utl::WM_QV_SETWORKSPACEMODE, reinterpret_cast<std::intptr_t>(this), mode);
  }
}

void CMainFrame::OnWebTool(wxCommandEvent&) {
  CQVWebTool* pane = CurrentWebTool();
  if (pane == nullptr) return;
  switch (WebToolCommandFor(IsWebToolShown(pane), pane->IsFolded())) {
    case WebToolCommand::kClose:
      pane->HidePane();
      if (pane->GetController() != nullptr) pane->GetController()->reopen = 0;
      return;
    case WebToolCommand::kUnfold:
      pane->Unfold();
      pane->TurnOn();
      return;
    case WebToolCommand::kTurnOn:
      pane->TurnOn();
      // Shown folded as it was when hidden: the command asked for the tools.
      if (pane->IsFolded()) pane->Unfold();
      return;
  }
}

void CMainFrame::OnSourceCode(wxCommandEvent&) {
  ViewPageSource(CQVContext::Instance().GetCurrentData()->settings.GetUrl());
}

bool CMainFrame::StartExternalEditor(const wxString& path) {
  return utl::SpawnProgram({path.utf8_string()});
}

void CMainFrame::OnEditor(wxCommandEvent&) {
  wxBusyCursor wait;
  GeneralSettings& settings = GetGeneralSettings();
  if (settings.ExternalEditor != 0) {
    // Whether it started is not looked at: a wrong path shows nothing.
    StartExternalEditor(settings.ExternalEditorPath);
  } else {
    EditorFrameHolder& holder = GetEditorFrameHolder();
    CQVEditorFrame::ShowEditor(holder);
    if (settings.EditorEmptyDocument != 0 && holder.frame != nullptr &&
        holder.frame->GetTabbedView() != nullptr) {
      holder.frame->GetTabbedView()->NewDocument();
    }
  }
  qvengine::get_statistics_value(u"show_editor_n")++;
}

void CMainFrame::OnToggleRibbon(wxCommandEvent&) {
  if (CQVRibbonBar* ribbon = ribbon_.GetRibbonBar()) ribbon->ToggleMinimize();
}

void CMainFrame::OnSelectProject(wxCommandEvent&) {
  auto* selector = dynamic_cast<wxComboBox*>(ribbon_.FindControl(ID_SELECT_PROJECT));
  if (selector == nullptr) return;
  SelectTrackedProject(selector->GetValue());
  if (!selector->GetValue().empty()) qvengine::get_statistics_value(u"select_project_n")++;
}

void CMainFrame::OnTrackChanges(wxCommandEvent&) {
  GeneralSettings& settings = GetGeneralSettings();
  settings.AutoRefresh = settings.AutoRefresh == 0 ? 1 : 0;
  MonitorTrackedProject();
}

void CMainFrame::OnValidatePage(wxCommandEvent&) {
  if (CurrentMode() != kWorkspaceModeDesign) return;
  const CQVBrowserViewList& browsers = CQVContext::Instance().GetCurrentData()->lists.browserViews;
  {
    std::lock_guard<std::recursive_mutex> hold(browsers.GetLock());
    if (browsers.GetCount() == 0) return;
  }
  CQVWebTool* pane = CurrentWebTool();
  if (pane == nullptr) return;
  if (!IsWebToolShown(pane)) pane->TurnOn();
  CQVWebToolTabbedView* tools = pane->GetTabbedView();
  if (tools == nullptr) return;
  tools->SetActiveTab(CQVWebToolTabbedView::kValidatorTab);
  if (CQVWebToolValidatorFrame* validator = tools->GetValidatorFrame()) {
    wxCommandEvent start(wxEVT_MENU, ID_VALIDATOR_START);
    start.SetEventObject(this);
    validator->GetEventHandler()->ProcessEvent(start);
  }
}

void CMainFrame::OnImportFromDesign(wxCommandEvent&) {
  // Without a workspace view there is nothing to import into.
  if (CQVWorkspace* view = GetActiveWorkspaceView()) view->ImportDesignPage();
  qvengine::get_statistics_value(u"import_page_from_design_mode_n")++;
}

void CMainFrame::OnHideTitleBars(wxCommandEvent&) {
  CQVContext::Instance().GetCurrentData()->lists.frames.ShowTitleBars(0);
}

void CMainFrame::OnHideToolBars(wxCommandEvent&) {
  CQVContext::Instance().GetCurrentData()->lists.frames.ShowToolBars(0);
}

void CMainFrame::OnHideRulers(wxCommandEvent&) {
  CQVContext::Instance().GetCurrentData()->lists.views.ShowRulers(0);
}

// Zoom and guides.

void CMainFrame::OnZoom(wxCommandEvent&) {
  // Without the combo (or without a choice) the zoom stays.
  auto* combo = dynamic_cast<wxComboBox*>(ribbon_.FindControl(ID_ZOOM));
  if (combo == nullptr || combo->GetSelection() == wxNOT_FOUND) return;
  wxString text = combo->GetString(combo->GetSelection());
  if (!text.empty()) text.RemoveLast();
  const float zoom = static_cast<float>(std::atoi(text.utf8_string().c_str())) / 100.0f;
  SetWorkspaceZoom(zoom);
  qvengine::get_statistics_value(u"zoom_n")++;
}

void CMainFrame::OnInsertGuide(wxCommandEvent&) {
  CQVAddGuideDialog dialog(this);
  if (dialog.ShowModal() != wxID_OK || dialog.GetPosition() < 0) return;
  CQVViewList& views = CQVContext::Instance().GetCurrentData()->lists.views;
  if (dialog.GetOrientation() == 0) {
    views.InsertGuideFromVerticalRulers(dialog.GetPosition());
  } else {
    views.InsertGuideFromHorizontalRulers(dialog.GetPosition());
  }
}

void CMainFrame::RedrawActiveWorkspaceView() {
  // Without a workspace view there is nothing to redraw.
  if (CQVWorkspace* view = GetActiveWorkspaceView()) {
    view->Refresh();
    view->Update();
  }
}

void CMainFrame::OnShowGuides(wxCommandEvent&) {
  std::int32_t& shown = CQVContext::Instance().GetCurrentData()->settings->guidesShown;
  shown = shown == 0 ? 1 : 0;
  RedrawActiveWorkspaceView();
}

void CMainFrame::OnClearGuides(wxCommandEvent&) {
  CQVGuidesContainer& guides = CQVContext::Instance().GetCurrentData()->guides;
  guides.Clear();
  guides.UpdatePainting();
  RedrawActiveWorkspaceView();
}
