// A process killed while it writes the statistics store leaves a store that
// loads: the version it last finished or the one it was writing, never a
// torn one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "engine/statistics/statistics_manager_impl.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

// The writer process with its standard output on a pipe.
class writer_process {
 public:
  explicit writer_process(const std::string& folder) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    output_ = fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::string program = QV_TEST_STATISTICS_WRITER;
    std::string argument = folder;
    char* argv[] = {&program[0], &argument[0], nullptr};
    const int result = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (result != 0) throw std::runtime_error("posix_spawn failed");
  }
  ~writer_process() {
    kill();
    ::close(output_);
  }

  // The number of the next finished save, or -1 when the output ended or
  // nothing came within the bound.
  long next_save() {
    std::string line;
    for (;;) {
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, 30000) != 1) return -1;
      char c;
      if (::read(output_, &c, 1) != 1) return -1;
      if (c == '\n') return std::stol(line);
      line.push_back(c);
    }
  }

  // Kills the process and waits for its end; returns the last number it
  // reported, including lines still in the pipe (or last_seen).
  long kill_and_drain(long last_seen) {
    kill();
    for (long number = next_save(); number >= 0; number = next_save()) last_seen = number;
    return last_seen;
  }

 private:
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int output_ = -1;
};

TEST(StatisticsCrashTest, KilledWriterLeavesALoadableStore) {
  qv_test::temp_dir dir;
  std::mt19937 random(12345);
  long finished = 0;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    writer_process writer(dir.path().string());
    const int saves = 1 + round % 3;
    long seen = finished;
    for (int i = 0; i < saves; ++i) {
      seen = writer.next_save();
      ASSERT_GT(seen, finished);
    }
    // Lands the kill at varying points of the next save.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    finished = writer.kill_and_drain(seen);

    qvengine::statistics_manager::impl state{qvengine::statistics_environment()};
    state.folder = tools::module_wstring(dir.path().string().begin(), dir.path().string().end());
    ASSERT_TRUE(state.load());
    std::int32_t counter = 0;
    ASSERT_TRUE(qvengine::detail::read_leading_int32(state.values[u"counter_n"], counter));
    EXPECT_TRUE(counter == finished || counter == finished + 1) << counter << " after " << finished;
    const tools::module_wstring& padding = state.values[u"padding_t"];
    ASSERT_EQ(padding.size(), 20000u);
    EXPECT_EQ(padding.find_first_not_of(static_cast<char16_t>(u'a' + counter % 26)),
              tools::module_wstring::npos);
    finished = counter;
  }
}

}  // namespace
