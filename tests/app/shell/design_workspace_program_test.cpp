// The Design workspace in the real program run from the test tree, on the
// private display, with two test engines (Test A and Test B, each with a
// journal of its own) and WebKit, driven with xdotool through the ribbon
// and the address bar: panes turned on from the ribbon fill the cells in
// order, a typed address loads in every pane, turning a pane off closes
// the gap with a new browser, and a killed WebKit host leaves the other
// panes working and the program closing cleanly.

#include <signal.h>

#include <sstream>

#include "tests/app/shell/program_session.h"

namespace {

using namespace std::chrono_literals;
using qv_test::ProgramLayout;

// Client positions of the ribbon's Browsers buttons in the Design
// workspace, and of the grid's cells (the workspace below the address bar,
// two columns of 511 pixels).
constexpr int kTestAX = 258, kTestBX = 300, kWebKitX = 347, kButtonY = ProgramLayout::kNavigateY;
constexpr int kGridTop = 224, kGridBottom = 720, kCellWidth = 511;
constexpr int kRowHeight = (kGridBottom - kGridTop) / 2;
// The empty cell's grey.
constexpr std::uint32_t kPlaceholder = 0xE6E6E6;

std::vector<pid_t> HostsWith(pid_t parent, const std::string& plugin) {
  std::vector<pid_t> hosts;
  const std::string listing = qv_test::output_of("/bin/ps", {"-o", "pid=", "--ppid", std::to_string(parent)});
  std::istringstream in(listing);
  for (pid_t pid = 0; in >> pid;) {
    const std::string maps = qv_test::read_text_file("/proc/" + std::to_string(pid) + "/maps");
    if (maps.find("/" + plugin) != std::string::npos) hosts.push_back(pid);
  }
  return hosts;
}

// Whether a process has ended (gone, or a zombie not reaped yet).
bool Ended(pid_t pid) {
  const std::string stat = qv_test::read_text_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0;
}

class DesignWorkspaceProgramTest : public qv_test::ProgramSession {
 protected:
  // Starts the program in the Design workspace (no pane yet) and finds its
  // client area.
  bool StartInDesign() {
    std::ofstream(dir.file("config/Quenvar/config.ini"), std::ios::binary)
        << "Version=1\nHomePage=" << server.url("/home") << "\nStartup=0\nLastWorkspace=0\n";
    program_ = std::make_unique<qv_test::child_process>(kProgram, std::vector<std::string>{});
    if (!qv_test::eventually(
            [&] {
              for (unsigned long window : qv_test::client_windows_of(program_->pid()))
                if (qv_test::is_viewable(window) && qv_test::window_title(window) == "Untitled - Quenvar")
                  window_ = window;
              return window_ != 0;
            },
            60000ms))
      return false;
    return qv_test::eventually(
        [&] {
          const std::string text = qv_test::output_of("/usr/bin/xwininfo", {"-id", std::to_string(window_)});
          const std::size_t ax = text.find("Absolute upper-left X:");
          const std::size_t ay = text.find("Absolute upper-left Y:");
          return ax != std::string::npos && ay != std::string::npos &&
                 std::sscanf(text.c_str() + ax, "Absolute upper-left X: %d", &x_) == 1 &&
                 std::sscanf(text.c_str() + ay, "Absolute upper-left Y: %d", &y_) == 1;
        },
        20000ms);
  }

  // Pixels of a colour in a cell (0-3) of the grid.
  int CellCount(int cell, std::uint32_t colour) {
    const int left = (cell % 2) * (kCellWidth + 1);
    const int top = kGridTop + (cell / 2) * (kRowHeight + 1);
    const qv_test::screen_image image = qv_test::capture_screen(x_ + left, y_ + top, kCellWidth, kRowHeight);
    return image.empty() ? 0 : image.count(image.x, image.y, image.width, image.height, colour, 6);
  }
  bool CellShows(int cell, std::uint32_t colour, int atLeast) {
    return qv_test::eventually([&] { return CellCount(cell, colour) > atLeast; }, 60000ms);
  }

