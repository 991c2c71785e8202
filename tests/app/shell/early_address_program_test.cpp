// An address typed into the address bar while an engine's browser is still
// starting, in the real program run from the test tree on the private
// display. Test A answers every call and reports everything (its ready
// included) late, and holds them while the test types; Test B at once. Whether the address comes before
// Test A's browser is ready or while its first load of the home page is
// still on its way, the typed address is the last thing every engine loads
// (once), the address bar keeps showing it from Enter on, and the
// workspace's page is the typed one: the home page's late reports change
// nothing.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "tests/app/shell/program_processes.h"

namespace {

using namespace std::chrono_literals;

// The grid's cells (as in the Design workspace's program test).
constexpr int kGridTop = 224, kGridBottom = 720, kCellWidth = 511;
constexpr std::uint32_t kPlaceholder = 0xE6E6E6;
// How late Test A is with everything. Its reports are also held while the
// test types the address (its hold file exists then), so on a machine of any
// speed the address comes before its browser is ready, or while its first
// page is on its way. Less than the engine library's wait for a script's
// answer: the page script's injection is answered in time, where a later
// answer makes the library try seven times before it gives the page up.
constexpr int kDelayMs = 1000;
// The typed address's path: far longer than the home page's, so the
// address bar's text tells the two apart by where it ends.
const char kTypedPath[] = "/typed/an-address-typed-while-an-engine-still-starts.html";

struct EarlyCase {
  const char* name;
  int workspace;    // 0 Design, 1 View
  bool afterReady;  // typed once Test A has asked for the home page
};

class EarlyAddressProgramTest : public qv_test::ProgramSession,
                                public ::testing::WithParamInterface<EarlyCase> {
 protected:
  // Turns a Design pane on with its ribbon button; a click that came while
  // the ribbon was still being laid out is made again.
  bool TurnOn(const std::string& engine) {
    const auto placeholder = [&] {
      const qv_test::screen_image image =
          qv_test::capture_screen(x_, y_ + kGridTop, 2 * kCellWidth + 1, kGridBottom - kGridTop);
      return image.empty() ? -1 : image.count(image.x, image.y, image.width, image.height, kPlaceholder, 2);
    };
    const int before = placeholder();
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!activate() || !click_ribbon(engine)) return false;
      if (qv_test::eventually([&] { return placeholder() != before; }, 20000ms)) return true;
    }
    return false;
  }

  // The addresses a journal's browsers were asked to load, in order.
  std::vector<std::string> Loads(const char* name) const {
    std::vector<std::string> loads;
    for (const std::string& line : qv_test::lines_of(qv_test::read_text_file(dir.file(name))))
      if (line.rfind("LoadUri ", 0) == 0) loads.push_back(line.substr(line.find(' ', 8) + 1));
    return loads;
  }
  // Whether a page script was injected into the engine's browser after its
  // last load of url was asked for: the program has had a navigation of
  // the engine since (url's, or a late one of the page before).
  bool InjectedAfterLoadOf(const char* name, const std::string& url) const {
    const std::vector<std::string> lines = qv_test::lines_of(qv_test::read_text_file(dir.file(name)));
    bool loaded = false, injected = false;
    for (const std::string& line : lines) {
      if (line.rfind("LoadUri ", 0) == 0) {
        loaded = line.substr(line.find(' ', 8) + 1) == url;
        injected = false;
      } else if (loaded && line.rfind("Inject ", 0) == 0) {
        injected = true;
      }
    }
    return injected;
  }
  // The end of the address bar's text once two looks in a row saw the same
  // (a look taken while the field is being drawn again sees only the start
  // of its text); -1 when none did.
  int SettledAddressTextEnd() {
    int end = -1;
    qv_test::eventually(
        [&] {
          const int first = address_text_end();
          end = address_text_end();
          return end > 0 && end == first;
        },
        20000ms);
    return end;
  }
  bool Journalled(const char* name, const std::string& prefix) const {
    for (const std::string& line : qv_test::lines_of(qv_test::read_text_file(dir.file(name))))
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }

  // A journal's last calls, without the page script's text and the
  // console polls, which say nothing of where a load stands.
  std::vector<std::string> JournalEnd(const char* name) const {
    std::vector<std::string> calls;
    for (const std::string& line : qv_test::lines_of(qv_test::read_text_file(dir.file(name)))) {
      if (line.empty() || !std::isupper(static_cast<unsigned char>(line[0])) ||
          line.find("getConsoleLogStr") != std::string::npos)
        continue;
      calls.push_back(line.substr(0, 100));
    }
    if (calls.size() > 12) calls.erase(calls.begin(), calls.end() - 12);
    return calls;
  }

  std::size_t SiteRequests(const std::string& path) const { return site.count(path); }

  // Test A reports nothing that falls due while this file exists.
  void HoldTestA(bool hold) {
    if (hold)
      std::ofstream(dir.file("hold-a")).put('1');
    else
      std::remove(dir.file("hold-a").c_str());
  }

  qv_test::scoped_env slowAndQuick{
      "QV_TESTENGINE_PARAMETERS",
      ("name=Test A\nshort_name=TestA\ndelay_ms=" + std::to_string(kDelayMs) +
       "\nhold_file=" + dir.file("hold-a") + "\njournal_file=" + dir.file("a.txt") +
       "\n---\nname=Test B\nshort_name=TestB\njournal_file=" + dir.file("b.txt") + "\n")
          .c_str()};
  qv_test::page_server site{{{kTypedPath, page("#1F4FB4")}}};
};

