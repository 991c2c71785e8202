#pragma once

// The program's main window, the frame the single-document template makes,
// and the place where the program's engine side starts and ends.
//
// Creation (Create), in this order: the splash (CQVSplash, taken over
// from the program's start or shown here; the window manager maps it and
// its own thread paints it while the next steps run); config.ini
// (SettingsFile::LoadConfig); the engine library's start
// (uniform_engine_initialization with the per-user and temporary folders,
// the program's version, QV_VERSION_U16, and config.ini's statistics
// address); the country and charset database (data/lang.dat,
// LoadLanguageData); the splash's first paint awaited; the engine plugins
// with the user's switched-off list (the plugin holder starts each engine host as soon as
// its plugin is described); the window (hidden); the look; the ribbon
// (quick-access row, ribbon, tab-row strip: main_ribbon.h); the status bar;
// the workspace tabs as the client area; the end of the plugins' loading
// (blocks until every engine host is ready or dropped); the post-create
// initialisation (PostCreateInit). The splash is destroyed on every way out.
// A failed engine start or a missing status bar fails the creation: the
// window is destroyed and the steps of the destruction below still run.
//
// Close (the window manager's close, Exit): the 200 ms timer stops, the
// active tab's web tool state is saved, config.ini is written and the
// window's placement and the current tab's Design workspace kept in the
// profile, the source
// editor is closed and, when it stays open (its save question answered
// with Cancel), the close stops there and the timer runs again; then the
// project manager is closed, the web tool pane hidden, and the window
// destroyed.
//
// Destruction: the children (tabs with their engine browsers, the bars) go
// first, while the engines still run; then the single-instance record's
// ready flag is cleared (a start made from then on replaces this process
// instead of handing it an address), the plugins are released (every
// engine host ends), the engine library shuts down, and the temporary
// folder is deleted (symbolic links inside it are removed, not followed).
//
// Accelerator table 128 (wx consults a frame's accelerators before the
// focused widget, and after the frame's char hook, where the main frame's
// own shortcuts go):
//   Ctrl+C, Ctrl+Insert     ID_EDIT_COPY     } act in the focused text field;
//   Ctrl+X, Shift+Delete    ID_EDIT_CUT      } without one the key goes on to
//   Ctrl+V, Shift+Insert    ID_EDIT_PASTE    } the focused widget unchanged
//   Ctrl+Z, Alt+Backspace   ID_EDIT_UNDO     }
//   Ctrl+N                  ID_FILE_NEW      renews the document (the document manager)
//   Ctrl+O                  ID_FILE_OPEN     the main frame's Open
//   Ctrl+P                  ID_FILE_PRINT    taken, nothing done (no printing)
//   Ctrl+S                  ID_FILE_SAVE     taken, nothing done
//   F6, Shift+F6            ID_NEXT_PANE, ID_PREV_PANE   taken, nothing done
// A key typed while an engine has the keyboard (its embedding socket has the
// focus) never reaches wx, so it stays the engine's.
//
// Threads: the user-interface thread.

#include <wx/docview.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/controls/placement_keeper.h"
#include "app/shell/command_state.h"
#include "app/shell/main_ribbon.h"
#include "app/shell/shortcut_keys.h"
#include "app/utl/directory_monitor.h"
#include "app/utl/private_message.h"
#include "app/workspaces/context.h"
#include "app/workspaces/key_message_handler.h"

namespace utl {
class InstanceChecker;
}

class CQuenvarDocManager;
class CQVMainFrameHost;
class CQVWebToolController;
class CQVWorkspace;
class CQuenvarTabbedView;
class CQVUpdateChecker;
class CQVRibbonStatusBar;
class CQVSplash;
class SettingsFile;
struct CQVWorkspaceChange;
struct CQVWorkspaceKey;
struct CQVValidationState;

