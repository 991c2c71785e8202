// The main frame's post-create initialisation (the first tab, its pages,
// the engine list, the tracked project) and its handling of the workspace
// change (WM_QV_WORKSPACECHANGED).

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <set>
#include <vector>

#include "app/controls/ex_ribbon_button.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/language_data.h"
#include "app/shell/main_address_bar_history.h"
#include "app/shell/main_frame.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/project_list.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/qv_profile.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/shell/ribbon_ids.h"
#include "app/utl/folders.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/module_text.h"
#include "app/utl/qv_directory_listener.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/context.h"
#include "app/workspaces/design_image_view.h"
#include "app/workspaces/design_workspace_state.h"
#include "app/workspaces/workspace.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_container.h"
#include "app/workspaces/workspace_design.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "engine/plugin_provider.h"

namespace {

// A wx picture of an engine's icon. The provider keeps its icon: the
// picture is made from a new reference to its pixbuf. No icon: no picture.
wxBitmap EngineIcon(const qvengine::provider_icon* icon) {
  if (icon == nullptr || !icon->valid()) return wxNullBitmap;
  // The bitmap takes over the reference it is given and drops it when its last copy goes. Without
  // the extra g_object_ref that release would be taken from the provider's own pixbuf, and a later
  // request for the icon could read freed memory.
  GdkPixbuf* pixbuf = GDK_PIXBUF(g_object_ref(icon->pixbuf()));
  wxBitmap bitmap(pixbuf);
  return bitmap;
}

// Null when the ribbon has no control with this id or the control is not a combo box, so callers
// test the result before they use it.
wxComboBox* Combo(const CMainRibbon& ribbon, int id) {
  return dynamic_cast<wxComboBox*>(ribbon.FindControl(id));
}

}  // namespace

// The leading :: selects the free function. Inside the class the bare name would find this method,
// which takes no arguments, and the call would not compile.
void CMainFrame::LoadLanguageData() {
  ::LoadLanguageData(utl::GetModuleFolder() + "data/lang.dat", LocaleTerritory());
}

// The order matters. The engine list and the start pages are in place before OnNewTab chooses a
// mode, because OnWorkspaceChanged builds the engine buttons from that list and fills the address
// bar from the workspace's URL. The timer starts last, since each tick works on the current
// workspace.
void CMainFrame::PostCreateInit() {
  RestoreTrackedProject();
  BuildBrowserCommandList();
  LoadStartPages();
  OnNewTab();
  FillAddressBarList();
  timer_.Start(kMainFrameTimerPeriodMs);
}

void CMainFrame::RestoreTrackedProject() {
  if (wxComboBox* selector = Combo(ribbon_, ID_SELECT_PROJECT)) {
    selector->Clear();
    std::set<wxString> listed;
    auto add = [&](const wxString& text) {
      // The selector adds no text twice.
      if (listed.insert(text).second) selector->Append(text);
    };
    // The empty text goes in first and stands for no project; SelectTrackedProject falls back to
    // it. As it is then already in the set, a project with an empty name adds no second blank row.
    add(wxString());
    ProjectList& projects = GetProjectList();
    for (int i = 0; i < static_cast<int>(projects.projects.size()); ++i) add(projects.GetName(i));
    const wxString tracked = CQVContext::Instance().GetCurrentTab()->GetTrackedProject();
    // The search is case-sensitive. A tracked name that is no longer listed gives wxNOT_FOUND,
    // which leaves the selector without a selection; the tab keeps its stored name here, unlike in
    // SelectTrackedProject.
    const int index = selector->FindString(tracked, true);
    selector->SetSelection(index);
  }
  MonitorTrackedProject();
}

// Keeps three things in step: the selector, the current tab's tracked project and the folder
// watch. A name that is not in the list selects the blank entry and clears the tab's project.
// Without a selector the tab's project stays as it is, and only the watch is checked again.
void CMainFrame::SelectTrackedProject(const wxString& name) {
  if (wxComboBox* selector = Combo(ribbon_, ID_SELECT_PROJECT)) {
    std::shared_ptr<CQVContext::Impl>& tab = CQVContext::Instance().GetCurrentTab();
    const int index = selector->FindString(name, true);
    if (index != wxNOT_FOUND) {
      selector->SetSelection(index);
      tab->SetTrackedProject(name);
    } else {
      selector->SetSelection(selector->FindString(wxString(), true));
      tab->SetTrackedProject(wxString());
    }
  }
  MonitorTrackedProject();
}

