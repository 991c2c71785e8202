// A failed wx check in a test or benchmark program fails the run: inside a
// running test it is that test's failure, anywhere else the program ends
// with the check on stderr. Never a dialog that waits for a click (on the
// display, wx's own handler shows one).

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>
#include <wx/debug.h>

#include <chrono>
#include <ostream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wx_app.h"

namespace {

using namespace std::chrono_literals;

struct ChildRun {
  bool ended = false;
  int exitCode = -2;
  std::string out;
  std::string err;
};

// Runs the child with its one argument; reads its stdout and stderr to
// their end (a child waiting in a dialog is killed after the bound).
ChildRun RunChild(const std::string& where) {
  ChildRun run;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  {
    qv_test::child_process child(QV_WX_CHECK_CHILD, {where}, {{out[1], 1}, {err[1], 2}});
    ::close(out[1]);
    ::close(err[1]);
    const auto until = std::chrono::steady_clock::now() + 60s;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < until) {
      if (::poll(fds, 2, 1000) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char bytes[4096];
        const ssize_t got = ::read(fds[i].fd, bytes, sizeof bytes);
        if (got > 0) {
          texts[i]->append(bytes, static_cast<std::size_t>(got));
        } else {
          fds[i].fd = -1;
          --open;
        }
      }
    }
    run.ended = child.wait_for_exit(open == 0 ? 30s : 0s);
    run.exitCode = child.exit_code();
  }
  ::close(out[0]);
  ::close(err[0]);
  return run;
}

struct ChildCase {
  const char* name;
  const char* where;
  bool display;
  // What stderr must hold: the source place and the check.
  const char* place;
  const char* check;
};

const ChildCase kChildCases[] = {
    {"MainThreadOnDisplay", "main", true, "wx_check_child.cpp:", "planted failure on the main thread"},
    {"MainThreadWithoutDisplay", "main", false, "wx_check_child.cpp:", "planted failure on the main thread"},
    {"ConditionOnDisplay", "condition", true,
     "wx_check_child.cpp:", "in CheckSomething(): \"value != nullptr\": a value is needed"},
    {"OtherThreadOnDisplay", "thread", true, "wx_check_child.cpp:", "planted failure on a thread"},
};

void PrintTo(const ChildCase& c, std::ostream* out) {
  *out << c.name;
}

class WxChecksChildTest : public ::testing::TestWithParam<ChildCase> {};

TEST_P(WxChecksChildTest, EndsTheProgramWithTheCheckOnStderr) {
  const ChildCase& c = GetParam();
  ASSERT_TRUE(!c.display || std::getenv("DISPLAY") != nullptr) << "run under scripts/with-display.sh";
  qv_test::scoped_env display("DISPLAY", c.display ? std::getenv("DISPLAY") : nullptr);
  const ChildRun run = RunChild(c.where);
  ASSERT_TRUE(run.ended) << "the child still ran (waiting in a dialog?); stderr: " << run.err;
  EXPECT_NE(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find("survived"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(c.place), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(std::string("wx check failed")), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(c.check), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Places, WxChecksChildTest, ::testing::ValuesIn(kChildCases),
                         [](const ::testing::TestParamInfo<ChildCase>& info) { return info.param.name; });

bool g_reached = false;

void CheckReady(bool ready) {
  wxCHECK_RET(ready, "not ready");
  g_reached = true;
}

// Inside a running test the check is a failure of that test, which goes on.
TEST(WxChecksTest, FailTheRunningTest) {
  ASSERT_TRUE(qv_test::start_wx_app());
  ASSERT_TRUE(qv_test::wx_has_display()) << "run under scripts/with-display.sh";
  EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("planted failure inside a test"), "planted failure inside a test");
  EXPECT_NONFATAL_FAILURE(CheckReady(false), "wx check failed in CheckReady(): \"ready\": not ready");
  EXPECT_FALSE(g_reached);
  CheckReady(true);
  EXPECT_TRUE(g_reached);
}

}  // namespace
