// Engine events in the real program, run from the test tree with the test
// engine and WebKit in the first tab's View: Stop and the status bar's load
// progress follow both engines' loads while the page server holds WebKit's
// page back, also when the load is stopped or given up for a script
// address, and the test engine's events still reach the program after
// WebKit's host was killed. What the user sees is read from the screen (the
// ribbon's Stop button, the status bar, WebKit's column), what the test
// engine was asked from its journal.

#include <signal.h>
#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/shell/program_processes.h"

namespace {

using namespace std::chrono_literals;
using qv_test::ProgramLayout;

// The fill of the status bar's load progress bar (the theme's selection
// blue), and the darker line of its trough, which an empty bar shows along
// its whole length.
constexpr std::uint32_t kProgressFill = ProgramLayout::kSelection;
constexpr std::uint32_t kProgressTrough = 0xCDC7C2;
// The slow page's background.
constexpr std::uint32_t kSlowColour = 0xFF00FF;

class EngineEventsProgramTest : public qv_test::ProgramSession {
 protected:
  bool StopEnabled() {
    return qv_test::eventually([&] { return stop_red() > 20; }, 60000ms);
  }
  bool StopDisabled() {
    return qv_test::eventually([&] { return stop_red() == 0; }, 60000ms);
  }

  // The progress bar's fill in the status bar's last field (the bottom
  // right corner of the client area), and the pixels of the bar, its fill
  // and its trough: an empty bar has no fill, yet shows.
  int ProgressPixels(bool fillOnly) {
    int width = 0, height = 0;
    if (!qv_test::window_size(window_, width, height)) return -1;
    const qv_test::screen_image image = qv_test::capture_screen(x_ + width - 220, y_ + height - 40, 220, 40);
    if (image.empty()) return -1;
    const int fill = image.count(image.x, image.y, image.width, image.height, kProgressFill, 16);
    if (fillOnly) return fill;
    return fill + image.count(image.x, image.y, image.width, image.height, kProgressTrough, 4);
  }
  int ProgressFill() { return ProgressPixels(true); }
  bool ProgressShown() {
    return qv_test::eventually([&] { return ProgressFill() > 100; }, 60000ms);
  }
  bool ProgressGone() {
    return qv_test::eventually([&] { return ProgressPixels(false) == 0; }, 60000ms);
  }
};

TEST_F(EngineEventsProgramTest, StopAndTheLoadProgressFollowBothEnginesWhileAPageIsHeldBack) {
  write_config();
  ASSERT_TRUE(start());
  // Both engines have shown the home page: nothing to stop, no progress.
  EXPECT_TRUE(StopDisabled()) << "Stop after both engines completed the home page";
  EXPECT_TRUE(ProgressGone()) << "no progress bar once both engines completed";

  // The test engine completes the slow page at once; WebKit waits for the
  // server.
  const std::string slow = server.url("/slow");
  const std::size_t mark = journal().size();
  ASSERT_TRUE(type_address(slow));
  ASSERT_TRUE(qv_test::eventually([&] { return requests_of("/slow") == 1u; }, 60000ms));
  ASSERT_TRUE(journal_has(call("LoadUri", slow), mark));
  EXPECT_TRUE(StopEnabled()) << "Stop while WebKit's page is held back";
  EXPECT_TRUE(ProgressShown()) << "the progress bar while WebKit's page is held back";
  // Still so a while later: what holds them is WebKit's load alone.
  ASSERT_TRUE(click_address());
  EXPECT_GT(stop_red(), 20);
  EXPECT_GT(ProgressFill(), 100);

  // The server answers: WebKit completes, Stop goes grey and the bar goes.
  server.release_held();
  ASSERT_TRUE(webkit_shows(kSlowColour));
  EXPECT_TRUE(StopDisabled()) << "Stop once both engines completed";
  EXPECT_TRUE(ProgressGone()) << "the progress bar once both engines completed";
  EXPECT_TRUE(server.cancelled().empty());

  // The next navigation enables Stop again until it completes.
  ASSERT_TRUE(type_address(server.url("/slow2")));
  EXPECT_TRUE(StopEnabled()) << "the next navigation enables Stop again";
  // (Stop is enabled from the request on: the page is let go once the
  // server holds it.)
  ASSERT_TRUE(qv_test::eventually([&] { return requests_of("/slow2") == 1u; }, 60000ms));
  server.release_held();
  EXPECT_TRUE(StopDisabled());

  // Stop while WebKit's page is held back: its load ends at once, the
  // server still holding the page, and nothing is left loading.
  ASSERT_TRUE(type_address(server.url("/slow3")));
  ASSERT_TRUE(qv_test::eventually([&] { return requests_of("/slow3") == 1u; }, 60000ms));
  ASSERT_TRUE(StopEnabled());
  ASSERT_TRUE(ProgressShown());
  ASSERT_TRUE(click_ribbon(ID_STOP));
  EXPECT_TRUE(StopDisabled()) << "Stop once the held load was stopped";
  EXPECT_TRUE(ProgressGone()) << "the progress bar once the held load was stopped";

  // A script address while WebKit's page is held back: WebKit gives that
  // load up for it, the test engine runs it in the page it shows, and
  // nothing is left loading.
  ASSERT_TRUE(type_address(server.url("/slow4")));
  ASSERT_TRUE(qv_test::eventually([&] { return requests_of("/slow4") == 1u; }, 60000ms));
  ASSERT_TRUE(StopEnabled());
  ASSERT_TRUE(ProgressShown());
  const std::size_t scriptMark = journal().size();
  ASSERT_TRUE(type_address("javascript:alert(1)"));
  ASSERT_TRUE(journal_has(call("LoadUri", "javascript:alert(1)"), scriptMark));
  EXPECT_TRUE(StopDisabled()) << "Stop after the script address";
  EXPECT_TRUE(ProgressGone()) << "the progress bar after the script address";
  server.release_held();

  // An address typed without its scheme: WebKit loads it from the server.
  const std::string bare = server.url("/a").substr(std::string("http://").size());
  ASSERT_TRUE(type_address(bare));
  EXPECT_TRUE(webkit_shows(kPageA)) << bare;
  EXPECT_TRUE(StopDisabled());

  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

// A blank start, as the home page or as the start choice: every engine
// completes "about:blank", and nothing is left to stop.
class BlankStartTest : public EngineEventsProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(BlankStartTest, ABlankStartPageThatEveryEngineCompletedLeavesStopDisabled) {
  const bool homePage = GetParam() == 0;
  ASSERT_TRUE(start_with(homePage ? std::string("about:blank") : server.url("/home"), GetParam()));
  // The test engine's browser is known by its first load.
  ASSERT_TRUE(qv_test::eventually([&] { return !handle().empty(); }, 60000ms));
  ASSERT_TRUE(journal_has(call("LoadUri", "about:blank"))) << ::testing::PrintToString(journal());
  // Its completion applies the zoom.
  ASSERT_TRUE(journal_has(call("SetZoomLevel", "1")));
  EXPECT_TRUE(StopDisabled()) << "Stop once both engines completed the blank page";
  EXPECT_EQ(requests_of("/home"), 0u) << "a blank start asks the server for nothing";
  // The next navigation still enables Stop until it completes.
  ASSERT_TRUE(type_address(server.url("/slow")));
  EXPECT_TRUE(StopEnabled()) << "a navigation after the blank page enables Stop";
  ASSERT_TRUE(qv_test::eventually([&] { return requests_of("/slow") == 1u; }, 60000ms));
  server.release_held();
  EXPECT_TRUE(StopDisabled());

  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(HomePageOrStartChoice, BlankStartTest, ::testing::Values(0, 2));

TEST_F(EngineEventsProgramTest, AfterWebKitsHostIsKilledTheTestEnginesEventsStillArrive) {
  // Each of the test engine's reports comes 1.5 s late, so Stop shows the
  // time between its navigation and its completion.
  const qv_test::scoped_env lateEngine{
      "QV_TESTENGINE_PARAMETERS",
      ("short_name=Test\ndelay_ms=1500\njournal_file=" + dir.file("journal.txt") + "\n").c_str()};
  write_config();
  ASSERT_TRUE(start());
  ASSERT_TRUE(StopDisabled());

  const std::vector<pid_t> webkit = qv_test::hosts_with(program_->pid(), "webkit.so");
  ASSERT_EQ(webkit.size(), 1u) << "one WebKit host";
  ASSERT_EQ(qv_test::hosts_with(program_->pid(), "testengine.so").size(), 1u) << "one test-engine host";
  ASSERT_EQ(::kill(webkit[0], SIGKILL), 0);
  ASSERT_TRUE(qv_test::eventually([&] { return qv_test::process_ended(webkit[0]); }, 60000ms));
  // WebKit's column loses its page for the engine's crash text.
  EXPECT_TRUE(qv_test::eventually([&] { return webkit_count(kHomeColour) < 1000; }, 60000ms));

  // A typed address: the test engine loads it, its navigation enables Stop
  // and its completion, arriving through the program's listener, disables
  // it; no progress is left behind.
  const std::string a = server.url("/a");
  std::size_t mark = journal().size();
  ASSERT_TRUE(type_address(a));
  EXPECT_TRUE(StopEnabled()) << "the test engine's navigation";
  EXPECT_TRUE(journal_has(call("LoadUri", a), mark));
  EXPECT_TRUE(StopDisabled()) << "the test engine's completion";
  EXPECT_TRUE(ProgressGone());

  // The program keeps working: the next address too.
  const std::string b = server.url("/b");
  mark = journal().size();
  ASSERT_TRUE(type_address(b));
  EXPECT_TRUE(journal_has(call("LoadUri", b), mark));
  EXPECT_TRUE(StopDisabled());
  EXPECT_TRUE(qv_test::eventually([&] { return !history().empty() && history().front() == b; }));

  int exitCode = -1;
  ASSERT_TRUE(close_program(exitCode));
  EXPECT_EQ(exitCode, 0);
}

}  // namespace