// Brings the folder watch in line with the AutoRefresh setting and the current tab's project. It
// can be called at any time, because it does nothing when the watched folder is already the right
// one.
void CMainFrame::MonitorTrackedProject() {
  if (GetGeneralSettings().AutoRefresh == 0) {
    // A change noted before the setting was switched off is dropped too; otherwise
    // ReloadChangedFolder would still reload once on the next timer tick.
    folderChanged_ = 0;
    if (!monitor_.GetPath().empty()) monitor_.StopWatch();
    return;
  }
  const wxString name = CQVContext::Instance().GetCurrentTab()->GetTrackedProject();
  const wxString folder = GetProjectList().FindPath(name);
  // Folder paths compare case-sensitively: an unchanged project keeps its
  // running watch.
  if (folder == monitor_.GetPath()) return;
  // If the new folder cannot be watched, a change still pending is forgotten, so the next timer
  // tick has no reload left over to make.
  if (!monitor_.Watch(folder, new CQVDirectoryListener(this))) folderChanged_ = 0;
}

void CMainFrame::BuildBrowserCommandList() {
  BrowserCommandList& list = GetBrowserCommandList();
  list.Fill(GetPluginManagerHolder().GetEngines());
  // The browser views find their engine by engine index.
  std::vector<qvengine::PluginProvider*> engines;
  // An engine's position in this vector must equal its position in the command list. Entries
  // without a command or a provider are therefore copied as well: skipping one would shift each
  // later engine to a wrong index.
  for (std::size_t i = 0; i < list.GetCount(); ++i) engines.push_back(list[i].provider);
  SetBrowserEngines(std::move(engines));
}

std::vector<CMainRibbon::Engine> CMainFrame::GetEngineButtons() const {
  std::vector<CMainRibbon::Engine> buttons;
  const BrowserCommandList& list = GetBrowserCommandList();
  for (std::size_t i = 0; i < list.GetCount(); ++i) {
    const BrowserCommandList::Entry& entry = list[i];
    // An entry without a command gets no button but keeps its place in the list, so a button is
    // tied to its engine by command id and not by its position in this result.
    if (entry.commandId == BrowserCommandList::kNoCommand) continue;
    CMainRibbon::Engine button;
    button.commandId = static_cast<int>(entry.commandId);
    button.name = entry.name;
    if (entry.provider != nullptr) {
      button.large = EngineIcon(entry.provider->browser_icon(32));
      button.small = EngineIcon(entry.provider->browser_icon(16));
    }
    buttons.push_back(std::move(button));
  }
  return buttons;
}

void CMainFrame::LoadStartPages() {
  const GeneralSettings& settings = GetGeneralSettings();
  CQVContext::Impl::Data* design = GetContextData({0, kWorkspaceModeDesign});
  CQVContext::Impl::Data* view = GetContextData({0, kWorkspaceModeView});
  // A Startup value other than 0 or 1 leaves both URLs as the records already hold them.
  if (settings.Startup == 0) {
    design->settings.SetUrl(settings.GetHomePage());
    view->settings.SetUrl(settings.GetHomePage());
  } else if (settings.Startup == 1) {
    design->settings.SetUrl(settings.GetLastPageModeDesign());
    view->settings.SetUrl(settings.GetLastPageModeView());
  }
  GetContextData({0, kWorkspaceModeCompare})->settings.SetUrl(wxString());
  // The start page becomes a history entry before the command line is looked at. A page given
  // there is added after it, so Back can lead from that page to the start page.
  design->history.Add(design->settings.GetUrl());
  view->history.Add(view->settings.GetUrl());

  CQuenvarApp* app = CQuenvarApp::Get();
  const wxString parameter = app != nullptr ? app->GetCommandLineInfo().GetParameter() : wxString();
  if (parameter.empty()) return;
  // The command-line page replaces the start page only in the workspace that LastWorkspace names;
  // the other one keeps its own.
  if (settings.LastWorkspace == kWorkspaceModeDesign) {
    design->settings.SetUrl(parameter);
    design->history.Add(parameter);
  } else if (settings.LastWorkspace == kWorkspaceModeView) {
    view->settings.SetUrl(parameter);
    view->history.Add(parameter);
  }
}