class CMainFrame : public wxDocParentFrame, public IQVKeyMessageHandler {
 public:
  // What the frame reaches outside the program, replaceable by tests. Every
  // field has the system's behaviour by default.
  struct Environment {
    // The engine library's start; false fails the frame's creation.
    std::function<bool()> startEngine;
    // Opens an address in the desktop's browser.
    std::function<bool(const wxString&)> openInBrowser;
    // Runs after each of the close and destruction steps with its name:
    // "config", "editor", "instance", "plugins", "engine", "temp".
    std::function<void(const char*)> stepDone;
    // Open's choice of a file: its path, empty when cancelled. By default a
    // file dialog (the file must exist) with the shell's file filter.
    std::function<wxString(wxWindow*)> chooseFile;
  };
  static Environment& GetEnvironment();
  // The engine library's start with the per-user and temporary folders,
  // the program's version and the general settings' statistics address
  // (what startEngine does by default).
  static bool StartEngineLibrary();

  explicit CMainFrame(CQuenvarDocManager* manager);
  ~CMainFrame() override;

  // Creates the window (hidden) with everything in it; see the header
  // comment. False when it cannot be created; the object is then no window
  // and is deleted by its maker (the destruction's steps run then).
  virtual bool Create();

  // Shows the frame (restored when minimised) and brings it to the front,
  // a hidden one where, as large and as maximised as it was when it last
  // closed (the profile's "MainWindowState" of section "Settings", kept by
  // every close; 1024 x 768 where the window manager puts it without one),
  // then writes the start-up statistics ("ie_version_s", "win_version_s",
  // "invalid_plugins_n", "country_s"); at start and on every renewal of the
  // document. showCommand 0 hides it.
  virtual void ActivateFrame(int showCommand = -1);
  // How often ActivateFrame ran.
  int GetActivationCount() const { return activations_; }
  // The update checks: each ActivateFrame starts one against the maker's
  // site ("FeedbackSite" of profile.ini) + "/web/update.txt", none without
  // a site; the destruction stops them first (update_checker.h).
  CQVUpdateChecker* GetUpdateChecker() const { return updateChecker_.get(); }

  // Publishes this window in the single-instance record
  // (utl::InstanceChecker::PublishMainWindow); the frame's destruction then
  // clears the record's ready flag.
  void PublishInstance(utl::InstanceChecker& checker);

  // Whether Home can run: the Home Page edit exists with a text, the current
  // workspace has a view and the current tab is not in Compare.
  bool IsHomeAvailable() const;

  // The post-create steps (also reached by tests).
  void LoadLanguageData();
  void PostCreateInit();
  void RestoreTrackedProject();
  void SelectTrackedProject(const wxString& name);
  void MonitorTrackedProject();
  void BuildBrowserCommandList();
  void LoadStartPages();
  void FillAddressBarList();
  // The new-tab command; its first call opens the first tab.
  void OnNewTab();

  // The workspace change (WM_QV_WORKSPACECHANGED).
  void OnWorkspaceChanged(const CQVWorkspaceChange& change);
  // The keyboard for a workspace just shown (CQVWorkspace::TakeKeyboard):
  // to the window that had it last there; then, when it lies in no shown
  // window (the windows of the workspace left were hidden with the
  // keyboard), to the workspace's view.
  void GiveKeyboardToWorkspace(const CQVWorkspaceKey& key);
  // The workspace view of a key (its tab's frame's view of the mode); null
  // when there is none.
  CQVWorkspace* FindWorkspaceView(const CQVWorkspaceKey& key) const;
  // The Design workspace kept between runs (design_workspace_state.h, in
  // the profile): the close keeps the current tab's panes and picture,
  // when that tab showed its Design workspace; the first tab's Design
  // workspace, when first shown with no pane, gets them back (engines
  // that are no longer there left out, a picture that no longer loads
  // leaving its pane empty without a message).
  void KeepDesignWorkspace();
  void RestoreDesignWorkspace();
  // The key of the first tab, which the start's settings and pages fill.
  static constexpr std::int32_t kFirstTabKey = 0;

