// The real program run from the test tree (the installed folder plus the
// test engine) on a private display with its window manager, with folders
// of its own, the test engine and WebKit, and pages from a server on
// 127.0.0.1: the splash, the main window with each engine's page in a tab
// of its own, an engine host killed while the program runs, the shut-down's
// clean-up, the same close for a termination signal, the queues and the
// save temporaries a killed program left removed by the next start, a
// failed wx check written and gone past, and starts with engines switched
// off or failing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/ribbon_ids.h"
#include "engine/engine_initialization.h"
#include "engine/statistics/statistics_value.h"
#include "tests/engine/statistics/test_http_server.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/plugins/webkit/process_tree.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
namespace fs = boost::filesystem;

const std::string kProgram = std::string(QV_TEST_TREE_DIR) + "/Quenvar";
// The WebKit page: a block of a known colour over the whole page.
const std::uint32_t kPageColour = 0x2A7F3C;
// The test engine's picture: a grey band along the top of a white page.
const std::uint32_t kTestBand = 0xD9D9D9;

// Waits for a condition of the display or of another process.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound = 60000ms) {
  return qv_test::eventually(condition, bound);
}

using qv_test::output_of;

// A window's position on the screen (xdotool reads it from the server).
bool window_origin(unsigned long window, int& x, int& y) {
  const std::string text = output_of("/usr/bin/xdotool", {"getwindowgeometry", std::to_string(window)});
  const std::size_t at = text.find("Position: ");
  if (at == std::string::npos) return false;
  return std::sscanf(text.c_str() + at, "Position: %d,%d", &x, &y) == 2;
}