// The first call, made by PostCreateInit, opens the tab in the last run's workspace; later calls
// go to OpenNewTab, which follows the DefaultWorkspace setting instead.
void CMainFrame::OnNewTab() {
  if (tabs_ == nullptr) return;
  if (!firstTab_) {
    OpenNewTab();
    return;
  }
  firstTab_ = false;
  tabs_->AddWorkspaceTab();
  const std::int32_t last = GetGeneralSettings().LastWorkspace;
  // A stored value that is neither Design nor Compare opens View, so the first tab is never asked
  // to show no workspace.
  const std::int32_t mode = last == kWorkspaceModeDesign    ? kWorkspaceModeDesign
                            : last == kWorkspaceModeCompare ? kWorkspaceModeCompare
                                                            : kWorkspaceModeView;
  utl::SendPrivateMessage(tabs_, utl::WM_QV_SETWORKSPACEMODE, reinterpret_cast<std::intptr_t>(this), mode);
}

void CMainFrame::FillAddressBarList() {
  CRibbonAddressBar* bar = ribbon_.GetAddressBar();
  if (bar == nullptr) return;
  const std::list<wxString> entries = GetMainAddressBarHistory().GetEntries();
  std::vector<wxString> items;
  for (const wxString& entry : entries) {
    // The first occurrence wins and the history's order is kept: a, b, a gives a, b. A sorted set
    // would lose that order.
    if (std::find(items.begin(), items.end(), entry) == items.end()) items.push_back(entry);
  }
  bar->SetItems(items);
}