  // The navigation commands (main_frame_navigation.cpp). They act on the
  // current workspace and load in every browser view of it; a tab that
  // shows no workspace yet is left alone.
  //  Address bar (Enter): the element's committed text, when not empty, is
  //   loaded as typed, added to the workspace history and the main address
  //   history (history.dat), and the drop-down is filled again.
  //  Go: the field's live text is committed first, then as the address bar.
  //  Back, Next: the workspace history's step, loaded without a new entry.
  //  Refresh, Reload: the reload with and without the cache.
  //  Stop: every browser view stops; in Design the web tool's background
  //   document stops too.
  //  Home: the home page, when there is one.
  //  Open: a chosen file's address (Environment::chooseFile).
  //  Edit Home Page: the home page becomes the edit's text with its scheme
  //   and host lower-cased (the rest keeps its case); Use Current Page
  //   stores the workspace's address as it is and shows it in the edit the
  //   same way. Neither writes config.ini.
  void OnAddressBar(wxCommandEvent& event);
  void OnGo(wxCommandEvent& event);
  void OnBack(wxCommandEvent& event);
  void OnNext(wxCommandEvent& event);
  void OnRefresh(wxCommandEvent& event);
  void OnReload(wxCommandEvent& event);
  void OnStop(wxCommandEvent& event);
  void OnHome(wxCommandEvent& event);
  void OnFileOpen(wxCommandEvent& event);
  void OnEditHomePage(wxCommandEvent& event);
  void OnUseCurrentPage(wxCommandEvent& event);

  // The private messages (main_frame_messages.cpp, which lists their
  // payloads).
  // The home-page edit shows the stored home page; config.ini is written.
  void OnHomePageChanged();
  // The address bar shows url unless the keyboard is in its field.
  void OnSetAddressText(const wxString& url);
  // Stores the state in the workspace's record; the current tab's Design
  // workspace also shows it in the status bar.
  void OnValidationState(const CQVWorkspaceKey& key, const CQVValidationState& state);
  // A second start's address (the instance record's hand-over field)
  // loads in the current workspace.
  void OnOpenCommandLine();
  // Counts the import, switches the current tab to Design and loads url.
  void OnImportToDesign(const wxString& url);
  // Gives the address bar's field the keyboard with its text selected,
  // when the field exists as a window.
  void FocusAddressBar();
  // Posts WM_QV_FOCUSADDRESSBAR to mainWindow; any thread.
  static void FocusAddressBarCallback(wxEvtHandler* mainWindow);

  CMainRibbon& GetRibbon() { return ribbon_; }
  CQuenvarTabbedView* GetWorkspaceTabs() const { return tabs_; }
  CQVRibbonStatusBar* GetRibbonStatusBar() const { return status_; }
  utl::DirectoryMonitor& GetFolderMonitor() { return monitor_; }
  int GetFolderChanged() const { return folderChanged_; }
  void SetFolderChanged(int changed) { folderChanged_ = changed; }
  wxTimer& GetTimer() { return timer_; }
  // The engine buttons RebuildPanels gets, from the browser command list.
  std::vector<CMainRibbon::Engine> GetEngineButtons() const;

  // The 200 ms timer (main_frame_timer.cpp). OnTimer acts on the frame's
  // timer id only and runs, in order: the automatic browser size, the load
  // progress, the inspector marks and the folder-changed reload.
  // The steps take the current workspace, its mode and the tab's web tool
  // controller (null without one), looked up once per tick.
  void OnTimer(wxTimerEvent& event);
  void UpdateAutoBrowserSize(CQVContext::Impl::Data& workspace, std::int32_t mode);
  void UpdateLoadProgress(const CQVContext::Impl::Data& workspace, std::int32_t mode,
                          CQVWebToolController* controller);
  void UpdateInspectorMarks(CQVContext::Impl::Data& workspace, CQVWebToolController* controller);
  void ReloadChangedFolder();
  // A workspace's load progress, 0-100 (100 without browser views); in
  // Design the web tool's background document counts as a page.
  static int LoadProgress(const CQVContext::Impl::Data& workspace, std::int32_t mode,
                          CQVWebToolController* controller);
  // LoadProgress of the current workspace.
  int CurrentLoadProgress() const;
  // The ticks spent waiting for page sizes, shared by every workspace.
  static int& PageSizeWaitTicks();

