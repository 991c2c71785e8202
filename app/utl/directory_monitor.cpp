/*
 * Keeps one watch at a time and lets calls through one by one under mutex_. Watch drops the
 * earlier watch, tests the folder, opens an inotify descriptor, gives the listener to the handler
 * and asks the worker to start the new watch. Only after the worker's yes are watch_ and folder_
 * set, so a non-empty folder_ means there is a watch to stop.
 */
#include "app/utl/directory_monitor.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/utl/directory_monitor_handler.h"
#include "app/utl/directory_watch.h"
#include "app/utl/module_text.h"

namespace utl {

DirectoryMonitor::DirectoryMonitor() = default;

DirectoryMonitor::~DirectoryMonitor() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (worker_) StopCurrentWatch();
  // Ends the worker (also when nothing is watched any more) and waits for it.
  worker_.reset();
  // Last, because the watch and the worker post through the handler.
  handler_.reset();
}

void DirectoryMonitor::StopCurrentWatch() {
  if (watch_ && worker_) watch_->Stop(*worker_);
  watch_.reset();
  folder_.clear();
}

bool DirectoryMonitor::Watch(const wxString& folder, DirectoryListener* listener) {
  // Owned at once, so each return before release() deletes the new listener.
  std::unique_ptr<DirectoryListener> owned(listener);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!folder_.empty()) StopCurrentWatch();

  struct stat status;
  if (folder.empty() || ::stat(ToUtf8(folder).c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    return false;
  // The watch's descriptor stands for the opened folder.
  const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify < 0) return false;

  if (handler_) {
    handler_->SetListener(owned.release());
  } else {
    handler_.reset(new DirectoryMonitorHandler(owned.release()));
  }
  // The watch now owns the descriptor, so the failing returns below close it.
  auto watch = std::make_unique<DirectoryWatch>(inotify, folder, handler_.get());
  if (!worker_) {
    try {
      worker_.reset(new DirectoryMonitorThread);
    } catch (const std::exception&) {
      return false;
    }
  }
  if (!worker_->Start()) return false;
  if (!watch->Start(*worker_)) return false;
  watch_ = std::move(watch);
  folder_ = folder;
  return true;
}

wxString DirectoryMonitor::GetPath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return folder_;
}

void DirectoryMonitor::StopWatch() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!folder_.empty()) StopCurrentWatch();
}

}  // namespace utl
