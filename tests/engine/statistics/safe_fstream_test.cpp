// Safe file streams: a write never touches its target until it is complete,
// a read falls back to the previous version, and a failed write keeps the
// good file.
#include "engine/statistics/safe_fstream.h"

#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = boost::filesystem;
using qvengine::safe_ifstream;
using qvengine::safe_ofstream;

// Widens char by char without decoding, which is right for ASCII paths only. A UTF-8 name with
// other characters would become a different name.
tools::module_wstring wide(const std::string& name) {
  return tools::module_wstring(name.begin(), name.end());
}

// The local stream closes on return, so the bytes are in the file before the next statement of the
// test looks at it.
void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream file(name, std::ios::binary);
  file << bytes;
}

// A missing file also reads as "", so the tests that care whether a file is there ask fs::exists
// as well.
std::string read_file(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Reads from the current position to the end, through the stream under test itself and not through
// a second handle on the file.
std::string read_stream(std::istream& stream) {
  return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

class SafeFstreamTest : public ::testing::Test {
 protected:
  // Must be declared before target, whose initializer calls dir.file(): members are initialized in
  // the order of declaration.
  qv_test::temp_dir dir;
  const std::string target = dir.file("stats.dat");
};

TEST_F(SafeFstreamTest, ReadOpensTheTargetOrElseTheOldCopy) {
  // Only the ".old" copy exists at first, the state in which a reader has to fall back to it. Once
  // the target is written below, it takes precedence although the old copy is still there.
  write_file(target + ".old", "previous");
  {
    safe_ifstream in;
    in.open(wide(target), std::ios::in | std::ios::binary);
    ASSERT_TRUE(in.is_open());
    EXPECT_EQ(read_stream(in), "previous");
  }
  write_file(target, "current");
  safe_ifstream in;
  in.open(wide(target), std::ios::in | std::ios::binary);
  ASSERT_TRUE(in.is_open());
  EXPECT_EQ(read_stream(in), "current");
}

TEST_F(SafeFstreamTest, ReadOfNothingLeavesTheStreamClosedAndFailed) {
  safe_ifstream in;
  in.open(wide(target), std::ios::in);
  EXPECT_FALSE(in.is_open());
  EXPECT_TRUE(in.fail());
}

TEST_F(SafeFstreamTest, WriteGoesToTheTempFileUntilClose) {
  write_file(target, "old content");
  safe_ofstream out;
  out.open(wide(target), std::ios::out | std::ios::binary);
  ASSERT_TRUE(out.is_open());
  out << "new";
  // Without the flush the three bytes could still sit in the stream's buffer, and the check of the
  // ".temp" file would find it empty.
  out.flush();
  EXPECT_EQ(read_file(target), "old content");
  EXPECT_EQ(read_file(target + ".temp"), "new");
  out.close();
  EXPECT_EQ(read_file(target), "new");
  EXPECT_FALSE(fs::exists(target + ".temp"));
  // After a successful commit neither helper file remains; the previous version is not kept as a
  // backup.
  EXPECT_FALSE(fs::exists(target + ".old"));
  EXPECT_FALSE(out.is_open());
}

TEST_F(SafeFstreamTest, DestructorCommits) {
  {
    // The inner block ends the stream's life without a close() call, so the checks after it see
    // what the destructor did.
    safe_ofstream out;
    out.open(wide(target), std::ios::out | std::ios::binary);
    out << "committed by the destructor";
  }
  EXPECT_EQ(read_file(target), "committed by the destructor");
  EXPECT_FALSE(fs::exists(target + ".temp"));
}

TEST_F(SafeFstreamTest, ReopenCommitsThePreviousWrite) {
  safe_ofstream out;
  out.open(wide(target), std::ios::out);
  out << "first";
  const std::string second = dir.file("second.dat");
  // Opening while a write is pending finishes that write first. The first target is therefore
  // complete before anything goes to the second.
  out.open(wide(second), std::ios::out);
  EXPECT_EQ(read_file(target), "first");
  out << "second";
  out.close();
  EXPECT_EQ(read_file(second), "second");
}

TEST_F(SafeFstreamTest, LeftoverTempFileIsEmptiedAndReused) {
  write_file(target, "good");
  // The leftover is longer than "fresh" on purpose: if the file were reused without being emptied,
  // its tail would end up in the target.
  write_file(target + ".temp", "half-written leftover of a crashed write");
  safe_ofstream out;
  out.open(wide(target), std::ios::out | std::ios::binary);
  out << "fresh";
  out.close();
  EXPECT_EQ(read_file(target), "fresh");
  EXPECT_FALSE(fs::exists(target + ".temp"));
}

TEST_F(SafeFstreamTest, AppendKeepsTheTargetContent) {
  write_file(target, "abc");
  safe_ofstream out;
  out.open(wide(target), std::ios::out | std::ios::app | std::ios::binary);
  out << "def";
  // Even in append mode the target stays unchanged until close. The commit then has to yield the
  // old bytes followed by the new ones, "abc" plus "def".
  EXPECT_EQ(read_file(target), "abc");
  out.close();
  EXPECT_EQ(read_file(target), "abcdef");
}

TEST_F(SafeFstreamTest, OpenWithoutDirectionIsRefused) {
  safe_ofstream out;
  try {
    // std::ios::binary alone states neither reading nor writing. The flags are refused before the
    // ".temp" file is created, as the last check shows.
    out.open(wide(target), std::ios::binary);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "invalid safe_fstream open flags");
  }
  EXPECT_FALSE(fs::exists(target + ".temp"));
}

TEST_F(SafeFstreamTest, WriteOpenInAMissingFolderOpensNothing) {
  safe_ofstream out;
  out.open(wide(dir.file("missing/stats.dat")), std::ios::out);
  EXPECT_FALSE(out.is_open());
  // Closing a stream that did not open must neither throw nor try a commit, and the missing folder
  // is not created along the way.
  out.close();
  EXPECT_FALSE(fs::exists(dir.file("missing")));
}

// A write that cannot reach the disk: the process may write at most a few
// bytes to any file, as on a full disk.
class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes) {
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored
    // the write fails with an error instead, which the stream can report.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without privileges.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~file_size_limit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  // The limit and the signal handler belong to the whole process, so both earlier values are kept
  // and put back, or later tests would fail to write.
  rlimit old_;
  sighandler_t old_handler_;
};