  // The engine pane, workspace, tool, guide and zoom commands
  // (main_frame_commands.cpp). The engine commands are the range
  // ID_IMAGE_PANE (the design image pane) to ID_BROWSER_FIRST + 9.
  void OnPaneCommand(wxCommandEvent& event);
  void ToggleDesignPane(int id);
  void ToggleViewPane(int id);
  void OnUpdatePaneCommand(wxUpdateUIEvent& event);
  void OnUpdateDesignPane(wxUpdateUIEvent& event);
  void OnUpdateViewPane(wxUpdateUIEvent& event);
  void OnWorkspaceMode(wxCommandEvent& event);
  void OnWebTool(wxCommandEvent& event);
  void OnSourceCode(wxCommandEvent& event);
  void OnEditor(wxCommandEvent& event);
  void OnToggleRibbon(wxCommandEvent& event);
  void OnSelectProject(wxCommandEvent& event);
  void OnTrackChanges(wxCommandEvent& event);
  void OnValidatePage(wxCommandEvent& event);
  void OnImportFromDesign(wxCommandEvent& event);
  void OnHideTitleBars(wxCommandEvent& event);
  void OnHideToolBars(wxCommandEvent& event);
  void OnHideRulers(wxCommandEvent& event);
  void OnZoom(wxCommandEvent& event);
  void OnInsertGuide(wxCommandEvent& event);
  void OnShowGuides(wxCommandEvent& event);
  void OnClearGuides(wxCommandEvent& event);
  // The workspace view the active tab shows; null without one.
  CQVWorkspace* GetActiveWorkspaceView() const;
  // Starts the program at path with an argument list of the path alone,
  // without a shell and without waiting; the child is reaped when it ends.
  // False when nothing could be started.
  static bool StartExternalEditor(const wxString& path);
  // 1 until the first engine toggle of the process in a Design workspace.
  static int& FirstEngineToggle();

  // The Options, Help and Feedback commands.
  void OnOptions(wxCommandEvent& event);
  void OnHelp(wxCommandEvent& event);
  void OnFeedback(wxCommandEvent& event);
  // Opens address in the desktop's browser (Environment::openInBrowser);
  // when the browser cannot be started, a box names the address.
  void OpenInBrowser(const wxString& address);

  // The Feedback address for a site ("<site>/en/contact"); empty unless the
  // site is an http or https address.
  static wxString FeedbackAddress(const wxString& site);
  // The maker's site ("FeedbackSite" in section "Settings" of profile.ini);
  // empty when none is set. Feedback, the update check and the About box
  // are built on it.
  static wxString GetMakerSite();

  // The address bar's width for a client width at a horizontal DPI: a third
  // above 100 DPI, else half (rounded).
  static int AddressBarWidth(int clientWidth, int dpi);

  // The browser size inputs (main_frame_size.cpp), on the current
  // workspace. Width, Height: the edit's text read by ParseBrowserSize
  // (browser_size_text.h), rewritten only when clamped, stored and applied
  // to every browser view. Presets: the chosen item's two numbers go into
  // the edits as they stand, are stored and applied; the combo reads
  // "Presets..." again. Auto: toggles automatic size; on, the timer
  // measures the pages again; off, the stored size applies at once.
  void OnBrowserWidth(wxCommandEvent& event);
  void OnBrowserHeight(wxCommandEvent& event);
  void OnBrowserSizePreset(wxCommandEvent& event);
  void OnBrowserAutoHeight(wxCommandEvent& event);
  // A wheel event no window under the pointer used: its rotation adds up to
  // notches of kWheelNotch, and each notch scrolls the current workspace's
  // views (CQVViewList::ScrollByWheel without a source view: the focused
  // view, or every view when they scroll synchronized).
  void OnMouseWheel(wxMouseEvent& event);
  static constexpr int kWheelNotch = 120;
  // Adds rotation to the wheel's remainder; the whole notches taken out
  // (negative downwards).
  int TakeWheelNotches(int rotation);

  // The command state (main_frame_command_state.cpp): the rules of
  // command_state.h over the current workspace. The state handler answers
  // wx's update-UI events of every command with a rule; UpdateCommandStates
  // (at idle time) applies them to the ribbon's buttons, the plain controls
  // and the quick-access row; a command the handler disables is not run,
  // however it reaches the frame (TryBefore).
  CommandStateInputs GetCommandStateInputs() const;
  void OnUpdateCommand(wxUpdateUIEvent& event);
  bool IsCommandEnabled(int commandId);
  void UpdateCommandStates();

 protected:
  bool TryBefore(wxEvent& event) override;

