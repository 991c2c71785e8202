// Replacing a file in one step: the target holds the old or the new content,
// links are kept, and nothing is left behind on failure.
#include "tools/safe_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = boost::filesystem;

void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream file(name, std::ios::binary);
  file << bytes;
}

// Names in the folder, the hidden temporaries included.
std::size_t entries_in(const fs::path& folder) {
  std::size_t count = 0;
  for (fs::directory_iterator it(folder), end; it != end; ++it) ++count;
  return count;
}

class SafeFileTest : public ::testing::Test {
 protected:
  qv_test::temp_dir dir;
  const std::string target = dir.file("config.ini");
  std::error_code error;
};

TEST_F(SafeFileTest, ReplacesTheContentWithAPrivateFile) {
  write_file(target, "old content that is longer than the new one");
  ASSERT_TRUE(tools::replace_file_contents(target, std::string("new\0bytes", 9), error)) << error.message();
  EXPECT_EQ(qv_test::read_bytes(target), std::string("new\0bytes", 9));
  struct stat status;
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST_F(SafeFileTest, CreatesAMissingFileAndWritesEmptyContent) {
  ASSERT_TRUE(tools::replace_file_contents(target, "", error));
  EXPECT_TRUE(fs::is_regular_file(target));
  EXPECT_EQ(fs::file_size(target), 0u);
}

// The user made the target a link: the file it names is replaced and the
// link stays a link.
TEST_F(SafeFileTest, ReplacesTheFileALinkNames) {
  struct Case {
    const char* name;
    std::string link_text;  // what the link holds, relative or absolute
    std::string real;       // the file that must receive the content
  };
  fs::create_directories(dir.path() / "dotfiles" / "deep");
  const Case cases[] = {
      {"absolute", dir.file("dotfiles/config.ini"), dir.file("dotfiles/config.ini")},
      {"relative", "dotfiles/deep/config.ini", dir.file("dotfiles/deep/config.ini")},
      {"dangling", "dotfiles/new.ini", dir.file("dotfiles/new.ini")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(target);
    if (std::string(c.name) != "dangling") write_file(c.real, "old");
    fs::create_symlink(c.link_text, target);
    ASSERT_TRUE(tools::replace_file_contents(target, c.name, error)) << error.message();
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(qv_test::read_bytes(c.real), c.name);
    EXPECT_EQ(qv_test::read_bytes(target), c.name);
  }
}

TEST_F(SafeFileTest, FollowsAChainOfLinks) {
  write_file(dir.file("real.ini"), "old");
  fs::create_symlink("real.ini", dir.file("second"));
  fs::create_symlink(dir.file("second"), target);
  ASSERT_TRUE(tools::replace_file_contents(target, "new", error));
  EXPECT_EQ(qv_test::read_bytes(dir.file("real.ini")), "new");
  EXPECT_TRUE(fs::is_symlink(dir.file("second")));
  EXPECT_TRUE(fs::is_symlink(target));
}

// Failures keep the old file and leave no temporary behind.
TEST_F(SafeFileTest, FailuresKeepTheTarget) {
  write_file(target, "good");
  struct Case {
    const char* name;
    std::string path;
    int expected_error;
  };
  fs::create_symlink("loop-b", dir.file("loop-a"));
  fs::create_symlink("loop-a", dir.file("loop-b"));
  fs::create_directory(dir.file("folder"));
  write_file(dir.file("folder/inside"), "x");
  const Case cases[] = {
      {"missing folder", dir.file("missing/config.ini"), ENOENT},
      {"link loop", dir.file("loop-a"), ELOOP},
      {"a folder as the target", dir.file("folder"), EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(tools::replace_file_contents(c.path, "new", error));
    EXPECT_EQ(error.value(), c.expected_error) << error.message();
  }
  EXPECT_EQ(qv_test::read_bytes(target), "good");
  EXPECT_TRUE(fs::is_directory(dir.file("folder")));
  EXPECT_EQ(qv_test::read_bytes(dir.file("folder/inside")), "x");
  EXPECT_EQ(entries_in(dir.path()), 4u);  // config.ini, loop-a, loop-b, folder
}

// While its bytes are written the new file has no name, so a writer that
// ends before its commit (by any road) leaves nothing in the folder; the
// commit alone puts the bytes in place, and an abandoned file goes without
// a trace.
TEST_F(SafeFileTest, ANewFileHasNoNameUntilItIsCommitted) {
  write_file(target, "old");
  {
    tools::replacement_file file;
    ASSERT_TRUE(file.open(target, true, error)) << error.message();
    ASSERT_EQ(::write(file.descriptor(), "new", 3), 3);
    EXPECT_EQ(entries_in(dir.path()), 1u) << "a name in the folder while the bytes are written";
    EXPECT_EQ(qv_test::read_bytes(target), "old");
    ASSERT_TRUE(file.commit(error)) << error.message();
  }
  EXPECT_EQ(qv_test::read_bytes(target), "new");
  EXPECT_EQ(entries_in(dir.path()), 1u);
  {
    tools::replacement_file abandoned;
    ASSERT_TRUE(abandoned.open(target, true, error));
    ASSERT_EQ(::write(abandoned.descriptor(), "lost", 4), 4);
  }
  EXPECT_EQ(qv_test::read_bytes(target), "new");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

// The pid of a process that has ended.
pid_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// What the start of the program removes: the temporaries of the named files
// whose writers are gone; everything else stays.
TEST_F(SafeFileTest, StaleTemporariesOfEndedWritersAreRemoved) {
  const std::string gone = std::to_string(ended_process());
  const std::string self = std::to_string(::getpid());
  const std::string parent = std::to_string(::getppid());
  struct Case {
    std::string name;
    bool folder;
    mode_t mode;
    int minutes_old;
    bool removed;
  };
  const Case cases[] = {
      {".config.ini." + gone + ".aB3dE9", false, 0600, 0, true},
      {".stats.dat." + gone + ".Zz0000", false, 0600, 0, true},
      {".config.ini.damaged." + gone + ".aB3dE9", false, 0600, 0, true},
      // Writers that still run.
      {".config.ini." + self + ".aB3dE9", false, 0600, 0, false},
      {".config.ini." + parent + ".aB3dE9", false, 0600, 0, false},
      // Writers of earlier versions, which named no pid: stale once old.
      {".stats.dat.Q1w2E3", false, 0600, 60, true},
      {".stats.dat.R4t5Y6", false, 0600, 1, false},
      // Not ours: another file's, a file the user made, a folder, the name
      // cut short.
      {".notes.txt." + gone + ".aB3dE9", false, 0600, 0, false},
      {".config.ini.backup", false, 0644, 60, false},
      {".config.ini." + gone + ".folder", true, 0700, 0, false},
      {".config.ini." + gone + ".aB3", false, 0600, 0, false},
      {"config.ini", false, 0600, 60, false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    if (c.folder) {
      fs::create_directory(path);
    } else {
      write_file(path, "x");
    }
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const std::time_t when = std::time(nullptr) - c.minutes_old * 60;
    fs::last_write_time(path, when);
  }
  EXPECT_EQ(
      tools::remove_stale_temporaries(dir.path().string(), {"config.ini", "config.ini.damaged", "stats.dat"}),
      4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(dir.file(c.name)), !c.removed);
  }
  EXPECT_EQ(tools::remove_stale_temporaries(dir.file("missing"), {"config.ini"}), 0u);
}

// A write that cannot reach the disk: the process may write at most a few
// bytes to any file, as on a full disk.
class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes) {
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~file_size_limit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_;
  sighandler_t old_handler_;
};

TEST_F(SafeFileTest, FailedWriteKeepsTheOldFile) {
  write_file(target, "good");
  const std::string big(256 * 1024, 'x');
  {
    file_size_limit limit(100);
    EXPECT_FALSE(tools::replace_file_contents(target, big, error));
  }
  EXPECT_EQ(error.value(), EFBIG);
  EXPECT_EQ(qv_test::read_bytes(target), "good");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST_F(SafeFileTest, UnwritableFolderKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  write_file(target, "good");
  fs::permissions(dir.path(), fs::owner_read | fs::owner_exe);
  EXPECT_FALSE(tools::replace_file_contents(target, "new", error));
  fs::permissions(dir.path(), fs::owner_all);
  EXPECT_EQ(error.value(), EACCES);
  EXPECT_EQ(qv_test::read_bytes(target), "good");
}

// Users' files keep their permission bits, and a new one gets the umask's.
TEST_F(SafeFileTest, UserFilesKeepTheirModeAndNewOnesFollowTheUmask) {
  write_file(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0754), 0);
  ASSERT_TRUE(tools::replace_user_file_contents(target, "new", error)) << error.message();
  struct stat status;
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0754u);
  EXPECT_EQ(qv_test::read_bytes(target), "new");

  const mode_t old_mask = ::umask(027);
  const std::string fresh = dir.file("fresh.html");
  const bool made = tools::replace_user_file_contents(fresh, "<p>", error);
  ::umask(old_mask);
  ASSERT_TRUE(made) << error.message();
  ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(entries_in(dir.path()), 2u);
}

TEST_F(SafeFileTest, FailedUserFileWriteKeepsTheOldFileAndItsMode) {
  write_file(target, "good");
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  {
    file_size_limit limit(100);
    EXPECT_FALSE(tools::replace_user_file_contents(target, std::string(256 * 1024, 'x'), error));
  }
  EXPECT_EQ(error.value(), EFBIG);
  EXPECT_EQ(qv_test::read_bytes(target), "good");
  struct stat status;
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

// Runs check in a child process that cannot write into a folder it does not
// own: as the user "nobody" when the test runs as root. Its exit status.
int run_unprivileged(const std::function<int()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

// A file the user may write in a folder the user may not: written in place,
// and a write that cannot fit fails before any old byte changes.
TEST_F(SafeFileTest, UserFileInAnUnwritableFolderIsRewrittenInPlace) {
  write_file(target, "a longer old content");
  ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const int shorter = run_unprivileged([&] {
    std::error_code child_error;
    return tools::replace_user_file_contents(target, "new", child_error) ? 0 : 1;
  });
  EXPECT_EQ(shorter, 0);
  EXPECT_EQ(qv_test::read_bytes(target), "new");
  const int too_big = run_unprivileged([&] {
    std::error_code child_error;
    file_size_limit limit(100);
    const bool written = tools::replace_user_file_contents(target, std::string(4096, 'y'), child_error);
    return !written && child_error.value() == EFBIG ? 0 : 1;
  });
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(too_big, 0);
  EXPECT_EQ(qv_test::read_bytes(target), "new");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

}  // namespace
