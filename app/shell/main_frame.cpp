#include "app/shell/main_frame.h"

#include <wx/accel.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/textentry.h>
#include <wx/uri.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>

#include "app/controls/chrome_colors.h"
#include "app/controls/control_ids.h"
#include "app/controls/message_boxes.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/controls/tool_tip_switch.h"
#include "app/editor/editor_frame.h"
#include "app/editor/editor_frame_holder.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/app_singletons.h"
#include "app/shell/general_settings.h"
#include "app/shell/language_data.h"
#include "app/shell/main_frame_host.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/project_list.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/quenvar_main.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/qv_options_dialog.h"
#include "app/shell/qv_profile.h"
#include "app/shell/qv_project_manager_frame.h"
#include "app/shell/qv_ribbon_bar.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/shell/qv_splash.h"
#include "app/shell/ribbon_ids.h"
#include "app/shell/settings_file.h"
#include "app/shell/update_checker.h"
#include "app/utl/folders.h"
#include "app/utl/instance_checker.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/module_text.h"
#include "app/utl/shell_folders.h"
#include "app/utl/system_facts.h"
#include "app/utl/window_activation.h"
#include "app/webtools/document_size_limit.h"
#include "app/webtools/page_validation.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/workspaces/context.h"
#include "app/workspaces/page_source.h"
#include "app/workspaces/workspace_container.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "engine/engine_initialization.h"
#include "engine/statistics/statistics_value.h"
#include "qv_version.h"

namespace {

const wxAcceleratorEntry kAccelerators[] = {
    {wxACCEL_CTRL, 'C', ID_EDIT_COPY},      {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY},
    {wxACCEL_CTRL, 'X', ID_EDIT_CUT},       {wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT},
    {wxACCEL_CTRL, 'V', ID_EDIT_PASTE},     {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE},
    {wxACCEL_CTRL, 'Z', ID_EDIT_UNDO},      {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},
    {wxACCEL_CTRL, 'N', ID_FILE_NEW},       {wxACCEL_CTRL, 'O', ID_FILE_OPEN},
    {wxACCEL_CTRL, 'P', ID_FILE_PRINT},     {wxACCEL_CTRL, 'S', ID_FILE_SAVE},
    {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE}, {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
};

const char16_t kApplicationVersion[] = QV_VERSION_U16;

// The profile's name of the maker's site for Feedback (section "Settings");
// empty by default, and Feedback then opens nothing.
const char kFeedbackSiteEntry[] = "FeedbackSite";

// The main window's placement (section "Settings"), in the form the tool
// windows keep theirs (window_placement.h).
const char kMainWindowStateEntry[] = "MainWindowState";

}  // namespace

bool CMainFrame::StartEngineLibrary() {
  qvengine::EngineInitializationSettings folders;
  folders.user_folder = utl::ToUtf16As<tools::module_wstring>(GetAppDataFolder());
  folders.temp_folder = utl::ToUtf16As<tools::module_wstring>(GetAppTempFolder());
  qvengine::StatisticsInformation information;
  information.application_version = kApplicationVersion;
  information.statistics_address =
      utl::ToUtf16As<tools::module_wstring>(GetGeneralSettings().StatisticsAddress.Strip(wxString::both));
  return qvengine::uniform_engine_initialization(folders, information);
}

namespace {

bool OpenInDesktopBrowser(const wxString& address) {
  return wxLaunchDefaultBrowser(address);
}

}  // namespace

CMainFrame::Environment& CMainFrame::GetEnvironment() {
  static Environment environment;
  return environment;
}

CMainFrame::CMainFrame(CQuenvarDocManager* manager) : manager_(manager), timer_(this, kMainFrameTimerId) {}

CMainFrame::~CMainFrame() {
  // The placement keeper stops watching while the window is whole.
  placement_.reset();
  // A running update check and the page validations are aborted and joined
  // before anything they could reach goes.
  updateChecker_.reset();
  // So are the page-source fetches.
  StopPageSource();
  if (workspaceHost_ != nullptr) workspaceHost_->StopPageValidation();
  timer_.Stop();
  // The windows go first, while the engines they hold still run: wx would
  // destroy the children only after this destructor.
  SetStatusBar(nullptr);
  DestroyChildren();
  if (workspaceHost_ != nullptr) {
    SetWorkspaceHost(nullptr);
    SetEditorHost(nullptr);
    SetMessageBoxMainWindow(nullptr);
  }
  Shutdown();
}

void CMainFrame::Step(const char* name) {
  if (GetEnvironment().stepDone) GetEnvironment().stepDone(name);
}

void CMainFrame::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  if (published_ != nullptr) published_->ClearReadyFlag();
  Step("instance");
  if (engineStarted_) {
    GetPluginManagerHolder().ReleasePlugins();
    Step("plugins");
    qvengine::uniform_engine_shutdown();
    Step("engine");
    const wxString temp = GetAppTempFolder();
    if (!temp.empty()) utl::DeleteFolder(temp);
    Step("temp");
  }
}

