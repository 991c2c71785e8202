// The real program as `make run` starts it, on a private X display with a
// window manager, with folders of its own: one window maps with its caption
// and application class, the single-instance record holds that window and
// its ready flag, closing the window through the window manager ends the
// program with code 0 and removes its socket; a first instance that is
// shutting down (its ready flag cleared) is replaced by a second start; and
// the program draws without the system's GL drivers while its plugin hosts
// get the user's environment.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/utl/instance_checker.h"
#include "tests/plugins/webkit/process_tree.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"

namespace {

using namespace std::chrono_literals;

const std::string kProgram = std::string(QV_OUTPUT_DIR) + "/Quenvar";

// Waits for a condition of the display or of another process.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound = 30000ms) {
  return qv_test::eventually(condition, bound);
}

using qv_test::output_of;

// The value xprop shows for a property: the text after "= " on its line.
std::string xprop_value(unsigned long window, const std::string& property) {
  const std::string text = output_of("/usr/bin/xprop", {"-id", std::to_string(window), property});
  const std::size_t at = text.find(" = ");
  if (at == std::string::npos) return std::string();
  std::string value = text.substr(at + 3);
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
  return value;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of a variable in a process's environment; "(unset)" when it has
// none.
std::string environment_value(pid_t pid, const std::string& name) {
  const std::string environment = read_file("/proc/" + std::to_string(pid) + "/environ");
  const std::string wanted = name + "=";
  for (std::size_t at = 0; at < environment.size();) {
    const std::size_t end = std::min(environment.find('\0', at), environment.size());
    if (environment.compare(at, wanted.size(), wanted) == 0)
      return environment.substr(at + wanted.size(), end - at - wanted.size());
    at = end + 1;
  }
  return "(unset)";
}

class ProgramDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(dir.file("run").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.file("config").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.file("tmp").c_str(), 0700), 0);
  }

  // The record of the running instance: window id and ready flag.
  bool read_record(std::uint32_t& window, std::uint32_t& ready) {
    std::ifstream in(dir.file("run/Quenvar/QuenvarFGF78HHAA77672HJ"), std::ios::binary);
    unsigned char bytes[8];
    if (!in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return false;
    window = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    ready = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
    return true;
  }
  std::string socket_path() { return dir.file("run/Quenvar/QuenvarFGF78HHAA77672HJ.socket"); }

  // The program's one mapped window; 0 when none maps within the bound.
  unsigned long mapped_window(pid_t pid) {
    unsigned long window = 0;
    eventually([&] {
      const std::vector<unsigned long> windows = qv_test::client_windows_of(pid);
      // The splash comes and goes first; then the main window is the one.
      if (windows.size() == 1 && qv_test::is_viewable(windows[0]) &&
          qv_test::window_title(windows[0]) == "Untitled - Quenvar")
        window = windows[0];
      return window != 0;
    });
    return window;
  }

  qv_test::temp_dir dir;
  qv_test::scoped_env runtime{"XDG_RUNTIME_DIR", dir.file("run").c_str()};
  qv_test::scoped_env config{"XDG_CONFIG_HOME", dir.file("config").c_str()};
  qv_test::scoped_env temporary{"TMPDIR", dir.file("tmp").c_str()};
};

TEST_F(ProgramDisplayTest, OneWindowMapsWithItsCaptionAndClassAndClosingItEndsTheProgram) {
  qv_test::child_process program(kProgram, {});
  const unsigned long window = mapped_window(program.pid());
  ASSERT_NE(window, 0u);
  EXPECT_EQ(qv_test::client_windows_of(program.pid()).size(), 1u);

  EXPECT_EQ(xprop_value(window, "WM_NAME"), "\"Untitled - Quenvar\"");
  // WM_CLASS: instance name, then the class.
  const std::string wm_class = xprop_value(window, "WM_CLASS");
  EXPECT_NE(wm_class.find(", \"Quenvar.AppID.NoVersion\""), std::string::npos) << wm_class;
  int width = 0, height = 0;
  ASSERT_TRUE(qv_test::window_size(window, width, height));
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);

  std::uint32_t published = 0, ready = 0;
  ASSERT_TRUE(eventually([&] { return read_record(published, ready) && published != 0; }));
  EXPECT_EQ(published, window);
  EXPECT_EQ(ready, 1u);
  struct stat status;
  EXPECT_EQ(::stat(socket_path().c_str(), &status), 0);

  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(30s));
  EXPECT_EQ(program.exit_code(), 0);
  EXPECT_NE(::stat(socket_path().c_str(), &status), 0) << "the instance socket was left behind";
  // The main frame's end cleared the ready flag.
  ASSERT_TRUE(read_record(published, ready));
  EXPECT_EQ(ready, 0u);
  // The profile was loaded from the per-user folder, which the start made.
  EXPECT_EQ(::stat(dir.file("config/Quenvar").c_str(), &status), 0);
}

