#pragma once

// Watches one folder and its subfolders for changed file contents and tells
// a listener, on the user-interface thread.
//
//   utl::DirectoryMonitor monitor;                        // the main frame's member
//   if (!monitor.Watch(projectFolder, new CQVDirectoryListener(frame)))
//     ;  // nothing is watched; the listener is already deleted
//   ...
//   monitor.StopWatch();                                  // automatic refresh switched off
//
// Threads: Watch, StopWatch, GetPath and the destructor run on the
// user-interface thread, which owns the monitor. A worker thread of the
// monitor (one per monitor, made by the first Watch, at a priority below
// normal) reads the changes; every report reaches the listener through the
// process's NotificationWnd (directory_monitor_handler.h) on the
// user-interface thread, never on the worker.
//
// What is reported: a file whose content was written (IN_MODIFY,
// IN_CLOSE_WRITE), whose attributes changed (IN_ATTRIB, as a touch does) or
// that was moved onto its name (IN_MOVED_TO: editors save through a
// temporary file renamed over the original) reaches OnFileModified with its
// full path; other changes only make the monitor follow subfolders that
// appear, go or move. The changes of one read of the system's queue form a
// batch, of which only the first such record is reported. The watch starts
// with OnWatchStarted (or OnWatchFailed when the folder cannot be watched)
// and ends with OnWatchStopped.
//
// One watch per folder of the tree; subfolders that appear later are
// watched as they appear; symbolic links are not followed. A subfolder that
// cannot be watched (the user's watch limit, fs.inotify.max_user_watches, is
// reached, or it is unreadable) stays unwatched without a report; only an
// unwatchable top folder fails the watch. No process privileges are raised
// to watch: what the user cannot read stays unwatched.
//
// Listeners: the monitor owns its listener from the moment Watch is called,
// whatever Watch returns. A listener that a later Watch replaces, or that
// the destructor deletes, hears nothing more, not even reports already
// queued for it.

#include <wx/string.h>

#include <memory>
#include <mutex>

#include "app/utl/directory_listener.h"

namespace utl {

class DirectoryMonitorHandler;
class DirectoryMonitorThread;
class DirectoryWatch;

class DirectoryMonitor {
 public:
  DirectoryMonitor();
  DirectoryMonitor(const DirectoryMonitor&) = delete;
  DirectoryMonitor& operator=(const DirectoryMonitor&) = delete;
  // Stops the watch and the worker (waiting for the worker to end), then
  // deletes the listener.
  ~DirectoryMonitor();

  // Stops any earlier watch, then watches folder with listener. False (and
  // the listener deleted) when the folder is empty, missing or no folder;
  // false when the watch cannot start (the listener hears OnWatchFailed).
  bool Watch(const wxString& folder, DirectoryListener* listener);

  // The watched folder as given to Watch; empty when none is watched.
  wxString GetPath() const;

  // Stops the current watch (its listener hears OnWatchStopped); worker and
  // listener stay.
  void StopWatch();

 private:
  // Stops and destroys the current watch; called with mutex_ held.
  void StopCurrentWatch();

  mutable std::mutex mutex_;
  wxString folder_;
  std::unique_ptr<DirectoryWatch> watch_;
  std::unique_ptr<DirectoryMonitorHandler> handler_;
  std::unique_ptr<DirectoryMonitorThread> worker_;
};

}  // namespace utl
