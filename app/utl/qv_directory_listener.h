#pragma once

// The listener of the tracked project folder: each modified file becomes
// one WM_QV_DIRECTORYCHANGED (0x630) sent to the main window, whose timer
// then reloads the current workspace once.
//
//   monitor.Watch(projectFolder, new CQVDirectoryListener(mainFrame));
//
// Called by the directory monitor on the user-interface thread, so the send
// runs the main window's handler at once. Files added, removed or renamed
// and the watch's start, stop and failure send nothing.

#include <wx/window.h>

#include "app/utl/directory_listener.h"

class CQVDirectoryListener : public utl::DirectoryListener {
 public:
  // window: the main window; must outlive the listener's reports (the main
  // frame owns the monitor that owns the listener).
  explicit CQVDirectoryListener(wxEvtHandler* window) : window_(window) {}

  void OnWatchFailed(const wxString&) override {}
  void OnWatchStarted(const wxString&) override {}
  void OnWatchStopped(const wxString&) override {}
  // Sends 0x630 with wParam 0 and lParam the address of the path (valid
  // during the send; the receiver reads neither).
  void OnFileModified(const wxString& path) override;
  void OnFileAdded(const wxString&) override {}
  void OnFileRemoved(const wxString&) override {}
  void OnFileRenamed(const wxString&) override {}

 private:
  wxEvtHandler* window_;
};
