// A writer killed at any moment leaves the file it replaces whole: the
// content it last finished or the one it was writing, never a torn one; and
// nothing else once the stale temporaries are swept (a writer killed while
// its bytes are written leaves nothing at all: only the moment between
// naming its file and the rename leaves a name).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tools/safe_file.h"

namespace {

// The writer with its standard output on a pipe.
class writer_process {
 public:
  explicit writer_process(const std::string& file) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    output_ = fds[0];
    process_.reset(new qv_test::child_process(QV_TEST_SAFE_FILE_WRITER, {file}, {{fds[1], 1}}));
    ::close(fds[1]);
  }
  ~writer_process() {
    process_.reset();
    ::close(output_);
  }

  // The number of the next finished replacement, or -1 when the output
  // ended or nothing came within the bound.
  long next() {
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

  // Kills the writer; returns the last number it reported, lines still in
  // the pipe included (or last_seen).
  long kill_and_drain(long last_seen) {
    process_->kill();
    process_->wait_for_exit(std::chrono::seconds(30));
    for (long number = next(); number >= 0; number = next()) last_seen = number;
    return last_seen;
  }

 private:
  std::unique_ptr<qv_test::child_process> process_;
  int output_ = -1;
};

TEST(SafeFileCrashTest, KilledWriterLeavesAWholeFile) {
  qv_test::temp_dir dir;
  const std::string file = dir.file("config.ini");
  std::mt19937 random(4711);
  long finished = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    writer_process writer(file);
    long seen = finished;
    for (int i = 0; i < 1 + round % 3; ++i) {
      seen = writer.next();
      ASSERT_GT(seen, finished);
    }
    // Lands the kill at varying points of the next replacement.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    finished = writer.kill_and_drain(seen);

    std::ifstream in(file, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t line_end = content.find('\n');
    ASSERT_NE(line_end, std::string::npos);
    const long number = std::stol(content.substr(0, line_end));
    EXPECT_TRUE(number == finished || number == finished + 1) << number << " after " << finished;
    const std::string body = content.substr(line_end + 1);
    EXPECT_EQ(body.size(), 300000u);
    EXPECT_EQ(body.find_first_not_of(static_cast<char>('a' + number % 26)), std::string::npos);
    finished = number;

    tools::remove_stale_temporaries(dir.path().string(), {"config.ini"});
    std::vector<std::string> left;
    for (boost::filesystem::directory_iterator it(dir.path()), end; it != end; ++it)
      left.push_back(it->path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"config.ini"});
  }
}

}  // namespace