bool xdo(const std::vector<std::string>& args) {
  qv_test::child_process child("/usr/bin/xdotool", args);
  return child.wait_for_exit(30s) && child.exit_code() == 0;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The process's parent, from /proc (0 when it is gone).
pid_t parent_of(pid_t pid) {
  const std::string line = read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  char state = 0;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

// The plugin hosts of the program, with their channel names (argv[1]). Only
// the program's own children count: a helper a host is starting carries the
// host's name until it runs its own program.
std::map<pid_t, std::string> hosts_of(pid_t program) {
  std::map<pid_t, std::string> hosts;
  for (const auto& [pid, name] : qv_test::descendants(program)) {
    if (name != "plugrun" || parent_of(pid) != program) continue;
    std::string line = read_file("/proc/" + std::to_string(pid) + "/cmdline");
    const std::size_t end = line.find('\0');
    hosts[pid] =
        end == std::string::npos ? std::string() : line.substr(end + 1, line.find('\0', end + 1) - end - 1);
  }
  return hosts;
}

bool has_webkit_helpers(pid_t host) {
  for (const auto& [pid, name] : qv_test::descendants(host)) {
    if (name.rfind("WebKit", 0) == 0) return true;
  }
  return false;
}

bool process_alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

class MainFrameProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The private display's window manager may still be starting.
    ASSERT_TRUE(eventually([] { return qv_test::window_manager_running(); }));
    for (const char* folder : {"run", "config", "config/Quenvar", "tmp"})
      ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0700), 0);
  }

  // config.ini of the per-user folder, with the server's page as home page.
  void write_config(const std::string& extra = std::string()) {
    std::ofstream out(dir.file("config/Quenvar/config.ini"), std::ios::binary);
    out << "Version=1\nHomePage=" << server.url("/page") << "\nStartup=0\nLastWorkspace=1\n" << extra;
  }

  // The program's mapped client windows with a title.
  std::vector<unsigned long> mapped(pid_t pid) {
    std::vector<unsigned long> found;
    for (unsigned long window : qv_test::client_windows_of(pid))
      if (qv_test::is_viewable(window)) found.push_back(window);
    return found;
  }
  unsigned long main_window(pid_t pid) {
    unsigned long found = 0;
    eventually([&] {
      for (unsigned long window : mapped(pid))
        if (qv_test::window_title(window) == "Untitled - Quenvar") found = window;
      return found != 0;
    });
    return found;
  }

  qv_test::screen_image shot(unsigned long window) {
    int x = 0, y = 0, width = 0, height = 0;
    if (!window_origin(window, x, y) || !qv_test::window_size(window, width, height)) return {};
    return qv_test::capture_screen(x, y, width, height);
  }

  // Pixels of a colour in a part of a window's shot (fractions of its width;
  // rows from top on, to the bottom or rows many).
  static int count_in(const qv_test::screen_image& image, double from, double to, int top,
                      std::uint32_t colour, int tolerance = 6, int rows = -1) {
    const int left = image.x + static_cast<int>(image.width * from);
    const int width = static_cast<int>(image.width * (to - from));
    return image.count(left, image.y + top, width, rows < 0 ? image.height - top : rows, colour, tolerance);
  }

  // Activates an engine's tab of the View workspace with a click on its
  // label in the tab strip below the pages (client positions at the
  // desktop's default font: the test engine's tab first, WebKit's second).
  static constexpr int kTabsY = 704, kTestEngineTabX = 50, kWebKitTabX = 165;
  // The active tab's page area: client rows from kPageTop on, kPageRows
  // many, above the page's scroll bar and the tab strip.
  static constexpr int kPageTop = 200, kPageRows = 440;
  bool click_tab(unsigned long window, int tabX) {
    // Positions relative to the window itself: its origin above may be
    // its frame's.
    return xdo({"windowactivate", "--sync", std::to_string(window)}) &&
           xdo({"mousemove", "--window", std::to_string(window), std::to_string(tabX), std::to_string(kTabsY),
                "click", "1"});
  }

  // Both engines show their pages, each in its own tab: the test engine's
  // band and no WebKit block in the first (active in a new workspace),
  // WebKit's block in the second, which a click activates and which stays
  // active.
  bool each_tab_shows_its_page(unsigned long window) {
    int band = 0, block = 0;
    const bool first = eventually([&] {
      const qv_test::screen_image image = shot(window);
      if (image.empty()) return false;
      band = count_in(image, 0.0, 1.0, 200, kTestBand, 2);
      block = count_in(image, 0.0, 1.0, 200, kPageColour);
      return band > 2000 && block == 0;
    });
    if (!first) {
      std::fprintf(stderr, "the test engine's tab: band %d, WebKit's block %d\n", band, block);
      return false;
    }
    // A click the tab strip did not take yet is made again.
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!click_tab(window, kWebKitTabX)) return false;
      if (eventually([&] { return count_in(shot(window), 0.0, 1.0, 200, kPageColour) > 20000; }, 3000ms))
        return true;
    }
    std::fprintf(stderr, "WebKit's tab: block %d\n", count_in(shot(window), 0.0, 1.0, 200, kPageColour));
    return false;
  }

  std::string journal() const { return read_file(dir.file("journal.txt")); }

  qv_test::temp_dir dir;
  qv_test::page_server server{{{"/page",
                                "<html><body style='margin:0;background:#2A7F3C'>"
                                "<div style='height:3000px'></div></body></html>"}}};
  qv_test::scoped_env runtime{"XDG_RUNTIME_DIR", dir.file("run").c_str()};
  qv_test::scoped_env config{"XDG_CONFIG_HOME", dir.file("config").c_str()};
  qv_test::scoped_env temporary{"TMPDIR", dir.file("tmp").c_str()};
  qv_test::scoped_env compositing{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  qv_test::scoped_env engines{"QV_TESTENGINE_PARAMETERS",
                              ("short_name=Test\njournal_file=" + dir.file("journal.txt") + "\n").c_str()};
};

