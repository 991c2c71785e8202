#include "engine/child_process.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>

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
// The list of adopted hosts is never destroyed: a plugin manager held in a
// static may release its hosts during the exit destruction of statics, after
// a list with static storage would already be gone.
std::mutex adopted_lock;
std::vector<pid_t>& adopted() {
  static auto* pids = new std::vector<pid_t>();
  return *pids;
}
}  // namespace

void reap_later(pid_t pid) {
  if (pid <= 0 || poll_child(pid) == child_state::ended) return;
  std::lock_guard<std::mutex> lock(adopted_lock);
  adopted().push_back(pid);
}

void reap_adopted() {
  std::lock_guard<std::mutex> lock(adopted_lock);
  auto& pids = adopted();
  pids.erase(std::remove_if(pids.begin(), pids.end(),
                            [](pid_t pid) { return poll_child(pid) == child_state::ended; }),
             pids.end());
}

std::size_t adopted_count() {
  std::lock_guard<std::mutex> lock(adopted_lock);
  return adopted().size();
}

}  // namespace detail
}  // namespace qvengine
