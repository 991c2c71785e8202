#pragma once

// The application object: the program's start-up once wx runs, and its end.
//
// Start (OnInit, on the user-interface thread, which is GTK's thread and the
// engine library's): the application id becomes the WM_CLASS class of the
// windows, the engine library adopts this thread as its GTK thread, the
// profile is loaded, the document manager with its single-document template
// is made, the first document with its main frame is opened (a failure shows
// "Failed to create empty document." and ends the start), the main window is
// shown and published in the single-instance record. The second-start check
// ran before (QuenvarMain, before GTK opened the display).
//
// End: OnExit frees the document manager; the destructor runs the program's
// teardown list before anything else of the object goes (the singletons, the
// last made first).
//
// Threads: the user-interface thread.

#include <wx/app.h>

#include <functional>
#include <memory>

#include "app/shell/custom_command_line_info.h"

class CQuenvarDocManager;

class CQuenvarApp : public wxApp {
 public:
  explicit CQuenvarApp(const CCustomCommandLineInfo& commandLine);
  ~CQuenvarApp() override;

  // The running application object, or null (a test's own application).
  static CQuenvarApp* Get();

  bool OnInit() override;
  int OnExit() override;

  // The parsed command line (the main frame opens its parameter).
  const CCustomCommandLineInfo& GetCommandLineInfo() const { return commandLine_; }
  CQuenvarDocManager* GetDocManager() const { return docManager_.get(); }

 private:
  void OnAppExit(wxCommandEvent& event);
  // The About box, modal over the main window (about_dlg.h).
  void OnAppAbout(wxCommandEvent& event);

  CCustomCommandLineInfo commandLine_;
  std::unique_ptr<CQuenvarDocManager> docManager_;
};

// Opens the first document through the template's new-document path; when
// that fails, report gets string 61700 ("Failed to create empty document.")
// and the result is false.
bool OpenFirstDocument(CQuenvarDocManager& manager, const std::function<void(const wxString&)>& report);