bool CMainFrame::Create() {
  // Up for the whole creation; destroyed on every way out of it. Its window
  // manager maps it and its own thread paints it while this thread starts
  // the engine library and reads the settings.
  CQVSplash splash(this);
  if (!StartEngineAndSettings()) return false;
  // Painted before any engine host starts. The hosts start then, before
  // the frame's windows are made: each host starts as soon as its plugin is
  // described, and the windows are built, hidden, while the hosts start;
  // they use no engine until the loading has finished. On a failure the
  // loading still finishes first, so the engines are released in a settled
  // state.
  splash.AwaitFirstPaint();
  // GTK has read its GL setting and the splash's thread its environment:
  // the engine hosts started next get the user's environment.
  RestoreGtkGlAfterStart();
  PluginManagerHolder& plugins = GetPluginManagerHolder();
  plugins.DescribeAndStartPlugins(GetGeneralSettings().RestrictedPlugins);
  struct FinishLoading {
    PluginManagerHolder& plugins;
    ~FinishLoading() { plugins.FinishLoadingPlugins(); }
  } finishLoading{plugins};

  if (!wxDocParentFrame::Create(manager_, nullptr, wxID_ANY, CQuenvarDocManager::GetWindowTitle(),
                                wxDefaultPosition, wxSize(1024, 768),
                                wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN)) {
    return false;
  }
  placement_ = std::make_unique<CPlacementKeeper>(this);
  // The workspaces and the shared chrome reach this frame by what it hands
  // them, never by the application's top window.
  workspaceHost_ = std::make_unique<CQVMainFrameHost>(this);
  SetWorkspaceHost(workspaceHost_.get());
  SetEditorHost(workspaceHost_.get());
  SetMessageBoxMainWindow(this);
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(WXSIZEOF(kAccelerators)), kAccelerators));
  Bind(wxEVT_MENU, &CMainFrame::OnEditCommand, this, ID_EDIT_COPY);
  Bind(wxEVT_MENU, &CMainFrame::OnEditCommand, this, ID_EDIT_CUT);
  Bind(wxEVT_MENU, &CMainFrame::OnEditCommand, this, ID_EDIT_PASTE);
  Bind(wxEVT_MENU, &CMainFrame::OnEditCommand, this, ID_EDIT_UNDO);
  for (int command : {ID_FILE_PRINT, ID_FILE_SAVE, ID_NEXT_PANE, ID_PREV_PANE}) {
    Bind(wxEVT_MENU, &CMainFrame::OnNothing, this, command);
  }
  Bind(wxEVT_MENU, &CMainFrame::OnNewTabCommand, this, ID_NEW_TAB);
  BindNavigationCommands();
  BindTimerCommands();
  BindCommands();
  BindBrowserSizeCommands();
  BindCommandState();
  BindKeys();
  BindStatusBarCommand();
  Bind(wxEVT_MENU, &CMainFrame::OnOptions, this, ID_OPTIONS);
  Bind(wxEVT_MENU, &CMainFrame::OnHelp, this, ID_SHOW_HELP);
  Bind(wxEVT_MENU, &CMainFrame::OnFeedback, this, ID_FEEDBACK);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { ShowProjectManager(GetProjectList(), this); },
      ID_PROJECT_MANAGER);
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
  // The main window's tips show only while it is the active window: a
  // dialog or tool window that a button opened takes the activation, and
  // the tip of that button, under the pointer still, never shows over it.
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
    event.Skip();
    EnableWindowToolTips(this, event.GetActive());
  });
  Bind(wxEVT_SIZE, &CMainFrame::OnSize, this);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CMainFrame::OnPrivateMessage, this);
  if (!CreateContents()) return false;
  plugins.FinishLoadingPlugins();
  PostCreateInit();
  return true;
}

bool CMainFrame::StartEngineAndSettings() {
  // config.ini first: the engine library's start takes the statistics
  // address from it.
  settings_ = std::make_unique<SettingsFile>(GetGeneralSettings(), CQVContext::Instance(),
                                             [] { return GetPluginManagerHolder().GetRestrictedPlugins(); });
  settings_->LoadConfig();

  engineStarted_ = true;
  Environment& environment = GetEnvironment();
  const bool started = environment.startEngine ? environment.startEngine() : StartEngineLibrary();
  if (!started) return false;
  // The engine starts with its own limits: the user's comes after.
  ApplyDocumentSizeLimit(GetAppProfile().GetProfileInt(kValidatorSettingsSection, kDocumentSizeLimitEntry,
                                                       DocumentSizeLimit::kDefaultMiB));

  LoadLanguageData();
  return true;
}