  std::vector<std::string> Journal(const char* name) const {
    return qv_test::lines_of(qv_test::read_text_file(dir.file(name)));
  }
  std::size_t CountOf(const char* name, const std::string& prefix) const {
    std::size_t n = 0;
    for (const std::string& line : Journal(name)) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  bool JournalHasLoad(const char* name, const std::string& url) {
    return qv_test::eventually(
        [&] {
          for (const std::string& line : Journal(name))
            if (line.rfind("LoadUri ", 0) == 0 && line.size() > url.size() &&
                line.compare(line.size() - url.size(), url.size(), url) == 0)
              return true;
          return false;
        },
        60000ms);
  }

  qv_test::scoped_env twoEngines{
      "QV_TESTENGINE_PARAMETERS",
      ("name=Test A\nshort_name=TestA\njournal_file=" + dir.file("a.txt") +
       "\n---\nname=Test B\nshort_name=TestB\njournal_file=" + dir.file("b.txt") + "\n")
          .c_str()};
};

TEST_F(DesignWorkspaceProgramTest, EnginesSideBySideLoadTheTypedAddressAndAPaneTurnedOffClosesTheGap) {
  ASSERT_TRUE(StartInDesign());
  // A new Design workspace has no pane: the placeholder fills the view.
  ASSERT_TRUE(CellShows(0, kPlaceholder, kCellWidth * kRowHeight * 9 / 10));
  ASSERT_TRUE(activate());
  for (int x : {kWebKitX, kTestAX, kTestBX}) ASSERT_TRUE(click(x, kButtonY));
  ASSERT_TRUE(qv_test::eventually([&] { return CountOf("a.txt", "CreateBrowser ") == 1; }, 60000ms));
  ASSERT_TRUE(qv_test::eventually([&] { return CountOf("b.txt", "CreateBrowser ") == 1; }, 60000ms));
  // WebKit, A and B in cells 0-2; cell 3 is empty.
  EXPECT_TRUE(CellShows(3, kPlaceholder, kCellWidth * kRowHeight * 9 / 10));

  // A typed address loads in every pane: WebKit's page in cell 0.
  const std::string a = server.url("/a");
  ASSERT_TRUE(type_address(a));
  EXPECT_TRUE(JournalHasLoad("a.txt", a));
  EXPECT_TRUE(JournalHasLoad("b.txt", a));
  EXPECT_TRUE(CellShows(0, kPageA, 20000)) << "WebKit's page in the first cell";
  EXPECT_LT(CellCount(1, kPageA), 100) << "the test engine draws its own picture of the page";

  // Test A off: B is made anew in cell 1 with a new browser that loads the
  // page; cells 2 and 3 are empty, and the grid is one row.
  ASSERT_TRUE(click(kTestAX, kButtonY));
  ASSERT_TRUE(qv_test::eventually([&] { return CountOf("b.txt", "CreateBrowser ") == 2; }, 60000ms));
  EXPECT_TRUE(qv_test::eventually([&] { return CountOf("a.txt", "DestroyBrowser ") == 1; }, 60000ms));
  EXPECT_TRUE(qv_test::eventually([&] { return CountOf("b.txt", "LoadUri ") >= 2; }, 60000ms));
  EXPECT_TRUE(CellShows(0, kPageA, 40000)) << "WebKit's cell is the whole height now";

  // WebKit's host killed: the other pane keeps working.
  const std::vector<pid_t> webkit = HostsWith(program_->pid(), "webkit.so");
  ASSERT_EQ(webkit.size(), 1u);
  ASSERT_EQ(::kill(webkit[0], SIGKILL), 0);
  EXPECT_TRUE(qv_test::eventually([&] { return CellCount(0, kPageA) < 1000; }, 60000ms))
      << "WebKit's pane loses its page";
  const std::string b = server.url("/b");
  ASSERT_TRUE(type_address(b));
  EXPECT_TRUE(JournalHasLoad("b.txt", b));
  // The dead engine's pane off and on again does not hang the program.
  ASSERT_TRUE(click(kWebKitX, kButtonY));
  ASSERT_TRUE(click(kWebKitX, kButtonY));
  ASSERT_TRUE(click(kTestAX, kButtonY));
  EXPECT_TRUE(qv_test::eventually([&] { return CountOf("a.txt", "CreateBrowser ") == 2; }, 60000ms));

  // The program closes with code 0 and its engine hosts end with it.
  std::vector<pid_t> hosts = HostsWith(program_->pid(), "testengine.so");
  const std::vector<pid_t> webkitHosts = HostsWith(program_->pid(), "webkit.so");
  hosts.insert(hosts.end(), webkitHosts.begin(), webkitHosts.end());
  EXPECT_FALSE(hosts.empty());
  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
  for (pid_t host : hosts) EXPECT_TRUE(qv_test::eventually([&] { return Ended(host); }, 60000ms)) << host;
}

}  // namespace