TEST_F(MainFrameProgramTest, TheSplashComesFirstThenTheMainWindowShowsBothEnginesPages) {
  // The test engine takes its time to start, so the splash stays up a while.
  qv_test::scoped_env slow{"QV_TESTENGINE_PARAMETERS",
                           ("short_name=Test\nhang=InitializePlugin\nhang_ms=1500\n"
                            "journal_file=" +
                            dir.file("journal.txt") + "\n")
                               .c_str()};
  write_config();
  qv_test::child_process program(kProgram, {});

  unsigned long splash = 0;
  ASSERT_TRUE(eventually([&] {
    for (unsigned long window : mapped(program.pid())) {
      int width = 0, height = 0;
      if (qv_test::window_size(window, width, height) && width == 420 && height == 260) splash = window;
    }
    return splash != 0;
  }));
  // Nothing else of the program is on the screen yet.
  EXPECT_EQ(mapped(program.pid()).size(), 1u);
  qv_test::screen_image image;
  ASSERT_TRUE(eventually([&] {
    image = shot(splash);
    return !image.empty() && image.count(image.x + 10, image.y + 260 - 20, 60, 16, 0xC8C8C8, 40) > 10;
  })) << "the version text is drawn in light grey at (10, height - 20)";

  const unsigned long window = main_window(program.pid());
  ASSERT_NE(window, 0u);
  EXPECT_EQ(mapped(program.pid()), std::vector<unsigned long>{window}) << "the splash is gone";
  EXPECT_EQ(hosts_of(program.pid()).size(), 2u) << "one host per engine";

  ASSERT_TRUE(each_tab_shows_its_page(window));
  EXPECT_NE(journal().find("LoadUri"), std::string::npos);
  EXPECT_NE(journal().find(server.url("/page")), std::string::npos) << journal();

  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);
}

TEST_F(MainFrameProgramTest, ThreeTestEngineEntriesStartFourHosts) {
  qv_test::scoped_env three{"QV_TESTENGINE_PARAMETERS",
                            "short_name=A\n---\nshort_name=B\n---\nshort_name=C\n"};
  write_config();
  qv_test::child_process program(kProgram, {});
  const unsigned long window = main_window(program.pid());
  ASSERT_NE(window, 0u);
  EXPECT_EQ(hosts_of(program.pid()).size(), 4u);
  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);
}

TEST_F(MainFrameProgramTest, AKilledHostShowsItsCrashTextAndTheProgramGoesOn) {
  write_config();
  qv_test::child_process program(kProgram, {});
  const unsigned long window = main_window(program.pid());
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(each_tab_shows_its_page(window));

  pid_t testHost = 0;
  for (const auto& [pid, channel] : hosts_of(program.pid()))
    if (!has_webkit_helpers(pid)) testHost = pid;
  ASSERT_NE(testHost, 0);
  ASSERT_EQ(::kill(testHost, SIGKILL), 0);
  ASSERT_TRUE(click_tab(window, kTestEngineTabX));

  // The test engine's tab: the crash text, dark on white, no page band, in
  // the page area above the tab strip (whose inactive tabs are the band's
  // grey). The text's line runs from the page's left edge to near the
  // window's middle, past the end of the address the live page writes in
  // its band; its smoothed edges may match the band's grey here and there,
  // the band itself covers thousands of pixels.
  ASSERT_TRUE(eventually([&] {
    const qv_test::screen_image image = shot(window);
    return !image.empty() && count_in(image, 0.0, 0.5, kPageTop, kTestBand, 2, kPageRows) < 500 &&
           count_in(image, 0.0, 0.5, kPageTop, 0xFFFFFF, 0, kPageRows) > 50000 &&
           count_in(image, 0.3, 0.5, kPageTop, 0x000000, 90, 120) > 100;
  })) << "the crash text on white";

  // The Options page of the ribbon still answers a click on its tab.
  const qv_test::screen_image before = shot(window);
  int x = 0, y = 0;
  ASSERT_TRUE(window_origin(window, x, y));
  ASSERT_TRUE(xdo({"mousemove", std::to_string(x + 140), std::to_string(y + 36), "click", "1"}));
  ASSERT_TRUE(eventually([&] {
    const qv_test::screen_image after = shot(window);
    if (after.empty() || after.pixels.size() != before.pixels.size()) return false;
    int changed = 0;
    for (int row = 50; row < 170; ++row)
      for (int column = 0; column < 500; ++column)
        if (!qv_test::near_colour(after.at(after.x + column, after.y + row),
                                  before.at(before.x + column, before.y + row), 16))
          ++changed;
    return changed > 2000;
  })) << "the Options page replaced the Home page";

  // A larger window gives the other engine a larger page.
  ASSERT_TRUE(click_tab(window, kWebKitTabX));
  ASSERT_TRUE(eventually([&] { return count_in(shot(window), 0.0, 1.0, 200, kPageColour) > 20000; }));
  const int green = count_in(shot(window), 0.0, 1.0, 200, kPageColour);
  ASSERT_TRUE(xdo({"windowsize", std::to_string(window), "1200", "900"}));
  ASSERT_TRUE(eventually([&] { return count_in(shot(window), 0.0, 1.0, 200, kPageColour) > green * 5 / 4; }));

  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);
}