// Moves the frame's shared controls from the workspace left to the one entered. Either side may be
// kWorkspaceModeNone, and its steps are then skipped. The old address text must be stored before
// the new one is put into the same field.
void CMainFrame::OnWorkspaceChanged(const CQVWorkspaceChange& change) {
  CQVContext& context = CQVContext::Instance();

  // The web tool pane belongs to its tab: the tab left hides its pane and
  // remembers to show it again; the Design workspace shows it again.
  if (context.HasTab(change.previousTab)) {
    auto* pane = dynamic_cast<CQVWebTool*>(context.GetTab(change.previousTab)->webToolPane);
    if (pane != nullptr && pane->IsPaneShown()) {
      pane->HidePane();
      if (pane->GetController() != nullptr) pane->GetController()->reopen = 1;
    }
  }
  if (change.newMode == kWorkspaceModeDesign) {
    auto* pane = dynamic_cast<CQVWebTool*>(context.GetTab(change.newTab)->webToolPane);
    if (pane != nullptr && pane->GetController() != nullptr && pane->GetController()->reopen != 0)
      pane->Refresh();
  }

  CRibbonAddressBar* bar = ribbon_.GetAddressBar();
  CExMFCRibbonButton* go = ribbon_.GetGoButton();
  // The panels depend on the mode alone, so going from View in one tab to View in another does not
  // rebuild them. The values that differ between tabs are filled in further down.
  if (change.newMode != kWorkspaceModeNone && change.newMode != change.previousMode) {
    ribbon_.RebuildPanels(change.newMode, GetEngineButtons());
    const bool addressShown = change.newMode != kWorkspaceModeCompare;
    if (bar != nullptr) {
      bar->SetDrawn(addressShown);
      if (addressShown) bar->ShowEdit();
    }
    if (go != nullptr) go->SetDrawn(addressShown);
    if (status_ != nullptr) {
      CExMFCRibbonStatusBarPane* pane = status_->GetValidationPane();
      if (change.newMode == kWorkspaceModeDesign) {
        const CQVValidationState& state =
            GetContextData({change.newTab, change.newMode})->settings->validation;
        status_->ShowValidationState(state.running, state.valid, state.errors, state.warnings);
        if (pane != nullptr) pane->SetShown(true);
      } else if (pane != nullptr) {
        pane->SetShown(false);
        pane->SetText(wxString());
      }
      status_->Refresh();
      // Update paints the bar at once instead of leaving it to a later paint event.
      status_->Update();
    }
  }

  if (change.newMode != kWorkspaceModeNone) {
    const CQVContextData& settings = GetContextData({change.newTab, change.newMode})->settings;
    if (wxComboBox* zoom = Combo(ribbon_, ID_ZOOM)) {
      for (unsigned int i = 0; i < zoom->GetCount(); ++i) {
        wxString text = zoom->GetString(i);
        // The last character is cut off before the number is read: "75%" becomes "75", then 0.75.
        if (!text.empty()) text.RemoveLast();
        long percent = 0;
        text.ToLong(&percent);
        // The quotient is narrowed to float before it is compared. 110 / 100.0 as a double differs
        // from 1.1 as a float, so without the cast a zoom held as a float would not match its
        // entry. When no entry matches, the selection stays as it was.
        if (static_cast<float>(percent / 100.0) == settings->zoom) {
          zoom->SetSelection(static_cast<int>(i));
          break;
        }
      }
    }
    // ChangeValue sends no text event, so filling in the stored size is not mistaken for input by
    // the user.
    if (auto* width = dynamic_cast<wxTextCtrl*>(ribbon_.FindControl(ID_BROWSER_WIDTH)))
      width->ChangeValue(wxString::Format("%d", settings->browserWidth));
    if (auto* height = dynamic_cast<wxTextCtrl*>(ribbon_.FindControl(ID_BROWSER_HEIGHT)))
      height->ChangeValue(wxString::Format("%d", settings->browserHeight));
    if (wxComboBox* selector = Combo(ribbon_, ID_SELECT_PROJECT)) {
      const wxString tracked = context.GetTab(change.newTab)->GetTrackedProject();
      if (selector->GetValue() != tracked) SelectTrackedProject(tracked);
    }
  }

  if (change.previousMode != kWorkspaceModeNone && bar != nullptr) {
    // The live field is read, so text that was typed but not committed is remembered too. Without
    // an edit control an empty text is stored, and the workspace shows its URL next time.
    const wxString typed = bar->GetEditCtrl() != nullptr ? bar->GetEditCtrl()->GetValue() : wxString();
    GetContextData({change.previousTab, change.previousMode})->settings->addressText = typed;
  }
  if (change.newMode != kWorkspaceModeNone && bar != nullptr) {
    const CQVContextData& settings = GetContextData({change.newTab, change.newMode})->settings;
    const wxString remembered = settings.GetAddressText();
    // Remembered text takes precedence over the URL: a half-typed address left in Design is there
    // again on return from View.
    if (!remembered.empty()) {
      bar->SetEditText(remembered);
    } else {
      bar->SetEditText(wxString());
      bar->SetEditText(settings.GetUrl());
    }
  }

  // Applies only from Design to View within one tab; the way back and a change of tab leave both
  // URLs alone.
  if (GetGeneralSettings().SameUri != 0 && change.previousTab == change.newTab &&
      change.previousMode == kWorkspaceModeDesign && change.newMode == kWorkspaceModeView) {
    SyncWorkspaceUrl();
  }

  // The previous tab may be gone by now, hence HasTab. Pausing comes before resuming, so if both
  // sides name the same workspace, its guides end up being painted.
  if (change.previousMode != kWorkspaceModeNone && context.HasTab(change.previousTab)) {
    CQVContext::Impl::Data* previous = GetContextData({change.previousTab, change.previousMode});
    if (!previous->guides.IsEmpty()) previous->lists.browserViews.PauseGuidePainting();
  }
  if (change.newMode != kWorkspaceModeNone) {
    CQVContext::Impl::Data* next = GetContextData({change.newTab, change.newMode});
    if (!next->guides.IsEmpty()) next->lists.browserViews.ResumeGuidePainting();
    GiveKeyboardToWorkspace({change.newTab, change.newMode});
  }

  // The first tab's Design workspace, shown for the first time, gets back
  // the panes and the picture the last run kept; once the switch is done.
  if (change.newMode == kWorkspaceModeDesign && change.newTab == kFirstTabKey && !designRestored_) {
    // Set before the call is queued, so a second switch to Design before the queue runs does not
    // restore twice. If the user has moved on by then, RestoreDesignWorkspace returns without
    // doing anything and is not queued again.
    designRestored_ = true;
    CallAfter([this] { RestoreDesignWorkspace(); });
  }
}

namespace {

// The profile as the kept Design state reads and writes it.
void ProfileAccess(DesignWorkspaceState::Reader& read, DesignWorkspaceState::Writer& write) {
  // The reader reports success for each entry, so a missing one arrives as whatever text the
  // profile returns for it. Neither lambda captures anything, so both stay valid after this
  // function returns.
  read = [](const wxString& section, const wxString& entry, wxString& value) {
    value = GetAppProfile().GetProfileString(section, entry);
    return true;
  };
  write = [](const wxString& section, const wxString& entry, const wxString& value) {
    GetAppProfile().WriteProfileString(section, entry, value);
  };
}

}  // namespace

