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
// Signals: from its construction on, SIGTERM, SIGINT and SIGHUP close the
// main window as a user's close does (close_signals.h), on the
// user-interface thread; while a modal loop runs (a dialog, a message box),
// its dialogs are cancelled first and the close waits until the loop has
// ended.
//
// Exceptions: one that escapes an event handler (of a window, a timer, a
// queued event or call, an idle event) is reported, one line on standard
// error and the error box with its text, and the program goes on
// (ReportEscapedException).
//
// Threads: the user-interface thread.

#include <wx/app.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "app/shell/custom_command_line_info.h"

class CCloseSignals;

class CQuenvarDocManager;

class CQuenvarApp : public wxApp {
 public:
  explicit CQuenvarApp(const CCustomCommandLineInfo& commandLine);
  ~CQuenvarApp() override;

  // The running application object, or null (a test's own application).
  static CQuenvarApp* Get();

  bool OnInit() override;
  int OnExit() override;
  // Traits whose log writes to standard error without the toolkit's
  // debug chatter (program_log.h).
  wxAppTraits* CreateTraits() override;
  // Reports the exception that left an event handler and goes on (true).
  bool OnExceptionInMainLoop() override;
  // wx delivers window and timer events inside a guard that calls
  // OnExceptionInMainLoop, but queued events, calls after (CallAfter) and
  // idle events outside of it: these two give them the same guard. After an
  // exception the rest waits for the next wake-up, which is asked for.
  void ProcessPendingEvents() override;
  bool ProcessIdle() override;

  // The parsed command line (the main frame opens its parameter).
  const CCustomCommandLineInfo& GetCommandLineInfo() const { return commandLine_; }
  CQuenvarDocManager* GetDocManager() const { return docManager_.get(); }

 private:
  void OnAppExit(wxCommandEvent& event);
  // The About box, modal over the main window (about_dlg.h).
  void OnAppAbout(wxCommandEvent& event);
  // Closes the main window for a close signal once no modal loop runs;
  // until then cancels the modal dialogs and looks again shortly.
  void CloseForSignal();

  CCustomCommandLineInfo commandLine_;
  std::unique_ptr<CQuenvarDocManager> docManager_;
  std::unique_ptr<CCloseSignals> closeSignals_;
  wxTimer closeRetry_;
};

// The exception being handled (called inside a catch block): writes
// "Quenvar: an event handler failed: <text>" to standard error and, unless
// such a box is up already, shows the error box with the exception's text
// (its what(), or "Unknown exception."), modal over the main window.
void ReportEscapedException(const std::function<void(const wxString&)>& showBox);

// Opens the first document through the template's new-document path; when
// that fails, report gets string 61700 ("Failed to create empty document.")
// and the result is false.
bool OpenFirstDocument(CQuenvarDocManager& manager, const std::function<void(const wxString&)>& report);