TEST_F(MainFrameProgramTest, ClosingSavesTheSettingsEndsEveryHostAndRemovesTheTemporaryFolder) {
  write_config();
  const std::string outside = dir.file("outside.txt");
  { std::ofstream(outside) << "kept"; }
  qv_test::child_process program(kProgram, {});
  const unsigned long window = main_window(program.pid());
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(each_tab_shows_its_page(window));

  const std::map<pid_t, std::string> hosts = hosts_of(program.pid());
  ASSERT_EQ(hosts.size(), 2u);
  std::vector<pid_t> all;
  for (const auto& [pid, name] : qv_test::descendants(program.pid())) all.push_back(pid);
  for (const auto& [pid, channel] : hosts) {
    ASSERT_FALSE(channel.empty());
    EXPECT_TRUE(fs::exists("/dev/shm/qv_tools_" + channel + "_owner_to_user"));
  }

  // The program's own temporary folder, with nested files and a link out.
  std::vector<fs::path> temporary;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.file("tmp")))
    temporary.push_back(entry.path());
  ASSERT_EQ(temporary.size(), 1u);
  fs::create_directories(temporary[0] / "a" / "b");
  std::ofstream((temporary[0] / "a" / "b" / "c.txt").string()) << "c";
  fs::create_symlink(outside, temporary[0] / "a" / "link");
  fs::remove(dir.file("config/Quenvar/config.ini"));

  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);

  EXPECT_TRUE(fs::exists(dir.file("config/Quenvar/config.ini"))) << "config.ini was written";
  EXPECT_NE(read_file(dir.file("config/Quenvar/config.ini")).find("HomePage=" + server.url("/page")),
            std::string::npos);
  EXPECT_FALSE(fs::exists(temporary[0])) << "the temporary folder is gone";
  EXPECT_EQ(read_file(outside), "kept") << "a link's target survives";
  // WebKit's helpers end on their own once their host is gone.
  for (pid_t pid : all)
    EXPECT_TRUE(eventually([&] { return !process_alive(pid); }, 30000ms))
        << "process " << pid << " outlived the program";
  for (const auto& [pid, channel] : hosts) {
    EXPECT_FALSE(fs::exists("/dev/shm/qv_tools_" + channel + "_owner_to_user"));
    EXPECT_FALSE(fs::exists("/dev/shm/qv_tools_" + channel + "_user_to_owner"));
  }
}

// The files of /dev/shm of a channel's queues.
std::vector<std::string> queues_of(const std::string& channel) {
  std::vector<std::string> queues;
  for (const char* way : {"_owner_to_user", "_user_to_owner"}) {
    const std::string path = "/dev/shm/qv_tools_" + channel + way;
    if (fs::exists(path)) queues.push_back(path);
  }
  return queues;
}