bool CMainFrame::CreateContents() {
  OnApplicationLook(ID_VIEW_APPLOOK_WINDOWS_7);

  auto* column = new wxBoxSizer(wxVERTICAL);
  ribbon_.Build(this, column, GetGeneralSettings().GetHomePage());
  // The tool windows' bars take the ribbon's face and label colours.
  GetChromeColors().SetRibbonColours(ribbon_.GetRibbonBar()->GetArtProvider());
  // Where the ribbon's elements lie, written for the program's tests.
  if (const char* report = std::getenv("QV_LAYOUT_REPORT"))
    ribbon_.ReportLayoutTo(wxString::FromUTF8(report));

  status_ = new CQVRibbonStatusBar(this);
  if (status_->GetHandle() == nullptr) return false;
  SetStatusBar(status_);
  status_->BuildElements();

  tabs_ = new CQuenvarTabbedView;
  if (!tabs_->Create(this, wxID_ANY)) return false;
  column->Add(tabs_, 1, wxEXPAND);
  SetSizer(column);
  Layout();
  return true;
}

void CMainFrame::OnApplicationLook(int look) {
  // One look: the ribbon's default art provider. The look is stored as the
  // frame's application state; there is no table of looks and no docking
  // mode to set.
  GetAppProfile().WriteProfileInt("Settings", "ApplicationLook", look);
  Refresh();
}

void CMainFrame::ActivateFrame(int showCommand) {
  ++activations_;
  if (showCommand == 0) {
    Hide();
    return;
  }
  if (IsIconized()) Iconize(false);
  if (!IsShown()) ShowAtKeptPlace();
  Raise();

  StartUpdateCheck();

  // The start-up statistics, on every activation; the
  // window does not depend on them (a statistics failure is dropped).
  try {
    qvengine::get_statistics_value(u"ie_version_s") = tools::module_wstring(u"0");
    wxString system;
    int servicePack = 0;
    if (utl::GetWindowsVersionName(system, &servicePack)) {
      qvengine::get_statistics_value(u"win_version_s") =
          utl::ToUtf16As<tools::module_wstring>(wxString::Format("%s (SP: %d)", system, servicePack));
    }
    qvengine::get_statistics_value(u"invalid_plugins_n") +=
        static_cast<std::int32_t>(GetPluginManagerHolder().GetInvalidCount());
    qvengine::get_statistics_value(u"country_s") = utl::ToUtf16As<tools::module_wstring>(LocaleTerritory());
  } catch (const std::exception&) {
  }
}

bool CMainFrame::ReadKeptPlacement(WindowPlacement& placement) {
  return ParseWindowPlacement(GetAppProfile().GetProfileString("Settings", kMainWindowStateEntry), placement);
}

void CMainFrame::ShowAtKeptPlace() {
  WindowPlacement kept;
  if (placement_ != nullptr && ReadKeptPlacement(kept)) {
    placement_->SetWindowPlacement(PlacementToApply(kept, SW_SHOWNORMAL));
  } else {
    Show();
  }
}

void CMainFrame::KeepPlacement() {
  if (placement_ == nullptr) return;
  GetAppProfile().WriteProfileString(
      "Settings", kMainWindowStateEntry,
      FormatWindowPlacement(PlacementToStore(placement_->GetWindowPlacement())));
}

void CMainFrame::StartUpdateCheck() {
  if (!updateChecker_) {
    CQVUpdateChecker::Hooks hooks;
    if (GetEnvironment().openInBrowser) hooks.open = GetEnvironment().openInBrowser;
    updateChecker_ = std::make_unique<CQVUpdateChecker>(this, ProgramUpdateFetchLimits(), std::move(hooks));
  }
  updateChecker_->Start(UpdateTextAddress(GetMakerSite()));
}

void CMainFrame::PublishInstance(utl::InstanceChecker& checker) {
  // The record carries the X window of the frame: realised by now when it
  // was shown, otherwise here.
  if (utl::NativeWindowId(this) == 0 && GetHandle() != nullptr) gtk_widget_realize(GetHandle());
  checker.PublishMainWindow(this);
  published_ = &checker;
}

int CMainFrame::AddressBarWidth(int clientWidth, int dpi) {
  const double share = dpi > 100 ? 1.0 / 3.0 : 1.0 / 2.0;
  return static_cast<int>(std::lround(clientWidth * share));
}