TEST_P(EarlyAddressProgramTest, TheTypedAddressWinsOverTheHomePageStillLoading) {
  const EarlyCase& c = GetParam();
  const std::string home = server.url("/home");
  const std::string typed = site.url(kTypedPath);
  // Before it is ready: held from the start.
  if (!c.afterReady) HoldTestA(true);
  ASSERT_TRUE(start_in_workspace(c.workspace));
  if (c.workspace == 0) {
    ASSERT_TRUE(TurnOn("TestA"));
    ASSERT_TRUE(TurnOn("TestB"));
  }
  ASSERT_TRUE(qv_test::eventually([&] { return Journalled("a.txt", "CreateBrowser "); }, 60000ms));
  // Test B, quick, has its home page: the address bar shows it, and its
  // text's end is what the typed address must go beyond.
  ASSERT_TRUE(qv_test::eventually([&] { return Loads("b.txt") == std::vector<std::string>{home}; }, 60000ms));
  int homeEnd = -1;
  ASSERT_TRUE(qv_test::eventually([&] { return (homeEnd = address_text_end()) > 0; }, 60000ms));
  if (c.afterReady) {
    // Test A is ready and has asked for the home page, whose navigation
    // is held until the address has been typed.
    ASSERT_TRUE(qv_test::eventually([&] { return !Loads("a.txt").empty(); }, 60000ms));
    HoldTestA(true);
  } else {
    ASSERT_TRUE(Loads("a.txt").empty()) << "Test A's browser was ready before the address was typed";
  }

  ASSERT_TRUE(type_address(typed));
  // Test A's reports go on only once the program has sent the typed
  // address to the engines (Test B, quick, has been asked for it): a ready
  // report that fell due meanwhile and came before the program handled the
  // Enter would make the load of the address asked for on ready the first.
  ASSERT_TRUE(qv_test::eventually([&] { return Loads("b.txt").back() == typed; }, 60000ms))
      << "the program never sent the typed address to Test B";
  HoldTestA(false);
  ASSERT_TRUE(
      qv_test::eventually([&] { return !Loads("a.txt").empty() && Loads("a.txt").back() == typed; }, 60000ms))
      << "Test A never loaded the typed address";
  // Until every page has loaded (Stop disabled), the address bar keeps the
  // typed address: the home page's late navigation does not show. Looked
  // at once Test A's next navigation has come, a delay after the typed
  // load was asked for: Stop shows the loads under way by then (a first
  // look before the ribbon showed Stop on took the loads for done).
  // A text counts once two looks in a row saw it: a look taken while the
  // field is being drawn again sees only the start of its text.
  ASSERT_TRUE(qv_test::eventually([&] { return InjectedAfterLoadOf("a.txt", typed); }, 60000ms))
      << "Test A's typed page never came; its journal ends " << ::testing::PrintToString(JournalEnd("a.txt"));
  int shortest = 1 << 20, previous = -1;
  const bool settled = qv_test::eventually(
      [&] {
        const int end = address_text_end();
        if (end > 0 && previous > 0) shortest = std::min(shortest, std::max(end, previous));
        previous = end;
        return stop_red() <= 20;
      },
      60000ms);
  ASSERT_TRUE(settled) << "the pages never finished loading; Test A's journal ends "
                       << ::testing::PrintToString(JournalEnd("a.txt")) << ", Test B's "
                       << ::testing::PrintToString(JournalEnd("b.txt")) << "; the site was asked for "
                       << ::testing::PrintToString(site.requests());
  const int typedEnd = SettledAddressTextEnd();
  EXPECT_GT(typedEnd, homeEnd + 100) << "the address bar's text ends at " << typedEnd
                                     << ", the home page's at " << homeEnd;
  EXPECT_GT(shortest, homeEnd + 100) << "after Enter the address bar showed a shorter text, ending at "
                                     << shortest << " (the home page's ends at " << homeEnd << ")";

  // Each engine loaded the typed address once, and last.
  const std::vector<std::string> a = Loads("a.txt");
  const std::vector<std::string> b = Loads("b.txt");
  if (c.afterReady) {
    EXPECT_EQ(a, (std::vector<std::string>{home, typed}));
  } else {
    EXPECT_EQ(a, std::vector<std::string>{typed})
        << "Test A's browser loads the typed address, never the home page";
  }
  EXPECT_EQ(b, (std::vector<std::string>{home, typed}));
  // The server was asked for the typed page once: by the Design
  // workspace's own document of its page (the web tools' background
  // document), made again whenever the workspace goes to an address, or
  // by WebKit's tab in View.
  EXPECT_EQ(SiteRequests(kTypedPath), 1u);
}

INSTANTIATE_TEST_SUITE_P(Orders, EarlyAddressProgramTest,
                         ::testing::Values(EarlyCase{"DesignBeforeReady", 0, false},
                                           EarlyCase{"DesignWhileHomeLoads", 0, true},
                                           EarlyCase{"ViewBeforeReady", 1, false},
                                           EarlyCase{"ViewWhileHomeLoads", 1, true}),
                         [](const ::testing::TestParamInfo<EarlyCase>& info) { return info.param.name; });

}  // namespace