// The program with the test engine alone, its folders under root (run,
// config, tmp made there), up with its main window and its host.
struct EngineProgram {
  EngineProgram(const std::string& kProgramPath, const qv_test::temp_dir& dir, const std::string& root) {
    for (const std::string& folder :
         {root, root + "/run", root + "/config", root + "/config/Quenvar", root + "/tmp"})
      fs::create_directories(dir.file(folder));
    std::ofstream(dir.file(root + "/config/Quenvar/config.ini"), std::ios::binary)
        << "Version=1\nStartup=2\nLastWorkspace=1\nRestrictedPlugins=webkit.so\n";
    qv_test::scoped_env runtime("XDG_RUNTIME_DIR", dir.file(root + "/run").c_str());
    qv_test::scoped_env config("XDG_CONFIG_HOME", dir.file(root + "/config").c_str());
    qv_test::scoped_env temporary("TMPDIR", dir.file(root + "/tmp").c_str());
    program = std::make_unique<qv_test::child_process>(kProgramPath, std::vector<std::string>{});
  }
  std::unique_ptr<qv_test::child_process> program;
  unsigned long window = 0;
  std::map<pid_t, std::string> hosts;
};

class CloseSignalTest : public MainFrameProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(CloseSignalTest, ClosesTheProgramAsTheUsersCloseDoes) {
  const int number = GetParam();
  write_config("RestrictedPlugins=webkit.so\n");
  qv_test::child_process program(kProgram, {});
  const unsigned long window = main_window(program.pid());
  ASSERT_NE(window, 0u);
  std::map<pid_t, std::string> hosts;
  ASSERT_TRUE(eventually([&] { return (hosts = hosts_of(program.pid())).size() == 1; }));
  const std::string channel = hosts.begin()->second;
  ASSERT_FALSE(channel.empty());
  ASSERT_TRUE(eventually([&] { return queues_of(channel).size() == 2; }));
  std::vector<fs::path> temporary;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.file("tmp")))
    temporary.push_back(entry.path());
  ASSERT_EQ(temporary.size(), 1u);
  fs::remove(dir.file("config/Quenvar/config.ini"));

  ASSERT_EQ(::kill(program.pid(), number), 0);
  ASSERT_TRUE(program.wait_for_exit(60s)) << strsignal(number);
  EXPECT_EQ(program.exit_code(), 0) << strsignal(number);
  EXPECT_TRUE(fs::exists(dir.file("config/Quenvar/config.ini"))) << "config.ini was written";
  EXPECT_FALSE(fs::exists(temporary[0])) << "the temporary folder is gone";
  for (const auto& host : hosts) {
    const pid_t pid = host.first;
    EXPECT_TRUE(eventually([&] { return !process_alive(pid); }, 30000ms))
        << "plugrun " << pid << " outlived it";
  }
  EXPECT_TRUE(queues_of(channel).empty());
}

INSTANTIATE_TEST_SUITE_P(TerminationSignals, CloseSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM  ? "Term"
                                              : info.param == SIGINT ? "Int"
                                                                     : "Hup");
                         });

