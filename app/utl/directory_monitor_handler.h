#pragma once

// The user-interface side of directory monitors: a monitor's current
// listener, and the hidden handler "NotificationWnd" that receives every
// monitor's reports as WM_UTL_DIRECTORYNOTIFY (0x8400) and calls the
// listeners on the user-interface thread.
//
// A handler is created, given listeners and destroyed on the user-interface
// thread; Post is called by the monitor's worker. The process keeps one
// NotificationWnd while any handler lives: the first handler creates it, the
// last one destroys it (reports still queued for it go with it).

#include <wx/event.h>

#include <memory>
#include <mutex>

#include "app/utl/directory_listener.h"

namespace utl {

constexpr unsigned int WM_UTL_DIRECTORYNOTIFY = 0x8400;

class DirectoryMonitorHandler {
 public:
  // Takes ownership of listener (which may be null).
  explicit DirectoryMonitorHandler(DirectoryListener* listener);
  DirectoryMonitorHandler(const DirectoryMonitorHandler&) = delete;
  DirectoryMonitorHandler& operator=(const DirectoryMonitorHandler&) = delete;
  // Deletes the listener; the last handler destroys NotificationWnd.
  virtual ~DirectoryMonitorHandler();

  // Deletes the current listener and keeps this one. Reports queued for the
  // deleted one are dropped. User-interface thread.
  void SetListener(DirectoryListener* listener);

  // Queues a report for the current listener to NotificationWnd. Any thread.
  void Post(DirectoryEvent kind, const wxString& path);

  // The live handlers of the process, and its NotificationWnd (null when
  // none lives), for tests.
  static int LiveHandlers();
  static wxEvtHandler* NotificationWindow();

 private:
  std::mutex mutex_;  // guards listener_ against Post
  std::shared_ptr<DirectoryListener> listener_;
};

}  // namespace utl
