// Child processes tracked by pid: started without a shell and without the
// parent's descriptors, seen to end, reaped, and never confused by name.
#include "engine/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"

namespace {

using qvengine::detail::child_state;

// Blocks until the child has ended, without reaping it.
void wait_until_ended(pid_t pid) {
  siginfo_t info = {};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
}

// Whether the pid is a zombie or a running child of ours (not yet reaped).
bool still_ours(pid_t pid) {
  siginfo_t info = {};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

TEST(ChildProcessTest, SpawnsWithTheGivenArgumentsAndNoShell) {
  qv_test::temp_dir folder;
  const std::string out = folder.file("out");
  // The argument holds shell syntax; without a shell it arrives unchanged.
  const std::string text = "a b; echo $HOME > " + out + ".2";
  std::string why;
  const pid_t pid = qvengine::detail::spawn_process(
      "/bin/sh", {"/bin/sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh", text, out}, &why);
  ASSERT_GT(pid, 0) << why;
  wait_until_ended(pid);
  EXPECT_EQ(qvengine::detail::poll_child(pid), child_state::ended);
  EXPECT_FALSE(still_ours(pid));
  std::ifstream written(out);
  std::string content((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, text);
  EXPECT_FALSE(std::ifstream(out + ".2").good());
}

TEST(ChildProcessTest, TheChildInheritsOnlyTheStandardDescriptors) {
  qv_test::temp_dir folder;
  const std::string out = folder.file("fds");
  // Neither close-on-exec descriptor nor an inheritable one reaches it.
  const int opened = ::open("/dev/null", O_RDONLY);
  const int inheritable = ::fcntl(opened, F_DUPFD, 50);
  ::close(opened);
  ASSERT_GE(inheritable, 50);
  std::string why;
  const pid_t pid = qvengine::detail::spawn_process(
      "/bin/sh", {"/bin/sh", "-c", "ls /proc/self/fd > \"$1\"", "sh", out}, &why);
  ASSERT_GT(pid, 0) << why;
  wait_until_ended(pid);
  qvengine::detail::poll_child(pid);
  ::close(inheritable);
  std::ifstream listed(out);
  std::string line;
  std::vector<std::string> fds;
  while (std::getline(listed, line)) fds.push_back(line);
  // 0, 1, 2, and the one ls opens to read the folder.
  EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(ChildProcessTest, AProgramThatCannotStartIsReportedWithItsReason) {
  std::string why;
  EXPECT_EQ(qvengine::detail::spawn_process("/nonexistent/plugrun", {"/nonexistent/plugrun", "1"}, &why), -1);
  EXPECT_FALSE(why.empty());
}

TEST(ChildProcessTest, PollSeesTheEndOnlyOfItsOwnChildAndReapsIt) {
  std::string why;
  const pid_t first = qvengine::detail::spawn_process(QV_TEST_SLEEPER, {QV_TEST_SLEEPER}, &why);
  const pid_t second = qvengine::detail::spawn_process(QV_TEST_SLEEPER, {QV_TEST_SLEEPER}, &why);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(qvengine::detail::poll_child(first), child_state::running);

  ASSERT_TRUE(qvengine::detail::kill_child(first));
  wait_until_ended(first);
  EXPECT_EQ(qvengine::detail::poll_child(first), child_state::ended);
  EXPECT_FALSE(still_ours(first));
  // The other program of the same file is untouched.
  EXPECT_EQ(qvengine::detail::poll_child(second), child_state::running);

  qvengine::detail::kill_child(second);
  wait_until_ended(second);
  qvengine::detail::poll_child(second);
  EXPECT_FALSE(qvengine::detail::kill_child(0));
  EXPECT_FALSE(qvengine::detail::kill_child(-1));
}

// Threads of this process.
std::size_t thread_count() {
  std::size_t count = 0;
  for (boost::filesystem::directory_iterator it("/proc/self/task"), end; it != end; ++it) ++count;
  return count;
}

TEST(ChildProcessTest, AnAdoptedChildIsReapedAsItEndsAndNoOtherChildIs) {
  const std::size_t threads = thread_count();
  std::string why;
  // A child of the program's own that has ended: a zombie only its owner
  // may reap.
  const pid_t other = qvengine::detail::spawn_process("/bin/true", {"/bin/true"}, &why);
  ASSERT_GT(other, 0) << why;
  wait_until_ended(other);
  const pid_t first = qvengine::detail::spawn_process(QV_TEST_SLEEPER, {QV_TEST_SLEEPER}, &why);
  const pid_t second = qvengine::detail::spawn_process(QV_TEST_SLEEPER, {QV_TEST_SLEEPER}, &why);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);

  const std::size_t before = qvengine::detail::adopted_count();
  qvengine::detail::reap_later(first);
  qvengine::detail::reap_later(second);
  EXPECT_EQ(qvengine::detail::adopted_count(), before + 2);
  EXPECT_TRUE(still_ours(first));

  // Each is reaped by itself as it ends, no sweep asked for.
  ::kill(first, SIGKILL);
  EXPECT_TRUE(qv_test::eventually([first] { return !still_ours(first); }));
  EXPECT_EQ(qvengine::detail::adopted_count(), before + 1);
  EXPECT_TRUE(still_ours(second));
  ::kill(second, SIGKILL);
  EXPECT_TRUE(qv_test::eventually([second] { return !still_ours(second); }));
  EXPECT_EQ(qvengine::detail::adopted_count(), before);
  // The reaper thread ends with its list.
  EXPECT_TRUE(qv_test::eventually([threads] { return thread_count() == threads; }));

  // A child that has ended already is reaped at once, without the reaper.
  const pid_t ended = qvengine::detail::spawn_process("/bin/true", {"/bin/true"}, &why);
  ASSERT_GT(ended, 0);
  wait_until_ended(ended);
  qvengine::detail::reap_later(ended);
  EXPECT_FALSE(still_ours(ended));
  EXPECT_EQ(qvengine::detail::adopted_count(), before);

  // A new adoption starts the reaper again.
  const pid_t third = qvengine::detail::spawn_process(QV_TEST_SLEEPER, {QV_TEST_SLEEPER}, &why);
  ASSERT_GT(third, 0);
  qvengine::detail::reap_later(third);
  ::kill(third, SIGKILL);
  EXPECT_TRUE(qv_test::eventually([third] { return !still_ours(third); }));

  EXPECT_TRUE(still_ours(other));
  EXPECT_EQ(qvengine::detail::poll_child(other), child_state::ended);
}

TEST(ChildProcessTest, ADebuggerIsSeenInTheTracerPid) {
  std::string why;
  const pid_t pid = qvengine::detail::spawn_process(QV_TEST_SLEEPER, {QV_TEST_SLEEPER}, &why);
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(qvengine::detail::is_being_debugged(pid));
  // Seizing does not stop the child.
  const bool traced = ::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) == 0;
  const int reason = errno;
  if (traced) {
    EXPECT_TRUE(qvengine::detail::is_being_debugged(pid));
    ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
  }
  ::kill(pid, SIGKILL);
  wait_until_ended(pid);
  qvengine::detail::poll_child(pid);
  EXPECT_FALSE(qvengine::detail::is_being_debugged(pid));  // gone: no status to read
  if (!traced) GTEST_SKIP() << "this machine does not allow tracing: " << std::strerror(reason);
}

}  // namespace