TEST_F(MainFrameProgramTest, AStartRemovesTheQueuesAKilledProgramLeftAndKeepsARunningOnes) {
  // Two programs up at once, each with its own folders (a running program
  // takes a second start's address over).
  EngineProgram killed(kProgram, dir, "killed"), running(kProgram, dir, "running");
  for (EngineProgram* program : {&killed, &running}) {
    program->window = main_window(program->program->pid());
    ASSERT_NE(program->window, 0u);
    ASSERT_TRUE(eventually([&] { return (program->hosts = hosts_of(program->program->pid())).size() == 1; }));
    ASSERT_TRUE(eventually([&] { return queues_of(program->hosts.begin()->second).size() == 2; }));
  }
  const std::string left = killed.hosts.begin()->second, kept = running.hosts.begin()->second;

  killed.program->kill();
  ASSERT_TRUE(killed.program->wait_for_exit(60s));
  EXPECT_TRUE(eventually([&] { return !process_alive(killed.hosts.begin()->first); }, 30000ms));
  // A killed program leaves its queues; another program of this user that
  // starts meanwhile (the other tests run in parallel) removes them as the
  // next start here does, so they may be gone already.
  const std::size_t leftAfterKill = queues_of(left).size();
  EXPECT_TRUE(leftAfterKill == 2u || leftAfterKill == 0u)
      << leftAfterKill << " of the killed program's queues left";
  // Another user's queue of the same ended program, named as its own are.
  std::string foreign;
  if (::geteuid() == 0) {
    foreign = "/dev/shm/qv_tools_" +
              std::to_string((static_cast<std::uint32_t>(killed.program->pid()) << 10) | 1023u) +
              "_owner_to_user";
    std::ofstream(foreign) << "q";
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  }

  EngineProgram next(kProgram, dir, "next");
  next.window = main_window(next.program->pid());
  ASSERT_NE(next.window, 0u);
  EXPECT_TRUE(queues_of(left).empty()) << "the killed program's queues are gone";
  EXPECT_EQ(queues_of(kept).size(), 2u) << "the running program's queues stay";
  if (!foreign.empty()) {
    EXPECT_TRUE(fs::exists(foreign)) << "another user's queue stays";
    fs::remove(foreign);
  }

  for (EngineProgram* program : {&running, &next}) {
    ASSERT_TRUE(qv_test::request_close(program->window));
    ASSERT_TRUE(program->program->wait_for_exit(60s));
    EXPECT_EQ(program->program->exit_code(), 0);
  }
}

// A pid that no process has any more.
pid_t ended_pid() {
  qv_test::child_process ended("/bin/true", {});
  ended.wait_for_exit(30s);
  return ended.pid();
}

// The hidden temporaries of saves in a folder: "." + a per-user file's
// name + "." and more.
std::set<std::string> save_temporaries(const std::string& folder) {
  std::set<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    for (const char* file :
         {".config.ini.", ".history.dat.", ".prjmdata.dat.", ".profile.ini.", ".stats.dat."})
      if (name.rfind(file, 0) == 0) found.insert(name);
  }
  return found;
}

// A start removes the temporaries that saves of a killed program left
// (named with its pid, or by an earlier version with no pid once they are
// old), keeps those of a writer that runs, and a program killed after its
// saves leaves none of its own.
TEST_F(MainFrameProgramTest, AStartRemovesTheSaveTemporariesAKilledProgramLeftAndKillingItLeavesNone) {
  write_config("RestrictedPlugins=webkit.so\n");
  const std::string folder = dir.file("config/Quenvar");
  const std::string gone = std::to_string(ended_pid());
  const std::string running = ".history.dat." + std::to_string(::getpid()) + ".Zx9Cv8";
  const std::set<std::string> left = {".stats.dat." + gone + ".aB3dE9", ".config.ini." + gone + ".Qw3rTy",
                                      ".stats.dat.Ab12Cd", running};
  for (const std::string& name : left) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << "half a save";
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  }
  // The one of an earlier version: an hour old.
  fs::last_write_time(folder + "/.stats.dat.Ab12Cd", std::time(nullptr) - 3600);

  qv_test::child_process program(kProgram, {});
  ASSERT_NE(main_window(program.pid()), 0u);
  EXPECT_EQ(save_temporaries(folder), std::set<std::string>{running});
  EXPECT_TRUE(fs::exists(folder + "/stats.dat")) << "the start saves the statistics";

  program.kill();
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(save_temporaries(folder), std::set<std::string>{running});
}

