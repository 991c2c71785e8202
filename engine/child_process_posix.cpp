#include "engine/child_process.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

extern char** environ;

namespace qvengine {
namespace detail {

pid_t spawn_process(const std::string& path, const std::vector<std::string>& argv, std::string* error) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors the engine's process holds (queues, sockets, pipes) stay out
  // of the host, whether or not they were opened close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  const int result = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    if (error != nullptr) *error = std::strerror(result);
    return -1;
  }
  return pid;
}

child_state poll_child(pid_t pid) {
  if (pid <= 0) return child_state::ended;
  for (;;) {
    int status = 0;
    const pid_t result = ::waitpid(pid, &status, WNOHANG);
    if (result == 0) return child_state::running;
    if (result == pid) return child_state::ended;
    if (errno == EINTR) continue;
    return child_state::ended;  // ECHILD: not ours (any more)
  }
}

bool kill_child(pid_t pid) {
  return pid > 0 && ::kill(pid, SIGKILL) == 0;
}

bool is_being_debugged(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 10, "TracerPid:") == 0) {
      const std::size_t digit = line.find_first_not_of(" \t", 10);
      return digit != std::string::npos && line.compare(digit, std::string::npos, "0") != 0;
    }
  }
  return false;
}

namespace {

// The adopted children and the reaper thread that waits for them. Never
// destroyed: a plugin manager held in a static may release its hosts during
// the exit destruction of statics, and the reaper may still be waiting then.
struct adoption {
  std::mutex lock;
  std::vector<pid_t> pids;
  bool reaper_running = false;
  // Written by reap_later to wake the reaper for a new pid; -1 when it could
  // not be made (the reaper then looks again every fallback period).
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

adoption& adopted() {
  static auto* state = new adoption();
  return *state;
}

// How often the reaper looks when it cannot wait on a child's end itself.
constexpr int kFallbackPollMs = 50;

// Reaps the ended children of the list. Lock held by the caller.
void sweep_locked(adoption& state) {
  auto& pids = state.pids;
  pids.erase(std::remove_if(pids.begin(), pids.end(),
                            [](pid_t pid) { return poll_child(pid) == child_state::ended; }),
             pids.end());
}

// The reaper's body: waits on exactly the adopted pids (a descriptor per
// child that becomes readable when it ends, and the wake descriptor), reaps
// each as it ends, and returns once the list is empty. Never waits on any
// other child of the process.
void run_reaper() {
  adoption& state = adopted();
  std::map<pid_t, int> watched;  // pid -> its pidfd, -1 when none
  std::vector<pid_t> signalled;  // pids whose descriptor said "ended" last round
  const auto forget = [&watched](std::map<pid_t, int>::iterator it) {
    if (it->second >= 0) ::close(it->second);
    return watched.erase(it);
  };
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(state.lock);
      sweep_locked(state);
      const auto listed = [&state](pid_t pid) {
        return std::find(state.pids.begin(), state.pids.end(), pid) != state.pids.end();
      };
      for (auto it = watched.begin(); it != watched.end();)
        it = listed(it->first) ? std::next(it) : forget(it);
      // A descriptor that said "ended" for a pid that still runs belongs to
      // an earlier child of that number (reaped elsewhere, the number used
      // again): it is opened afresh.
      for (pid_t pid : signalled) {
        auto it = watched.find(pid);
        if (it != watched.end()) forget(it);
      }
      signalled.clear();
      if (state.pids.empty()) {
        state.reaper_running = false;
        return;
      }
      for (pid_t pid : state.pids) {
        if (watched.count(pid) == 0) watched[pid] = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
      }
    }

    std::vector<pollfd> waits;
    std::vector<pid_t> owners;
    bool fallback = state.wake < 0;
    if (state.wake >= 0) {
      waits.push_back({state.wake, POLLIN, 0});
      owners.push_back(0);
    }
    for (const auto& entry : watched) {
      if (entry.second < 0) {
        fallback = true;
        continue;
      }
      waits.push_back({entry.second, POLLIN, 0});
      owners.push_back(entry.first);
    }
    // An end, a new pid or, when some child cannot be waited on, the next look.
    if (::poll(waits.data(), waits.size(), fallback ? kFallbackPollMs : -1) <= 0) continue;
    for (std::size_t i = 0; i < waits.size(); ++i) {
      if ((waits[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) continue;
      if (owners[i] != 0) {
        signalled.push_back(owners[i]);
        continue;
      }
      std::uint64_t count = 0;
      while (::read(state.wake, &count, sizeof count) > 0) {
      }
    }
  }
}

}  // namespace

void reap_later(pid_t pid) {
  if (pid <= 0 || poll_child(pid) == child_state::ended) return;
  adoption& state = adopted();
  std::lock_guard<std::mutex> lock(state.lock);
  state.pids.push_back(pid);
  if (state.reaper_running) {
    if (state.wake >= 0) {
      const std::uint64_t one = 1;
      const ssize_t written = ::write(state.wake, &one, sizeof one);
      (void)written;  // a full counter already wakes it
    }
    return;
  }
  try {
    std::thread(run_reaper).detach();
    state.reaper_running = true;
  } catch (const std::system_error&) {
    // No thread to be had: the child is reaped by a later reap_later or
    // reap_adopted instead.
  }
}

void reap_adopted() {
  adoption& state = adopted();
  std::lock_guard<std::mutex> lock(state.lock);
  sweep_locked(state);
}

std::size_t adopted_count() {
  adoption& state = adopted();
  std::lock_guard<std::mutex> lock(state.lock);
  return state.pids.size();
}

}  // namespace detail
}  // namespace qvengine
