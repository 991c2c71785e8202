#pragma once

// What the workspaces need of the program above them, the main frame and
// the tools the shell owns, reached without knowing them: the main frame
// implements the host and installs it when it is made.
//
//   class MainHost : public CQVWorkspaceHost { ... };   // app/shell
//   SetWorkspaceHost(&host);                            // the main frame, once it exists
//   if (CQVWorkspaceHost* host = GetWorkspaceHost()) host->PostCommand(ID_IMAGE_PANE, 0);
//   SetWorkspaceHost(nullptr);                          // the main frame, before it goes
//
// One host per process. The installer owns it and keeps it alive while
// installed. Where no host is installed (tests that build workspaces alone,
// start-up before the main frame, teardown after it) there is nothing above
// the workspaces: a workspace window that would reach the main frame does
// nothing, asks its question of nobody and makes no web tool pane.
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include <cstdint>
#include <string>

#include "app/workspaces/context.h"
#include "app/workspaces/workspace_key.h"

class CQVBrowserViewList;
class IQVWebToolPane;
class wxWindow;

class CQVWorkspaceHost {
 public:
  virtual ~CQVWorkspaceHost() = default;

  // The main window: pop-up menus of the panes send their commands to it
  // and the workspaces' boxes and dialogs are modal for it. Never null.
  virtual wxWindow* GetMainWindow() = 0;

  // Queues the menu command id (its int value: value) to the main window,
  // as its ribbon button or menu item would; returns before it runs.
  virtual void PostCommand(int id, int value) = 0;
  // Runs the menu command id at the main window now.
  virtual void RunCommand(int id) = 0;
  // Closes the main window as the user's close does (after the current
  // event: the caller may be one of its windows).
  virtual void CloseMainWindow() = 0;

  // The address bar shows url (the current workspace went there).
  virtual void ShowAddressText(const wxString& url) = 0;
  // The tab's caption follows the address its workspace shows.
  virtual void SetTabCaption(std::int32_t tabKey, const wxString& url) = 0;
  // Opens the address in the Design workspace (a Compare pane's "View in
  // Design").
  virtual void ImportToDesign(const wxString& url) = 0;

  // The ribbon command of an engine index; 0 for an index without one.
  virtual int GetEngineCommandId(int engineIndex) = 0;
  // The display name of an engine index; empty outside the engine list.
  virtual wxString GetEngineName(int engineIndex) = 0;

  // A text of the user's profile (empty when absent) and its writing: the
  // tab frame's docking state.
  virtual wxString GetProfileString(const wxString& section, const wxString& entry) = 0;
  virtual void WriteProfileString(const wxString& section, const wxString& entry, const wxString& value) = 0;

  // Makes the web tool pane of a tab as a child window of parent, for the
  // tab's Design record and its browser-view list; null when the window
  // cannot be made. The window is parent's child, destroyed with it.
  virtual IQVWebToolPane* CreateWebToolPane(wxWindow* parent, CQVContext::Impl::Data* designRecord,
                                            CQVBrowserViewList* list) = 0;
  // Starts the background validation of the workspace's page.
  virtual void StartPageValidation(const CQVWorkspaceKey& key, const wxString& url) = 0;

  // The page source's ways out (page_source.h). The external editor the
  // settings choose: true with its program when one is chosen. Nothing
  // here by default: no external editor, no editor window.
  virtual bool GetExternalEditor(wxString& program) {
    (void)program;
    return false;
  }
  // Starts program with the one argument file (an absolute path); whether
  // it started.
  virtual bool StartExternalEditor(const wxString& program, const wxString& file) {
    (void)program;
    (void)file;
    return false;
  }
  // Opens the file itself in a tab of the program's editor window.
  virtual void OpenFileInEditor(const wxString& path, const wxString& name) {
    (void)path;
    (void)name;
  }
  // Opens a tab without a path captioned caption with the page's bytes
  // decoded with charset (empty: UTF-8).
  virtual void OpenSourceInEditor(const std::string& bytes, const std::wstring& charset,
                                  const wxString& caption) {
    (void)bytes;
    (void)charset;
    (void)caption;
  }
};

// The installed host; null while none is.
CQVWorkspaceHost* GetWorkspaceHost();
// Installs host (null: none). The caller keeps it alive while installed.
void SetWorkspaceHost(CQVWorkspaceHost* host);

// The host's main window; null without a host.
wxWindow* GetWorkspaceMainWindow();
