// The update check in the real program run from the test tree on a private
// display, with the maker's site pointing at a server on 127.0.0.1: a newer
// build maps "New Version", whose close acts as No and is kept in
// profile.ini; a server that never answers holds neither the start nor the
// exit.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/engine/statistics/test_http_server.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"

namespace {

using namespace std::chrono_literals;
using qv_test::test_http_server;

const std::string kProgram = std::string(QV_TEST_TREE_DIR) + "/Quenvar";

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound = 60000ms) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    pollfd none{-1, 0, 0};
    ::poll(&none, 0, 10);
  }
  return true;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class UpdateCheckProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(eventually([] { return qv_test::window_manager_running(); }, 30000ms));
    for (const char* folder : {"run", "config", "config/Quenvar", "tmp"})
      ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0700), 0);
    std::ofstream config(dir.file("config/Quenvar/config.ini"), std::ios::binary);
    config << "Version=1\nHomePage=about:blank\nStartup=0\nLastWorkspace=1\n";
  }

  void write_profile(const std::string& site, int checked) {
    std::ofstream out(profile(), std::ios::binary);
    out << "[Settings]\nFeedbackSite=" << site << "\nCheckedVerID=" << checked << "\n";
  }
  std::string profile() const { return dir.file("config/Quenvar/profile.ini"); }

  unsigned long window_titled(pid_t pid, const std::string& title) {
    unsigned long found = 0;
    eventually([&] {
      for (unsigned long window : qv_test::client_windows_of(pid))
        if (qv_test::is_viewable(window) && qv_test::window_title(window) == title) found = window;
      return found != 0;
    });
    return found;
  }

  qv_test::temp_dir dir;
  qv_test::scoped_env runtime{"XDG_RUNTIME_DIR", dir.file("run").c_str()};
  qv_test::scoped_env config{"XDG_CONFIG_HOME", dir.file("config").c_str()};
  qv_test::scoped_env temporary{"TMPDIR", dir.file("tmp").c_str()};
  qv_test::scoped_env compositing{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  qv_test::scoped_env engines{"QV_TESTENGINE_PARAMETERS", "short_name=Test\n"};
};

TEST_F(UpdateCheckProgramTest, ANewerBuildAsksAndClosingTheQuestionActsAsNo) {
  const std::string text = "8;1.3.2;http://127.0.0.1:1/dl;";
  test_http_server server(test_http_server::answer(
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text));
  write_profile("http://127.0.0.1:" + std::to_string(server.port()), 0);
  qv_test::child_process program(kProgram, {});
  const unsigned long question = window_titled(program.pid(), "New Version");
  ASSERT_NE(question, 0u);
  EXPECT_NE(server.requests().at(0).find("GET /web/update.txt "), std::string::npos);
  ASSERT_TRUE(qv_test::request_close(question));
  ASSERT_TRUE(eventually([&] { return read_file(profile()).find("CheckedVerID=8") != std::string::npos; }))
      << read_file(profile());
  const unsigned long window = window_titled(program.pid(), "Untitled - Quenvar");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);
  EXPECT_EQ(server.request_count(), 1u) << "nothing but the update text is fetched";
}

TEST_F(UpdateCheckProgramTest, ClosingTheProgramAbortsACheckThatNeverEnds) {
  qv_test::scoped_env limit{"QUENVAR_UPDATE_LIMIT_MS", "60000"};
  test_http_server server(test_http_server::never_answer());
  write_profile("http://127.0.0.1:" + std::to_string(server.port()), 0);
  qv_test::child_process program(kProgram, {});
  const unsigned long window = window_titled(program.pid(), "Untitled - Quenvar");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(eventually([&] { return server.request_count() == 1; }));
  const auto closed = std::chrono::steady_clock::now();
  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - closed, 30s) << "the check's minute did not hold the exit";
}

}  // namespace
