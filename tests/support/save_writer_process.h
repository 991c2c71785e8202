#pragma once

// A writer process of the crash tests: a program that saves a file over and
// over, numbered, and reports on its standard output the save's number
// when it finished (and, where the test asks for it, "+" when a save
// starts), one a line. The test reads
// these from a pipe and kills the process at chosen moments.
//
//   qv_test::save_writer_process writer({QV_TEST_EDITOR_SAVE_WRITER, file, "1"});
//   const long first = writer.NextSave();   // the first finished save
//   writer.NextStart();                     // a save is under way
//   const long last = writer.KillAndDrain(first);
//
// The crash tests run rounds of it: kill_writer_round starts a writer and
// kills it at a random moment of a save; expect_whole_after_kills and
// expect_torn_file_caught run 25 rounds and judge the file after each.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qv_test {

class save_writer_process {
 public:
  // args: the program, then its arguments.
  explicit save_writer_process(std::vector<std::string> args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    output_ = fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    const int result = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (result != 0) throw std::runtime_error("posix_spawn failed");
  }
  save_writer_process(const save_writer_process&) = delete;
  save_writer_process& operator=(const save_writer_process&) = delete;
  ~save_writer_process() {
    Kill();
    ::close(output_);
  }

  // The number of the next finished save, or -1 when the output ended or
  // nothing came within the bound.
  long NextSave() {
    for (;;) {
      const std::string line = NextLine();
      if (line.empty()) return -1;
      if (line != "+") return std::stol(line);
    }
  }

  // Waits until the next save starts; false when the output ended first.
  bool NextStart() {
    for (;;) {
      const std::string line = NextLine();
      if (line.empty()) return false;
      if (line == "+") return true;
    }
  }

  // Kills the process and waits for its end; returns the last number it
  // reported, including lines still in the pipe (or lastSeen).
  long KillAndDrain(long lastSeen) {
    Kill();
    for (long number = NextSave(); number >= 0; number = NextSave()) lastSeen = number;
    return lastSeen;
  }

 private:
  // The next line without its line end; empty when the output ended or
  // nothing came within the bound.
  std::string NextLine() {
    std::string line;
    for (;;) {
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, 30000) != 1) return std::string();
      char c;
      if (::read(output_, &c, 1) != 1) return std::string();
      if (c == '\n') return line;
      line.push_back(c);
    }
  }

  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int output_ = -1;
};

// One round: a writer started with args, its first save numbered
// finished + 1 and "direct" added when direct (it then writes straight into
// the file), finishes 1 + round % 3 saves and is killed up to
// max_delay_us microseconds into the next one. Sets finished to the last
// save it reported; false, with a failure, when it misbehaved.
inline bool kill_writer_round(std::vector<std::string> args, int round, bool direct, long& finished,
                              std::mt19937& random, unsigned max_delay_us) {
  args.push_back(std::to_string(finished + 1));
  if (direct) args.push_back("direct");
  save_writer_process writer(std::move(args));
  long seen = finished;
  for (int i = 0; i < 1 + round % 3; ++i) {
    seen = writer.NextSave();
    if (seen <= finished) {
      ADD_FAILURE() << "the writer reported " << seen << " after " << finished;
      return false;
    }
  }
  // Lands the kill at varying points of the next save: from its start
  // (the content is ready, the file is about to be written) on.
  if (!writer.NextStart()) {
    ADD_FAILURE() << "the writer stopped";
    return false;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(random() % max_delay_us));
  finished = writer.KillAndDrain(seen);
  return true;
}

// A round of a test: the version the file loads as after it (-1: none, or
// not one whole version); sets finished to the last save the writer
// reported.
using kill_round = std::function<long(int round, bool direct, long& finished)>;

// 25 rounds of the safe save: each leaves the last version or the next one
// whole.
inline void expect_whole_after_kills(const kill_round& run) {
  long finished = 0;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    const long version = run(round, false, finished);
    ASSERT_TRUE(version == finished || version == finished + 1) << version << " after " << finished;
    finished = version;
  }
}

// Rounds of a writer that writes straight into the file until one leaves a
// torn file: which shows that the rounds see one.
inline void expect_torn_file_caught(const kill_round& run) {
  long finished = 0;
  int caught = 0;
  for (int round = 0; round < 25 && caught == 0; ++round) {
    const long version = run(round, true, finished);
    if (version != finished && version != finished + 1) ++caught;
    finished = std::max(version, finished);
  }
  EXPECT_GT(caught, 0) << "25 kills never left a torn file";
}

}  // namespace qv_test