void CMainFrame::OnSize(wxSizeEvent& event) {
  if (CRibbonAddressBar* bar = ribbon_.GetAddressBar()) {
    bar->SetWidth(AddressBarWidth(event.GetSize().GetWidth(), GetDPI().GetWidth()));
    bar->Refresh();
  }
  event.Skip();
  FollowFrameSize(event.GetSize());
  if (IsMaximized()) {
    const int index = wxDisplay::GetFromWindow(this);
    if (index != wxNOT_FOUND) {
      const wxRect work = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
      const wxSize size = GetSize();
      if (work.GetWidth() < size.GetWidth() || work.GetHeight() < size.GetHeight()) SetSize(work);
    }
  }
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event) {
  timer_.Stop();
  if (tabs_ != nullptr) {
    const int active = tabs_->GetTabControl()->GetSelection();
    if (CQVWorkspaceContainer* container = tabs_->GetContainer(active))
      container->GetFrame()->SaveWebToolState();
  }
  if (settings_) settings_->SaveConfig();
  KeepPlacement();
  KeepDesignWorkspace();
  Step("config");

  if (CQVEditorFrame* editor = GetEditorFrameHolder().frame) {
    // The editor may refuse (its save question answered with Cancel): then
    // the program goes on, with only its state saved so far. A close that
    // cannot be refused closes the editor whatever it says.
    const bool editorClosed = editor->Close(!event.CanVeto());
    Step("editor");
    if (!editorClosed && event.CanVeto()) {
      timer_.Start(kMainFrameTimerPeriodMs);
      event.Veto();
      return;
    }
  }
  // Its edits are dropped; its place is written.
  CloseProjectManager(GetProjectList());

  std::shared_ptr<CQVContext::Impl>& tab = CQVContext::Instance().GetCurrentTab();
  if (auto* pane = dynamic_cast<CQVWebTool*>(tab->webToolPane)) {
    pane->HidePane();
    if (pane->GetController() != nullptr) pane->GetController()->reopen = 0;
  }
  event.Skip();
}

void CMainFrame::OnOptions(wxCommandEvent&) {
  CQVOptionsDialog dialog(this);
  dialog.ShowModal();
}

void CMainFrame::OpenInBrowser(const wxString& address) {
  Environment& environment = GetEnvironment();
  const bool opened =
      environment.openInBrowser ? environment.openInBrowser(address) : OpenInDesktopBrowser(address);
  if (!opened) ShowBrowserStartFailedMessage(address, this);
}

void CMainFrame::OnHelp(wxCommandEvent&) {
  const wxString index = utl::GetModuleFolder() + "help/index.html";
  OpenInBrowser("file://" + wxURI(index).BuildURI());
}

wxString CMainFrame::FeedbackAddress(const wxString& site) {
  wxString base = site;
  base.Trim(true).Trim(false);
  const wxString lower = base.Lower();
  if (!lower.StartsWith("http://") && !lower.StartsWith("https://")) return wxString();
  if (base.length() <= lower.find("://") + 3) return wxString();
  while (base.EndsWith("/")) base.RemoveLast();
  return base + "/en/contact";
}

wxString CMainFrame::GetMakerSite() {
  return GetAppProfile().GetProfileString("Settings", kFeedbackSiteEntry);
}

void CMainFrame::OnFeedback(wxCommandEvent&) {
  const wxString address = FeedbackAddress(GetMakerSite());
  if (address.empty()) return;
  OpenInBrowser(address);
}

void CMainFrame::OnNewTabCommand(wxCommandEvent&) {
  OnNewTab();
}

void CMainFrame::OnEditCommand(wxCommandEvent& event) {
  auto* entry = dynamic_cast<wxTextEntryBase*>(wxWindow::FindFocus());
  if (entry == nullptr) {
    // Not a text field: the key goes on to the focused widget.
    event.Skip();
    return;
  }
  switch (event.GetId()) {
    case ID_EDIT_COPY:
      entry->Copy();
      break;
    case ID_EDIT_CUT:
      entry->Cut();
      break;
    case ID_EDIT_PASTE:
      entry->Paste();
      break;
    default:
      if (entry->CanUndo()) entry->Undo();
      break;
  }
}

void CMainFrame::OnNothing(wxCommandEvent&) {}

bool CMainFrame::IsHomeAvailable() const {
  auto* edit = dynamic_cast<wxTextEntryBase*>(ribbon_.FindControl(ID_EDIT_HOME_PAGE));
  if (edit == nullptr || edit->GetValue().empty()) return false;
  CQVContext& context = CQVContext::Instance();
  std::shared_ptr<CQVContext::Impl>& tab = context.GetCurrentTab();
  if (tab->mode == kWorkspaceModeCompare) return false;
  CQVViewLists* lists = context.GetCurrentViewLists();
  return lists != nullptr && lists->views.GetCount() > 0;
}
