// A process saving through the editor's save, killed at random moments,
// leaves the old version of the file or the new one whole, never a torn
// file. The same test against a writer that writes straight into the file
// finds a torn one, which shows that the test sees it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/editor_save_versions.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

class WriterProcess {
 public:
  WriterProcess(const std::string& file, long first, bool direct) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    output_ = fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<std::string> args = {QV_TEST_EDITOR_SAVE_WRITER, file, std::to_string(first)};
    if (direct) args.push_back("direct");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    const int result = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (result != 0) throw std::runtime_error("posix_spawn failed");
  }
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;
  ~WriterProcess() {
    Kill();
    ::close(output_);
  }

  // The next finished save's number; -1 when the output ended.
  long NextSave() {
    for (;;) {
      const std::string line = NextLine();
      if (line.empty()) return -1;
      if (line != "+") return std::stol(line);
    }
  }
  bool NextStart() {
    for (;;) {
      const std::string line = NextLine();
      if (line.empty()) return false;
      if (line == "+") return true;
    }
  }
  long KillAndDrain(long lastSeen) {
    Kill();
    for (long number = NextSave(); number >= 0; number = NextSave()) lastSeen = number;
    return lastSeen;
  }

 private:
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

class EditorSaveCrashTest : public ::testing::Test {
 protected:
  long Round(int round, bool direct, long& finished) {
    WriterProcess writer(file, finished + 1, direct);
    long seen = finished;
    for (int i = 0; i < 1 + round % 3; ++i) {
      seen = writer.NextSave();
      if (seen <= finished) {
        ADD_FAILURE() << "the writer reported " << seen << " after " << finished;
        return -1;
      }
    }
    if (!writer.NextStart()) {
      ADD_FAILURE() << "the writer stopped";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 1000));
    finished = writer.KillAndDrain(seen);
    std::ifstream in(file, std::ios::binary);
    return editor_save_versions::VersionOf(
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }

  qv_test::temp_dir dir;
  const std::string file = dir.file("page.html");
  std::mt19937 random{4321};
};

TEST_F(EditorSaveCrashTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  long finished = 0;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    const long version = Round(round, false, finished);
    ASSERT_TRUE(version == finished || version == finished + 1) << version << " after " << finished;
    finished = version;
  }
}

TEST_F(EditorSaveCrashTest, TheTestCatchesAWriterThatWritesStraightIntoTheFile) {
  long finished = 0;
  int caught = 0;
  for (int round = 0; round < 25 && caught == 0; ++round) {
    const long version = Round(round, true, finished);
    if (version != finished && version != finished + 1) ++caught;
    finished = std::max(version, finished);
  }
  EXPECT_GT(caught, 0) << "25 kills never left a torn file";
}

}  // namespace