TEST_F(SafeFstreamTest, FailedWriteKeepsTheGoodFileAndIsReported) {
  write_file(target, "good");
  const std::string big(256 * 1024, 'x');
  {
    file_size_limit limit(100);
    // Declared after the limit and so destroyed before it: whatever the stream still writes at the
    // end of the block also meets the limit.
    safe_ofstream out;
    out.open(wide(target), std::ios::out | std::ios::binary);
    ASSERT_TRUE(out.is_open());
    // 256 KiB against a limit of 100 bytes cannot be stored. The result of the write is not
    // checked here, because close() is where the failure must surface.
    out.write(big.data(), static_cast<std::streamsize>(big.size()));
    EXPECT_THROW(out.close(), std::runtime_error);
  }
  EXPECT_EQ(read_file(target), "good");
  EXPECT_FALSE(fs::exists(target + ".temp"));
  EXPECT_FALSE(fs::exists(target + ".old"));
}

TEST_F(SafeFstreamTest, FailedWriteInTheDestructorKeepsTheGoodFileQuietly) {
  write_file(target, "good");
  const std::string big(256 * 1024, 'x');
  {
    file_size_limit limit(100);
    // There is no close(), so the commit is left to the destructor, which runs while the limit
    // still holds. It must keep the exception in, since one leaving a destructor would end the
    // program.
    safe_ofstream out;
    out.open(wide(target), std::ios::out | std::ios::binary);
    out.write(big.data(), static_cast<std::streamsize>(big.size()));
  }
  EXPECT_EQ(read_file(target), "good");
}

TEST_F(SafeFstreamTest, FailedRenameIsReportedAndTheOldCopyStays) {
  // The target is a folder with content, which a file cannot replace.
  fs::create_directory(target);
  write_file(target + "/inside", "x");
  safe_ofstream out;
  out.open(wide(target), std::ios::out | std::ios::binary);
  ASSERT_TRUE(out.is_open());
  out << "new";
  EXPECT_THROW(out.close(), fs::filesystem_error);
  EXPECT_TRUE(fs::is_directory(target));
  // Here the new bytes were written completely and only the replacement failed, so the ".temp"
  // file remains with them. After a failed write it is removed instead.
  EXPECT_EQ(read_file(target + ".temp"), "new");
}

}  // namespace
