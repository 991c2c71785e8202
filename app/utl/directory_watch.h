#pragma once

// The pieces of a directory monitor behind directory_monitor.h: one watch of
// one folder tree with its state and handshakes, and the monitor's worker
// thread.
//
// Watch states: 0 new, 1 start requested, 2 running, 3 stop requested,
// 4 stopped. The user-interface thread asks for a start or a stop by setting
// the state under the watch's lock and sending the watch to the worker as a
// packet, then waits for the worker's answer on the watch's handshake event.
// The worker answers every packet at once (a stop needs nothing to be
// pending), so a handshake always ends.

#include <wx/string.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/utl/directory_records.h"

namespace utl {

class DirectoryMonitorHandler;
class DirectoryMonitorThread;

class DirectoryWatch {
 public:
  enum State : std::uint32_t {
    kNew = 0,
    kStartRequested = 1,
    kRunning = 2,
    kStopRequested = 3,
    kStopped = 4
  };

  // Takes the inotify descriptor; the handler is not owned.
  DirectoryWatch(int inotify, const wxString& folder, DirectoryMonitorHandler* handler);
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;
  // Closes the descriptor when it is still open.
  ~DirectoryWatch();

  // Handshakes, on the user-interface thread: true when the worker answered
  // with state 2 (running) or 4 (stopped).
  bool Start(DirectoryMonitorThread& worker);
  bool Stop(DirectoryMonitorThread& worker);

  // The worker's side.
  State state();
  int descriptor() const { return inotify_; }
  // Acts on a packet for this watch by its state; returns whether the watch
  // now runs (and its descriptor is to be polled).
  bool OnPacket();
  // Reads one batch from the descriptor: follows subfolders, reports the
  // batch's first record.
  void OnReadable();

  // The records of a batch of inotify events (bytes as read), in order;
  // subfolders that appear or go are followed on the way. Worker thread.
  std::vector<DirectoryRecord> TakeRecords(const char* bytes, std::size_t length);

 private:
  // Watches the folder at relative (and its subfolders); false when the
  // folder itself cannot be watched.
  bool AddTree(const std::string& relative);
  void RemoveTree(const std::string& relative);
  void Signal();
  // The handshake of Start and Stop: sets requested, posts the watch to the
  // worker and waits for its signal; true when the worker left answer.
  bool Handshake(DirectoryMonitorThread& worker, State requested, State answer);

  int inotify_;
  const wxString folder_;
  const std::string folder_bytes_;  // folder_ in UTF-8, without a trailing "/"
  DirectoryMonitorHandler* const handler_;

  std::mutex lock_;  // guards state_ and the handshake flag
  std::condition_variable handshake_;
  bool signalled_ = false;
  State state_ = kNew;

  // Watch descriptors and their folders relative to the watched one ("" is
  // the watched folder). Worker thread only.
  std::map<int, std::string> folders_;
  // Room for one read: at least one event with the longest name.
  alignas(8) char buffer_[4096];
};

// The worker: a thread in poll on an eventfd that carries packets (a watch,
// or none to end the thread) and on the descriptors of the running watches.
class DirectoryMonitorThread {
 public:
  // Makes the eventfd; the thread starts with Start. Throws
  // std::system_error when the eventfd cannot be made.
  DirectoryMonitorThread();
  DirectoryMonitorThread(const DirectoryMonitorThread&) = delete;
  DirectoryMonitorThread& operator=(const DirectoryMonitorThread&) = delete;
  // Ends the thread (sends the end packet and joins it).
  ~DirectoryMonitorThread();

  // The worker's name among the process's threads (ps -L, top -H, a
  // debugger).
  static constexpr const char* kThreadName = "qv-dirwatch";

  // Starts the thread once; false when it cannot start.
  bool Start();
  bool Started() const { return thread_.joinable(); }
  // Queues a packet (null: end the thread). Any thread.
  void Post(DirectoryWatch* watch);

 private:
  void Run();

  int wake_;  // eventfd
  std::mutex mutex_;
  std::deque<DirectoryWatch*> packets_;
  std::thread thread_;
};

}  // namespace utl
