#pragma once

// The workspaces' host as the shell provides it (app/workspaces/
// workspace_host.h): the main frame's messages and commands on its window,
// the engine names and commands of the browser command list, the user's
// profile, and the web tool pane and page validation of the web tools. The
// host owns the page validation (app/webtools/page_validation.h), which
// reports to its main window and reads the service's settings from the
// profile at every start.
//
//   CQVMainFrameHost host(mainFrame);
//   SetWorkspaceHost(&host);            // the main frame, as it is created
//   ...
//   SetWorkspaceHost(nullptr);          // after its windows are gone
//
// The main window must outlive the host's installation. Tests that build
// workspaces without the program install one over a window of their own,
// which then receives what the main frame would.
//
// Threads: the user-interface thread.

#include <memory>

#include "app/editor/editor_host.h"
#include "app/webtools/page_validation.h"
#include "app/workspaces/workspace_host.h"

// Also the source editor's host (app/editor/editor_host.h): the general
// settings' line numbers, the editor's language and the same profile.
class CQVMainFrameHost : public CQVWorkspaceHost, public CQVEditorHost {
 public:
  // settings: the page validation's; empty reads them from the profile
  // ("Settings\WebTool": "ValidatorAddress", "ValidateLocalPages").
  explicit CQVMainFrameHost(wxWindow* main, CQVPageValidation::SettingsSource settings = {},
                            ValidatorLimits validatorLimits = ValidatorLimits());
  ~CQVMainFrameHost() override;

  wxWindow* GetMainWindow() override { return main_; }
  // A wxEVT_MENU command with the main window as its object.
  void PostCommand(int id, int value) override;
  void RunCommand(int id) override;
  void CloseMainWindow() override;
  // The main frame's private messages, sent: WM_QV_SETADDRESSTEXT,
  // WM_QV_SETTABCAPTION (wParam: the tab key) and WM_QV_IMPORTTODESIGN,
  // each with a copy of the address.
  void ShowAddressText(const wxString& url) override;
  void SetTabCaption(std::int32_t tabKey, const wxString& url) override;
  void ImportToDesign(const wxString& url) override;
  // From the program's browser command list (GetBrowserCommandList).
  int GetEngineCommandId(int engineIndex) override;
  wxString GetEngineName(int engineIndex) override;
  // The program's profile (GetAppProfile).
  wxString GetProfileString(const wxString& section, const wxString& entry) override;
  void WriteProfileString(const wxString& section, const wxString& entry, const wxString& value) override;
  // A CQVWebTool.
  IQVWebToolPane* CreateWebToolPane(wxWindow* parent, CQVContext::Impl::Data* designRecord,
                                    CQVBrowserViewList* list) override;
  void StartPageValidation(const CQVWorkspaceKey& key, const wxString& url) override;
  // GeneralSettings' ExternalEditor and ExternalEditorPath; the program
  // started with the file as its one argument; the program's editor window
  // (GetEditorFrameHolder).
  bool GetExternalEditor(wxString& program) override;
  bool StartExternalEditor(const wxString& program, const wxString& file) override;
  void OpenFileInEditor(const wxString& path, const wxString& name) override;
  void OpenSourceInEditor(const std::string& bytes, const std::wstring& charset,
                          const wxString& caption) override;

  // GetGeneralSettings().EditorLineNumbers and GetEditorLanguage().
  bool GetEditorLineNumbers() override;
  std::int32_t GetEditorLanguage() override;
  bool ReadProfileString(const wxString& section, const wxString& entry, wxString& value) override;

  // Aborts the running page validations and joins their workers; later
  // starts do nothing. The destructor does it too.
  void StopPageValidation();

 private:
  wxWindow* main_;
  std::unique_ptr<CQVPageValidation> validation_;
};
