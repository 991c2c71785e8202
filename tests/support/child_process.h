#pragma once

// A child process for tests and benchmarks: started with posix_spawn from an
// argument list (no shell), optionally with pipe ends placed at chosen
// descriptors, reaped by a thread of its own so that waiting for its end can
// have a bound.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace qv_test {

class child_process {
 public:
  // fds: pairs of (descriptor in this process, descriptor number in the child).
  child_process(const std::string& path, const std::vector<std::string>& args,
                const std::vector<std::pair<int, int>>& fds = {}) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const auto& fd : fds) posix_spawn_file_actions_adddup2(&actions, fd.first, fd.second);
    const int error = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("posix_spawn failed for " + path);
    reaper_ = std::thread([this] {
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      std::lock_guard<std::mutex> lock(mutex_);
      status_ = status;
      done_ = true;
      changed_.notify_all();
    });
  }
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  // Kills the child if it still runs, and reaps it.
  ~child_process() {
    if (!wait_for_exit(std::chrono::seconds(0))) kill();
    reaper_.join();
  }

  pid_t pid() const { return pid_; }

  void kill() { ::kill(pid_, SIGKILL); }

  // Whether it ended within the bound.
  bool wait_for_exit(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, bound, [this] { return done_; });
  }

  // Exit code when it exited normally, else -1 (or -2 while it runs).
  int exit_code() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!done_) return -2;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  pid_t pid_ = -1;
  std::thread reaper_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  int status_ = 0;
};

// Runs a program to its end (at most 30 s without output) and returns what
// it wrote to its standard output.
inline std::string output_of(const std::string& program, const std::vector<std::string>& args) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::string();
  std::string text;
  {
    child_process child(program, args, {{out[1], 1}});
    ::close(out[1]);
    char bytes[4096];
    for (;;) {
      pollfd ready{out[0], POLLIN, 0};
      if (::poll(&ready, 1, 30000) != 1) break;
      const ssize_t got = ::read(out[0], bytes, sizeof bytes);
      if (got <= 0) break;
      text.append(bytes, static_cast<std::size_t>(got));
    }
    child.wait_for_exit(std::chrono::seconds(30));
  }
  ::close(out[0]);
  return text;
}

}  // namespace qv_test
