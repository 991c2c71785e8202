/*
 * Runs inotify watches on a worker thread and turns their events into reports. Start and Stop set
 * a request state, post the watch to the worker and block until Signal. The worker's Run loop
 * polls an eventfd for such packets and the descriptors of the running watches: a packet goes to
 * OnPacket, which builds or drops the tree of watches, and a readable descriptor goes to
 * OnReadable, which reads a batch and posts at most one report. Both threads share state_ and
 * signalled_ under lock_.
 */
#include "app/utl/directory_watch.h"

#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "app/utl/directory_monitor_handler.h"
#include "app/utl/module_text.h"

namespace utl {

namespace {

// What every folder of the tree is watched for. Contents: IN_MODIFY,
// IN_CLOSE_WRITE, IN_ATTRIB and IN_MOVED_TO are reported; IN_CREATE,
// IN_MOVED_FROM and IN_DELETE_SELF only keep the tree of watches in step.
constexpr std::uint32_t kWatchMask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM |
                                     IN_CREATE | IN_DELETE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kReportedMask = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO;
// Deeper trees are left unwatched below this depth (a guard against mounts
// that nest a folder inside itself).
constexpr int kMaxDepth = 128;

// "/a/b//" becomes "/a/b", while "/" stays as it is.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsFolderEntry(const std::string& folder, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_UNKNOWN) return false;
  // Some file systems leave the type unknown. lstat does not follow links, so a link to a folder
  // does not count as one.
  struct stat status;
  const std::string path = folder + "/" + entry.d_name;
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

DirectoryWatch::DirectoryWatch(int inotify, const wxString& folder, DirectoryMonitorHandler* handler)
    : inotify_(inotify),
      folder_(folder),
      folder_bytes_(WithoutTrailingSlashes(ToUtf8(folder))),
      handler_(handler) {}

DirectoryWatch::~DirectoryWatch() {
  if (inotify_ >= 0) ::close(inotify_);
}

DirectoryWatch::State DirectoryWatch::state() {
  std::lock_guard<std::mutex> lock(lock_);
  return state_;
}

bool DirectoryWatch::Start(DirectoryMonitorThread& worker) {
  return Handshake(worker, kStartRequested, kRunning);
}

bool DirectoryWatch::Stop(DirectoryMonitorThread& worker) {
  return Handshake(worker, kStopRequested, kStopped);
}

bool DirectoryWatch::Handshake(DirectoryMonitorThread& worker, State requested, State answer) {
  {
    // Both are set before the packet is posted; a flag cleared afterwards could wipe out an answer
    // already given.
    std::lock_guard<std::mutex> lock(lock_);
    state_ = requested;
    signalled_ = false;
  }
  worker.Post(this);
  std::unique_lock<std::mutex> lock(lock_);
  handshake_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
  return state_ == answer;
}

void DirectoryWatch::Signal() {
  // Notifies with the lock held, so the waiter cannot leave Handshake and destroy the watch before
  // notify_all has returned.
  std::lock_guard<std::mutex> lock(lock_);
  signalled_ = true;
  handshake_.notify_all();
}

bool DirectoryWatch::OnPacket() {
  switch (state()) {
    case kStartRequested:
      if (AddTree(std::string())) {
        {
          // Set before Signal, because Handshake compares the state on waking. A failed start
          // leaves kStartRequested, so Start returns false.
          std::lock_guard<std::mutex> lock(lock_);
          state_ = kRunning;
        }
        handler_->Post(WatchStarted, folder_);
        Signal();
        return true;
      }
      handler_->Post(WatchFailed, folder_);
      Signal();
      return false;
    case kStopRequested:
      // Closing the descriptor ends every watch of the tree at once; there
      // is no pending request to wait for.
      if (inotify_ >= 0) ::close(inotify_);
      // Keeps the destructor from closing a number that may by then belong to another open file.
      inotify_ = -1;
      folders_.clear();
      {
        std::lock_guard<std::mutex> lock(lock_);
        state_ = kStopped;
      }
      handler_->Post(WatchStopped, folder_);
      // After this the owner may destroy the watch, so no member is touched any more.
      Signal();
      return false;
    case kStopped:
      handler_->Post(WatchStopped, folder_);
      Signal();
      return false;
    case kRunning:
      return true;
    default:
      return false;
  }
}

void DirectoryWatch::OnReadable() {
  if (inotify_ < 0) return;
  const ssize_t length = ::read(inotify_, buffer_, sizeof buffer_);
  if (length <= 0) return;
  const std::vector<DirectoryRecord> batch = TakeRecords(buffer_, static_cast<std::size_t>(length));
  // A stop may have been requested since poll returned; the batch is then dropped, though its
  // folder changes were followed.
  if (state() != kRunning) return;
  if (const auto report = ReportOfBatch(folder_, batch)) handler_->Post(report->kind, report->path);
}

std::vector<DirectoryRecord> DirectoryWatch::TakeRecords(const char* bytes, std::size_t length) {
  std::vector<DirectoryRecord> records;
  std::size_t at = 0;
  while (at + sizeof(inotify_event) <= length) {
    inotify_event event;
    std::memcpy(&event, bytes + at, sizeof event);
    const char* name_bytes = bytes + at + sizeof(inotify_event);
    // len includes the zero bytes that pad the name: a 16-byte header with len 16 moves on by 32.
    at += sizeof(inotify_event) + event.len;
    if (at > length) break;
    // Events of watches that RemoveTree dropped may still be queued, and a queue overflow carries
    // descriptor -1; neither is found here.
    const auto folder = folders_.find(event.wd);
    if (folder == folders_.end()) continue;
    if ((event.mask & IN_IGNORED) != 0) {
      folders_.erase(folder);
      continue;
    }
    if (event.len == 0) continue;  // the folder itself, not an entry of it
    const std::string name(name_bytes, strnlen(name_bytes, event.len));
    const std::string relative = folder->second.empty() ? name : folder->second + "/" + name;
    if ((event.mask & IN_ISDIR) != 0) {
      // A folder renamed within the tree gives a move away and then a move in, so its old paths go
      // before the new ones are added.
      if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
        AddTree(relative);
      } else if ((event.mask & IN_MOVED_FROM) != 0) {
        RemoveTree(relative);
      }
      continue;
    }
    if ((event.mask & kReportedMask) != 0) records.push_back({kActionModified, FromUtf8(relative)});
  }
  return records;
}

bool DirectoryWatch::AddTree(const std::string& relative) {
  if (inotify_ < 0) return false;
  const std::string full =
      relative.empty() ? folder_bytes_ : (folder_bytes_ == "/" ? "" : folder_bytes_) + "/" + relative;
  // The watched folder may itself be a link to a folder; below it links
  // are never followed.
  const std::uint32_t mask = relative.empty() ? kWatchMask : (kWatchMask | IN_DONT_FOLLOW);
  // The watch is set before the folder is listed, so a subfolder made in between is listed or
  // gives an event. One seen both ways gets the same descriptor again and its entry is just
  // rewritten.
  const int descriptor = ::inotify_add_watch(inotify_, full.c_str(), mask);
  if (descriptor < 0) return false;
  folders_[descriptor] = relative;
  // A path with 128 slashes, 129 levels down, is still watched, but its subfolders are not.
  if (std::count(relative.begin(), relative.end(), '/') >= kMaxDepth) return true;
  if (DIR* entries = ::opendir(full.c_str())) {
    // Names are collected first, so that the recursion below does not hold one open directory for
    // each level.
    std::vector<std::string> children;
    while (const dirent* entry = ::readdir(entries)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      if (IsFolderEntry(full, *entry)) children.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    for (const std::string& child : children) AddTree(relative.empty() ? child : relative + "/" + child);
  }
  return true;
}

void DirectoryWatch::RemoveTree(const std::string& relative) {
  for (auto it = folders_.begin(); it != folders_.end();) {
    const std::string& path = it->second;
    // The slash test keeps siblings apart: removing "src" takes "src" and "src/a" but leaves
    // "src2".
    if (path == relative ||
        (path.size() > relative.size() && path.compare(0, relative.size(), relative) == 0 &&
         path[relative.size()] == '/')) {
      ::inotify_rm_watch(inotify_, it->first);
      it = folders_.erase(it);
    } else {
      ++it;
    }
  }
}

DirectoryMonitorThread::DirectoryMonitorThread() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wake_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

DirectoryMonitorThread::~DirectoryMonitorThread() {
  if (thread_.joinable()) {
    Post(nullptr);
    thread_.join();
  }
  ::close(wake_);
}

bool DirectoryMonitorThread::Start() {
  if (thread_.joinable()) return true;
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  ::pthread_setname_np(thread_.native_handle(), kThreadName);
  return true;
}

void DirectoryMonitorThread::Post(DirectoryWatch* watch) {
  {
    // Queued before the eventfd is written, so a worker woken by the write finds the packet.
    std::lock_guard<std::mutex> lock(mutex_);
    packets_.push_back(watch);
  }
  const std::uint64_t one = 1;
  while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void DirectoryMonitorThread::Run() {
  // Below normal priority: the worker yields to the user interface.
  const id_t self = static_cast<id_t>(::syscall(SYS_gettid));
  // getpriority can return -1 as a real priority, so only errno tells a failure. On Linux the
  // thread id limits the change to this thread, for example from 0 to 1.
  errno = 0;
  const int priority = ::getpriority(PRIO_PROCESS, self);
  if (errno == 0) ::setpriority(PRIO_PROCESS, self, priority + 1);

  std::vector<DirectoryWatch*> running;
  std::vector<pollfd> polled;
  for (;;) {
    // Slot 0 is the eventfd, and slot i belongs to running[i - 1]; the loop at the end relies on
    // this.
    polled.assign(1, pollfd{wake_, POLLIN, 0});
    for (DirectoryWatch* watch : running) polled.push_back(pollfd{watch->descriptor(), POLLIN, 0});
    if (::poll(polled.data(), polled.size(), -1) < 0) continue;  // EINTR
    if ((polled[0].revents & POLLIN) != 0) {
      // One read sets the counter back to 0 however many posts raised it, so the whole queue is
      // taken below. Reading first matters: a packet queued after the swap raises the counter
      // again and wakes the next poll.
      std::uint64_t count = 0;
      if (::read(wake_, &count, sizeof count) < 0) {
        // Nothing to take: another round finds the packets.
      }
      std::deque<DirectoryWatch*> packets;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        packets.swap(packets_);
      }
      for (DirectoryWatch* watch : packets) {
        // The end packet; those queued ahead of it have been handled by now.
        if (watch == nullptr) return;
        const bool runs = watch->OnPacket();
        // Removed before it is added again, so a watch is polled once even if a packet reaches it
        // while running.
        running.erase(std::remove(running.begin(), running.end(), watch), running.end());
        if (runs) running.push_back(watch);
      }
      continue;  // the set of polled descriptors may have changed
    }
    for (std::size_t i = 1; i < polled.size(); ++i) {
      if ((polled[i].revents & POLLIN) != 0) running[i - 1]->OnReadable();
    }
  }
}

}  // namespace utl