 public:
  // The keyboard shortcuts (main_frame_keys.cpp). PreTranslateKey runs the
  // table of shortcut_keys.h for one key message: source is the program's
  // window the key was typed in (null for an engine's key); true when the
  // key was used up. System key-ups are always used up, F10's switching to
  // View when it is not shown. The engine key messages arrive through
  // PreTranslateKeyMessage, which the browser views call.
  bool PreTranslateKey(unsigned int message, int virtualKey, const int keys[3], wxWindow* source);
  bool PreTranslateKeyMessage(unsigned int message, int virtualKey, const int keys[3]) override;
  ShortcutConditions GetShortcutConditions() const;
  // The action of the last key-down that reached the table.
  ShortcutAction GetLastShortcut() const { return lastShortcut_; }

 private:
  // The settings, the engine library and the language data: work that
  // shows nothing, done while the splash maps.
  bool StartEngineAndSettings();
  // The ribbon, the status bar and the workspace tabs.
  bool CreateContents();
  void StartUpdateCheck();
  // The placement the last close kept; false when there is none that reads.
  static bool ReadKeptPlacement(WindowPlacement& placement);
  // Shows the hidden window at its kept placement, or plainly without one.
  void ShowAtKeptPlace();
  // Keeps the window's placement for the next start.
  void KeepPlacement();
  void OnCloseWindow(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnApplicationLook(int look);
  void OnEditCommand(wxCommandEvent& event);
  void OnNothing(wxCommandEvent& event);
  void OnNewTabCommand(wxCommandEvent& event);
  void BindNavigationCommands();
  void BindTimerCommands();
  void BindCommands();
  void RedrawActiveWorkspaceView();
  void BindBrowserSizeCommands();
  void BindCommandState();
  // The Status Bar command (main_frame_status_bar.cpp).
  void BindStatusBarCommand();
  void OnViewStatusBar(wxCommandEvent& event);
  class KeyFilter;
  void BindKeys();
  void OnCharHook(wxKeyEvent& event);
  bool OnKeyUp(wxKeyEvent& event, wxWindow* source);
  bool OfferToWorkspaceView(unsigned int message, int virtualKey, const int keys[3]);
  void RunShortcut(ShortcutAction action);
  void RunShortcutCommand(int commandId);
  void TakeBrowserSizeEdit(int commandId);
  // The main window took a new size (a drag of its border, maximised,
  // restored): the current workspace's pages are sized to their views again.
  void FollowFrameSize(const wxSize& size);
  // The main window never gets smaller than what leaves the current tab's
  // frame its smallest layout: the page area its minimum with the docked
  // web tool pane at its own (checked at idle time: the pane's minimum is
  // measured as it is laid out).
  void KeepLayoutMinimum();
  // A tab after the first: it tracks the project of the tab it was opened
  // from, opens the default workspace, and ends with the keyboard in the
  // address bar (after every engine host gave it up, when one had it).
  void OpenNewTab();
  void OnPrivateMessage(utl::PrivateMessageEvent& message);
  void Shutdown();
  void Step(const char* name);

  CQuenvarDocManager* manager_;
  int activations_ = 0;
  std::unique_ptr<CQVUpdateChecker> updateChecker_;
  utl::InstanceChecker* published_ = nullptr;

  CQuenvarTabbedView* tabs_ = nullptr;
  utl::DirectoryMonitor monitor_;
  CMainRibbon ribbon_;
  CQVRibbonStatusBar* status_ = nullptr;
  std::unique_ptr<SettingsFile> settings_;
  wxTimer timer_;
  int folderChanged_ = 0;
  bool firstTab_ = true;
  bool engineStarted_ = false;
  bool shutDown_ = false;
  int wheelRemainder_ = 0;
  // The main window's size at its last size event.
  wxSize frameSize_;
  ShortcutAction lastShortcut_ = ShortcutAction::kNotAShortcut;
  // Set while a shortcut runs a command's handler: the gate lets it pass.
  bool bypassCommandState_ = false;
  std::unique_ptr<wxEventFilter> keyFilter_;
  // Whether F10's next release is the View switch.
  F10Release f10_;
  // The workspaces' host, installed while the frame's window exists.
  std::unique_ptr<CQVMainFrameHost> workspaceHost_;
  // Follows where the window is put, from its creation on.
  std::unique_ptr<CPlacementKeeper> placement_;
  // Whether the first tab's Design workspace got its kept state (once).
  bool designRestored_ = false;
};