// Keeps the current tab's Design workspace, even while that tab shows another mode;
// RestoreDesignWorkspace puts it into the first tab of a later run.
void CMainFrame::KeepDesignWorkspace() {
  auto* design = dynamic_cast<CQVWorkspaceDesign*>(
      FindWorkspaceView({CQVContext::Instance().GetCurrentTabKey(), kWorkspaceModeDesign}));
  // A tab that never showed its Design workspace leaves what was kept.
  if (design == nullptr) return;
  const BrowserCommandList& engines = GetBrowserCommandList();
  // Engines are kept by name because an index holds only for this run's list. An index outside the
  // list gives an empty name.
  const DesignWorkspaceState state = DesignWorkspaceState::FromLayout(*design->GetLayout(), [&](int index) {
    return index >= 0 && static_cast<std::size_t>(index) < engines.GetCount()
               ? engines[static_cast<std::size_t>(index)].name
               : wxString();
  });
  DesignWorkspaceState::Reader read;
  DesignWorkspaceState::Writer write;
  ProfileAccess(read, write);
  state.Write(write);
}

void CMainFrame::RestoreDesignWorkspace() {
  auto* design = dynamic_cast<CQVWorkspaceDesign*>(FindWorkspaceView({kFirstTabKey, kWorkspaceModeDesign}));
  // Only into an untouched workspace that is the one shown.
  if (design == nullptr || design->GetPaneCount(false) != 0 || GetActiveWorkspaceView() != design) return;
  DesignWorkspaceState::Reader read;
  DesignWorkspaceState::Writer write;
  ProfileAccess(read, write);
  const DesignWorkspaceState state = DesignWorkspaceState::Read(read);
  const BrowserCommandList& engines = GetBrowserCommandList();
  // Turns each kept name into its index in this run's list: an engine that was third last time and
  // is first now gives 0. One that is gone or has no command gives -1.
  const std::vector<CQVDesignPaneEntry> entries = state.EntriesFor([&](const wxString& name) {
    for (std::size_t i = 0; i < engines.GetCount(); ++i)
      if (engines[i].name == name && engines[i].commandId != BrowserCommandList::kNoCommand)
        return static_cast<int>(i);
    return -1;
  });
  // The panes are opened with a toggle, which is why the workspace must have none at this point.
  // The image pane is opened before its view is asked for, and the offset is applied only once the
  // picture has loaded.
  for (const CQVDesignPaneEntry& entry : entries) {
    if (entry.kind == CQVDesignPaneEntry::kImage) {
      ToggleDesignPane(ID_IMAGE_PANE);
      // A picture that is gone leaves the pane empty, without a message.
      if (CQVWorkspaceDesignImageView* image = design->GetImageView())
        if (!state.imageFile.empty() && image->Load(state.imageFile, false))
          image->MoveContentTo(state.imageOffset);
    } else {
      // An engine's command is ID_BROWSER_FIRST plus its list index, so index 2 gives
      // ID_BROWSER_FIRST + 2.
      ToggleDesignPane(static_cast<int>(ID_BROWSER_FIRST) + entry.engine);
    }
  }
}

// Null when there are no tabs yet, the mode is not one of the three workspaces, or no tab has this
// key. The range test relies on Design and Compare being the lowest and highest workspace modes.
CQVWorkspace* CMainFrame::FindWorkspaceView(const CQVWorkspaceKey& key) const {
  if (tabs_ == nullptr || key.mode < kWorkspaceModeDesign || key.mode > kWorkspaceModeCompare) return nullptr;
  const int count = static_cast<int>(tabs_->GetTabControl()->GetPageCount());
  for (int i = 0; i < count; ++i) {
    CQVWorkspaceContainer* container = tabs_->GetContainer(i);
    CQVWorkspaceDummyFrame* frame = container != nullptr ? container->GetFrame() : nullptr;
    // The key identifies a tab and is not its position in the tab control, so the pages are
    // searched for it.
    if (frame != nullptr && frame->GetTabKey() == key.tab) return frame->GetView(key.mode);
  }
  return nullptr;
}

void CMainFrame::GiveKeyboardToWorkspace(const CQVWorkspaceKey& key) {
  // A tab being activated hears of its workspace before the tab control
  // shows it, and the tab control gives the shown tab the keyboard: the
  // workspace takes it again once shown.
  if (CQVWorkspace* view = FindWorkspaceView(key)) view->TakeKeyboard();
}
