#include "app/shell/quenvar_app.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "app/shell/about_dlg.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/app_singletons.h"
#include "app/shell/close_signals.h"
#include "app/shell/main_frame.h"
#include "app/shell/program_log.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/wx_check_report.h"
#include "app/utl/string_table.h"
#include "app/utl/teardown_list.h"
#include "engine/gtk_thread.h"

namespace {

void ShowFailure(const wxString& text) {
  wxMessageBox(text, utl::LoadString(57344), wxOK | wxICON_ERROR);
}

// How long a close for a signal waits before it looks again whether the
// modal loops have ended.
constexpr int kCloseRetryMs = 100;

// Cancels every modal dialog: wx's own and the toolkit's (message boxes,
// file choosers), as their Cancel or window-close would.
void CancelModalDialogs() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = wxDynamicCast(window, wxDialog);
    if (dialog != nullptr && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
  }
  // Held while their responses run: a response may destroy its dialog.
  GList* windows = gtk_window_list_toplevels();
  g_list_foreach(windows, reinterpret_cast<GFunc>(g_object_ref), nullptr);
  for (GList* at = windows; at != nullptr; at = at->next) {
    GtkWidget* widget = GTK_WIDGET(at->data);
    if (GTK_IS_DIALOG(widget) && gtk_widget_get_visible(widget) && gtk_window_get_modal(GTK_WINDOW(widget)))
      gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_DELETE_EVENT);
  }
  g_list_free_full(windows, g_object_unref);
}

}  // namespace

void ReportEscapedException(const std::function<void(const wxString&)>& showBox) {
  wxString text;
  try {
    throw;
  } catch (const std::exception& error) {
    text = wxString::FromUTF8(error.what());
  } catch (...) {
  }
  if (text.empty()) text = "Unknown exception.";
  wxString line = text;
  line.Replace("\n", " ");
  std::fprintf(stderr, "Quenvar: an event handler failed: %s\n", line.utf8_str().data());
  std::fflush(stderr);
  // Handlers that fail while the box is up (a timer's) are only written.
  static bool showing = false;
  if (showing) return;
  showing = true;
  try {
    showBox(text);
  } catch (...) {
  }
  showing = false;
}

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
  closeRetry_.SetOwner(this);
  Bind(
      wxEVT_TIMER, [this](wxTimerEvent&) { CloseForSignal(); }, closeRetry_.GetId());
  try {
    closeSignals_ = std::make_unique<CCloseSignals>([this](int) { CloseForSignal(); });
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Quenvar: %s\n", error.what());
  }
}

CQuenvarApp::~CQuenvarApp() {
  // Before anything else of the application object goes.
  utl::TeardownList::Process().Run();
}

CQuenvarApp* CQuenvarApp::Get() {
  return dynamic_cast<CQuenvarApp*>(wxAppConsole::GetInstance());
}

wxAppTraits* CQuenvarApp::CreateTraits() {
  return new ProgramAppTraits;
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
  // Only for the program's tests (wx_check_report.h, program_log.h).
  CallAfter([] {
    FailWxCheckForTestIfAsked();
    LogDebugForTestIfAsked();
  });
  return true;
}

bool CQuenvarApp::OnExceptionInMainLoop() {
  ReportEscapedException([this](const wxString& text) {
    wxWindow* top = GetTopWindow();
    wxMessageBox(text, utl::LoadString(57344), wxOK | wxICON_ERROR,
                 top != nullptr && top->IsShown() ? top : nullptr);
  });
  return true;
}

void CQuenvarApp::ProcessPendingEvents() {
  try {
    wxApp::ProcessPendingEvents();
  } catch (...) {
    // The failed event is gone from its queue; the others stay there.
    if (!OnExceptionInMainLoop()) throw;
    WakeUpIdle();
  }
}

bool CQuenvarApp::ProcessIdle() {
  try {
    return wxApp::ProcessIdle();
  } catch (...) {
    if (!OnExceptionInMainLoop()) throw;
    return false;
  }
}

void CQuenvarApp::CloseForSignal() {
  // Inside a modal loop (its dispatch runs within the main loop's), the
  // main window cannot go yet: the loop's dialog is cancelled first.
  wxEventLoopBase* active = wxEventLoopBase::GetActive();
  const bool nested = g_main_depth() > 1 || active == nullptr || active != GetMainLoop();
  wxWindow* window = GetTopWindow();
  if (nested || window == nullptr) {
    if (nested) CancelModalDialogs();
    closeRetry_.StartOnce(kCloseRetryMs);
    return;
  }
  window->Close();
}

int CQuenvarApp::OnExit() {
  closeRetry_.Stop();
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