// GTK's GL set-up is switched off for the program's own windows only: its
// hosts (WebKit draws there) start with the environment the user gave the
// program, and a GL setting of the user's own is kept for both.
TEST_F(ProgramDisplayTest, TheProgramDrawsWithoutGlDriversAndItsHostsGetTheUsersEnvironment) {
  struct gl_case {
    const char* name;
    const char* user_setting;  // nullptr: none
    const char* hosts_see;
  };
  const gl_case cases[] = {
      {"no setting of the user's", nullptr, "(unset)"},
      {"the user's own setting", "user-choice", "user-choice"},
  };
  for (const gl_case& c : cases) {
    SCOPED_TRACE(c.name);
    qv_test::scoped_env gl("GDK_GL", c.user_setting);
    qv_test::child_process program(kProgram, {});
    const unsigned long window = mapped_window(program.pid());
    ASSERT_NE(window, 0u);
    // The one WebKit host of the installed folder, which may start after
    // the window maps. A host that has ended and waits to be reaped shows
    // no environment at all: only running ones count.
    std::vector<pid_t> hosts;
    ASSERT_TRUE(qv_test::eventually([&] {
      hosts.clear();
      for (const auto& [pid, name] : qv_test::descendants(program.pid()))
        if (name == "plugrun" && !read_file("/proc/" + std::to_string(pid) + "/environ").empty())
          hosts.push_back(pid);
      return !hosts.empty();
    }));
    for (pid_t host : hosts) EXPECT_EQ(environment_value(host, "GDK_GL"), c.hosts_see);
    EXPECT_EQ(environment_value(program.pid(), "GDK_GL"), c.user_setting ? c.user_setting : "(unset)");
    if (c.user_setting == nullptr) {
      // The window is up and drawn, and no GL driver was ever loaded.
      const std::string maps = read_file("/proc/" + std::to_string(program.pid()) + "/maps");
      EXPECT_EQ(maps.find("_dri.so"), std::string::npos);
      EXPECT_EQ(maps.find("libLLVM"), std::string::npos);
    }
    ASSERT_TRUE(qv_test::request_close(window));
    ASSERT_TRUE(program.wait_for_exit(30s));
    EXPECT_EQ(program.exit_code(), 0);
  }
}

TEST_F(ProgramDisplayTest, AFirstInstanceShuttingDownIsEndedAndTheSecondBecomesThePublishedOne) {
  qv_test::child_process first(kProgram, {});
  const unsigned long first_window = mapped_window(first.pid());
  ASSERT_NE(first_window, 0u);
  std::uint32_t published = 0, ready = 0;
  ASSERT_TRUE(eventually([&] { return read_record(published, ready) && published == first_window; }));

  // As the first instance's main frame does when it goes, while its process
  // is still ending.
  {
    utl::InstanceChecker probe(dir.file("run/Quenvar"));
    ASSERT_TRUE(probe.HasMapping());
    probe.ClearReadyFlag();
  }

  qv_test::child_process second(kProgram, {"http://b.test/"});
  ASSERT_TRUE(first.wait_for_exit(30s)) << "the first instance was not ended";
  EXPECT_NE(first.exit_code(), 0);
  const unsigned long second_window = mapped_window(second.pid());
  ASSERT_NE(second_window, 0u);
  ASSERT_TRUE(eventually([&] { return read_record(published, ready) && published == second_window; }));
  EXPECT_EQ(ready, 1u);
  EXPECT_EQ(second.exit_code(), -2) << "the second start ended";

  ASSERT_TRUE(qv_test::request_close(second_window));
  ASSERT_TRUE(second.wait_for_exit(30s));
  EXPECT_EQ(second.exit_code(), 0);
}

}  // namespace
