/*
 * Moves reports from worker threads to listeners on the user-interface thread. Post ties a report
 * to the current listener by a weak reference and queues it to the one NotificationWnd, which
 * hands it to DeliverDirectoryNotification. Each handler's mutex_ covers its listener, while
 * g_window_mutex covers the window pointer shared by the process; the two are taken in turn, never
 * nested.
 */
#include "app/utl/directory_monitor_handler.h"

#include <atomic>

#include "app/utl/private_message.h"

namespace utl {

namespace {

// The hidden receiver of the reports.
class NotificationWnd : public wxEvtHandler {
 public:
  NotificationWnd() { Bind(EVT_PRIVATE_MESSAGE, &NotificationWnd::OnNotify, this, WM_UTL_DIRECTORYNOTIFY); }

 private:
  void OnNotify(PrivateMessageEvent& message) {
    if (const auto* notification = message.LParamAs<DirectoryNotification>()) {
      DeliverDirectoryNotification(*notification);
    }
    message.SetResult(0);
  }
};

std::atomic<int> g_live_handlers{0};
std::mutex g_window_mutex;
NotificationWnd* g_window = nullptr;  // guarded by g_window_mutex

}  // namespace

void DeliverDirectoryNotification(const DirectoryNotification& notification) {
  // The shared pointer keeps the listener alive until the callback returns, even when the callback
  // makes the handler let go of it.
  const std::shared_ptr<DirectoryListener> listener = notification.listener.lock();
  if (!listener) return;
  try {
    switch (notification.kind) {
      case FileAdded:
        listener->OnFileAdded(notification.path);
        break;
      case FileRemoved:
        listener->OnFileRemoved(notification.path);
        break;
      case FileModified:
        listener->OnFileModified(notification.path);
        break;
      case FileRenamed:
        listener->OnFileRenamed(notification.path);
        break;
      case WatchFailed:
        listener->OnWatchFailed(notification.path);
        break;
      case WatchStarted:
        listener->OnWatchStarted(notification.path);
        break;
      case WatchStopped:
        listener->OnWatchStopped(notification.path);
        break;
      default:
        break;
    }
  } catch (...) {
    // A listener's failure stays with it; the monitor goes on.
  }
}

DirectoryMonitorHandler::DirectoryMonitorHandler(DirectoryListener* listener) : listener_(listener) {
  ++g_live_handlers;
  std::lock_guard<std::mutex> lock(g_window_mutex);
  if (g_window == nullptr) g_window = new NotificationWnd;
}

DirectoryMonitorHandler::~DirectoryMonitorHandler() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_.reset();
  }
  // With two handlers the count falls from 2 to 1 and the window stays; the step to 0 deletes it.
  if (--g_live_handlers == 0) {
    std::lock_guard<std::mutex> lock(g_window_mutex);
    delete g_window;
    g_window = nullptr;
  }
}

void DirectoryMonitorHandler::SetListener(DirectoryListener* listener) {
  std::shared_ptr<DirectoryListener> previous;
  {
    // Only pointers change under the lock, so Post on the worker does not wait for a listener's
    // destructor.
    std::lock_guard<std::mutex> lock(mutex_);
    previous = std::move(listener_);
    listener_.reset(listener);
  }
  // Deleted here, outside the lock, on the user-interface thread.
  previous.reset();
}

void DirectoryMonitorHandler::Post(DirectoryEvent kind, const wxString& path) {
  DirectoryNotification notification{kind, path, {}};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    notification.listener = listener_;
  }
  // Held until the message is posted, so that the window cannot be deleted between reading its
  // pointer and using it.
  std::lock_guard<std::mutex> lock(g_window_mutex);
  PostPrivateMessage(g_window, WM_UTL_DIRECTORYNOTIFY, 0, CopyOf(notification));
}

int DirectoryMonitorHandler::LiveHandlers() {
  return g_live_handlers;
}

wxEvtHandler* DirectoryMonitorHandler::NotificationWindow() {
  std::lock_guard<std::mutex> lock(g_window_mutex);
  return g_window;
}

}  // namespace utl