// A failed wx check in the program is one line on its standard error, once
// for its place however often it fails there, and never a box: the program
// goes on and closes as ever. The program's tests alone make it fail one
// (QV_TEST_FAIL_WX_CHECK, twice at one place once the main window shows).
// The toolkit's debug chatter never reaches standard error: neither the
// focus bookkeeping of opening and closing the main File menu nor the debug
// message the test has the program log (QV_TEST_LOG_DEBUG).
TEST_F(MainFrameProgramTest, AFailedWxCheckIsOneLineOnStandardErrorAndTheProgramGoesOn) {
  write_config("RestrictedPlugins=webkit.so\n");
  const std::string errorsPath = dir.file("stderr.txt");
  const int errors = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(errors, 0);
  qv_test::scoped_env failCheck("QV_TEST_FAIL_WX_CHECK", "1");
  qv_test::scoped_env logDebug("QV_TEST_LOG_DEBUG", "1");
  qv_test::scoped_env layout("QV_LAYOUT_REPORT", dir.file("layout.txt").c_str());
  qv_test::child_process program(kProgram, {}, {{errors, 2}});
  ::close(errors);
  const unsigned long window = main_window(program.pid());
  ASSERT_NE(window, 0u);
  const auto linesWith = [&](const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream text(read_file(errorsPath));
    for (std::string line; std::getline(text, line);)
      if (line.find(part) != std::string::npos) lines.push_back(line);
    return lines;
  };
  ASSERT_TRUE(eventually([&] { return !linesWith("wx check failed").empty(); })) << read_file(errorsPath);
  const std::string line = linesWith("wx check failed").front();
  EXPECT_EQ(line.rfind("Quenvar: ", 0), 0u) << line;
  EXPECT_NE(line.find("wx_check_report.cpp:"), std::string::npos) << line;
  EXPECT_NE(line.find("a check the program's test asked for"), std::string::npos) << line;
  // No box, now or a moment later: the main window is the program's only one.
  EXPECT_FALSE(eventually([&] { return mapped(program.pid()).size() > 1; }, 2000ms))
      << "a window besides the main window";

  // The main File menu (the quick-access row's first button, where the
  // program's geometry report places it) opened and closed twice: the menu
  // holds the pointer while it is open.
  std::string file;
  ASSERT_TRUE(eventually([&] {
    std::istringstream report(read_file(dir.file("layout.txt")));
    for (std::string entry; std::getline(report, entry);)
      if (entry.rfind("quick " + std::to_string(ID_FILE_MENU_BUTTON) + " ", 0) == 0) file = entry;
    return !file.empty();
  })) << "the report places no File button";
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_EQ(std::sscanf(file.c_str(), "quick %*d %d %d %d %d", &x, &y, &width, &height), 4) << file;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(xdo({"windowactivate", "--sync", std::to_string(window)}));
    ASSERT_TRUE(xdo({"mousemove", "--window", std::to_string(window), std::to_string(x + width / 2),
                     std::to_string(y + height / 2), "click", "1"}));
    ASSERT_TRUE(eventually([] { return qv_test::pointer_grabbed_elsewhere(); }))
        << "the File menu did not open";
    ASSERT_TRUE(xdo({"key", "Escape"}));
    ASSERT_TRUE(eventually([] { return !qv_test::pointer_grabbed_elsewhere(); }))
        << "the File menu stays open";
  }

  // It goes on: the close saves and ends as ever.
  fs::remove(dir.file("config/Quenvar/config.ini"));
  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);
  EXPECT_TRUE(fs::exists(dir.file("config/Quenvar/config.ini")));
  EXPECT_EQ(linesWith("wx check failed").size(), 1u) << read_file(errorsPath);
  EXPECT_TRUE(linesWith("Debug:").empty()) << read_file(errorsPath);
  EXPECT_TRUE(linesWith("Trace:").empty()) << read_file(errorsPath);
}

