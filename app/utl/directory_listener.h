#pragma once

// What a directory monitor reports, and to whom.
//
//   class ProjectListener : public utl::DirectoryListener {
//     void OnFileModified(const wxString& path) override { reload(); }
//     // the six others with empty bodies
//   };
//
// Every callback runs on the user-interface thread (see DirectoryMonitor).
// The watch callbacks get the watched folder as given to Watch, the file
// callbacks the file's full path.

#include <wx/string.h>

#include <cstdint>
#include <memory>

namespace utl {

class DirectoryListener {
 public:
  virtual ~DirectoryListener() = default;
  virtual void OnWatchFailed(const wxString& folder) = 0;
  virtual void OnWatchStarted(const wxString& folder) = 0;
  virtual void OnWatchStopped(const wxString& folder) = 0;
  virtual void OnFileModified(const wxString& path) = 0;
  virtual void OnFileAdded(const wxString& path) = 0;
  virtual void OnFileRemoved(const wxString& path) = 0;
  virtual void OnFileRenamed(const wxString& path) = 0;
};

// The kind of a report.
enum DirectoryEvent : std::int32_t {
  FileAdded = 1,
  FileRemoved = 2,
  FileModified = 3,
  FileRenamed = 4,
  WatchFailed = 5,
  WatchStarted = 6,
  WatchStopped = 7,
};

// One report on its way to the user-interface thread. The listener is the
// one the monitor had when the report was made; a listener the monitor has
// let go since (and deleted) is expired and hears nothing.
struct DirectoryNotification {
  std::int32_t kind;
  wxString path;
  std::weak_ptr<DirectoryListener> listener;
};

// Calls the notification's listener by kind (1 OnFileAdded, 2 OnFileRemoved,
// 3 OnFileModified, 4 OnFileRenamed, 5 OnWatchFailed, 6 OnWatchStarted,
// 7 OnWatchStopped; any other kind calls nothing), when it is still alive.
// An exception of the callback is swallowed. User-interface thread.
void DeliverDirectoryNotification(const DirectoryNotification& notification);

}  // namespace utl
