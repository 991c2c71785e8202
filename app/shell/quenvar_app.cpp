#include "app/shell/quenvar_app.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <memory>

#include "app/shell/about_dlg.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/app_singletons.h"
#include "app/shell/main_frame.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/utl/string_table.h"
#include "app/utl/teardown_list.h"
#include "engine/gtk_thread.h"

namespace {

void ShowFailure(const wxString& text) {
  wxMessageBox(text, utl::LoadString(57344), wxOK | wxICON_ERROR);
}

}  // namespace

bool OpenFirstDocument(CQuenvarDocManager& manager, const std::function<void(const wxString&)>& report) {
  if (manager.OpenNewDocument() != nullptr) return true;
  report(utl::LoadString(61700));
  return false;
}

CQuenvarApp::CQuenvarApp(const CCustomCommandLineInfo& commandLine) : commandLine_(commandLine) {
  SetAppName(utl::LoadString(57344));
  SetVendorName("Tallowmere");
  // wx gives every new top-level window's WM_CLASS class the application's
  // display name (through gdk_set_program_class); the program's captions
  // come from the string table, never from this name.
  SetAppDisplayName(kApplicationId);
  SetClassName(kApplicationId);
  Bind(wxEVT_MENU, &CQuenvarApp::OnAppExit, this, ID_APP_EXIT);
  Bind(wxEVT_MENU, &CQuenvarApp::OnAppAbout, this, ID_APP_ABOUT);
}

CQuenvarApp::~CQuenvarApp() {
  // Before anything else of the application object goes.
  utl::TeardownList::Process().Run();
}

CQuenvarApp* CQuenvarApp::Get() {
  return dynamic_cast<CQuenvarApp*>(wxAppConsole::GetInstance());
}

bool CQuenvarApp::OnInit() {
  // wx got no arguments (the command line was parsed before wx started), so
  // the base's command-line handling is not called.
  qvengine::gtk_thread::adopt_current_thread();
  GetAppProfile();

  docManager_.reset(new CQuenvarDocManager);
  if (!OpenFirstDocument(*docManager_, ShowFailure)) return false;
  CMainFrame* frame = docManager_->GetMainFrame();
  SetTopWindow(frame);
  frame->Show();
  frame->Update();
  frame->PublishInstance(GetInstanceChecker());
  return true;
}

int CQuenvarApp::OnExit() {
  docManager_.reset();
  return wxApp::OnExit();
}

void CQuenvarApp::OnAppAbout(wxCommandEvent&) {
  std::unique_ptr<CAboutDlg> about;
  {
    // Up while the box reads the update text (bounded by the update limits).
    wxBusyCursor wait;
    about =
        std::make_unique<CAboutDlg>(GetTopWindow(), CMainFrame::GetMakerSite(), ProgramUpdateFetchLimits(),
                                    CMainFrame::GetEnvironment().openInBrowser);
  }
  about->ShowModal();
}

void CQuenvarApp::OnAppExit(wxCommandEvent&) {
  if (wxWindow* window = GetTopWindow()) window->Close();
}