// The usage statistics go to the address the user set in config.ini: a
// first start's are due at once.
TEST_F(MainFrameProgramTest, TheUsageStatisticsArePostedToTheAddressOfConfigIni) {
  qv_test::test_http_server stats(
      qv_test::test_http_server::answer(qv_test::test_http_server::status_answer(200)));
  write_config("RestrictedPlugins=webkit.so\nStatisticsAddress= " + stats.url("/usage") + " \n");
  qv_test::child_process program(kProgram, {});
  const unsigned long window = main_window(program.pid());
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(eventually([&] { return stats.request_count() >= 1; })) << "nothing was posted";
  const std::string request = stats.requests().front();
  EXPECT_EQ(request.rfind("POST /usage HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\n\r\nid="), std::string::npos) << request;
  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  // The address stays in config.ini as the user wrote it.
  EXPECT_NE(read_file(dir.file("config/Quenvar/config.ini"))
                .find("StatisticsAddress= " + stats.url("/usage") + " \r\n"),
            std::string::npos);
}

TEST_F(MainFrameProgramTest, ASwitchedOffEngineStartsNoHost) {
  write_config("RestrictedPlugins=webkit.so\n");
  qv_test::child_process program(kProgram, {});
  const unsigned long window = main_window(program.pid());
  ASSERT_NE(window, 0u);
  const std::map<pid_t, std::string> hosts = hosts_of(program.pid());
  ASSERT_EQ(hosts.size(), 1u);
  EXPECT_FALSE(has_webkit_helpers(hosts.begin()->first));
  // Only the test engine's page: no WebKit block anywhere.
  ASSERT_TRUE(eventually([&] {
    const qv_test::screen_image image = shot(window);
    return !image.empty() && count_in(image, 0.0, 1.0, 200, kTestBand, 2) > 2000;
  }));
  EXPECT_EQ(count_in(shot(window), 0.0, 1.0, 200, kPageColour), 0);
  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);
}

TEST_F(MainFrameProgramTest, AnEngineThatFailsToStartGetsNoHostAndIsCountedAtEveryActivation) {
  qv_test::scoped_env entries{"QV_TESTENGINE_PARAMETERS",
                              "short_name=Good\n---\nshort_name=Bad\nfail_init=x\n"};
  write_config("RestrictedPlugins=webkit.so\n");
  qv_test::scoped_env all{"LC_ALL", nullptr};
  qv_test::scoped_env ctype{"LC_CTYPE", nullptr};
  qv_test::scoped_env lang{"LANG", "cs_CZ.UTF-8"};
  {
    qv_test::child_process program(kProgram, {});
    const unsigned long window = main_window(program.pid());
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(eventually([&] { return hosts_of(program.pid()).size() == 1u; }))
        << "the failed engine's host is gone";
    // Ctrl+N renews the document: the start-up values are written again.
    ASSERT_TRUE(xdo({"windowactivate", "--sync", std::to_string(window)}));
    ASSERT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+n"}));
    ASSERT_TRUE(qv_test::request_close(window));
    ASSERT_TRUE(program.wait_for_exit(60s));
    EXPECT_EQ(program.exit_code(), 0);
  }
  // The usage statistics the program saved, read back through the library.
  qvengine::EngineInitializationSettings folders;
  folders.user_folder = tools::windows::utf8_to_utf16(dir.file("config/Quenvar"));
  folders.temp_folder = folders.user_folder;
  qvengine::StatisticsInformation information;
  information.application_version = u"1.3.1";
  ASSERT_TRUE(qvengine::uniform_engine_initialization(folders, information));
  const tools::module_wstring invalid = qvengine::get_statistics_value(u"invalid_plugins_n");
  const tools::module_wstring country = qvengine::get_statistics_value(u"country_s");
  const tools::module_wstring ie = qvengine::get_statistics_value(u"ie_version_s");
  qvengine::uniform_engine_shutdown();
  EXPECT_EQ(std::u16string(invalid.c_str()), u"2");
  EXPECT_EQ(std::u16string(ie.c_str()), u"0");
  EXPECT_EQ(std::u16string(country.c_str()), u"CZ") << "the territory of LANG";
}

}  // namespace
