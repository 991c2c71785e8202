// The program's own memory over twenty round trips to a large page and back,
// with the real program as a user runs it (on a display: run through
// scripts/with-display.sh).
//
// The program of the installed layout (real engines only) starts in the
// Design workspace with the page server's home page; WebKit's pane is turned
// on and the web tool pane opened from the ribbon, its HTML tab showing the
// page's element tree. One round trip is the large page's address typed into
// the address bar with Enter, until WebKit's page has reported its load event
// to the server, and then the Back button, until the home page has reported
// its own; after each the program is left until it is at rest (its
// processor time stands still), and its resident memory (VmRSS) is read.
//
// The large page holds 10,000 elements (100 sections of 99 paragraphs with an
// attribute and a text each) and a 1 MiB sheet, as the page the memory was
// first seen to grow with; its paragraphs run inline, so that it is a few
// thousand pixels tall instead of 69,000: WebKit's host took half a minute
// of processor time for each visit of the tall page, which is its own
// concern (the program's memory grew the same with either).
//
// Printed: the program's resident memory after each round trip, the WebKit
// host's beside it, and the growth from the second round trip to the last
// against its goal (the first two fill the program's caches and pools; from
// then on the memory stays within a few MB: at most 8 MB over the eighteen
// round trips after them).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/shell/ribbon_ids.h"
#include "bench/installed_program.h"
#include "bench/rule_sheet.h"
#include "tests/plugins/webkit/page_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = qv_bench::Clock;

constexpr int kRoundTrips = 20;
// The round trips whose memory the growth starts from: the first ones fill
// what the program keeps for good (pools, caches, fonts).
constexpr int kWarmRoundTrips = 2;
constexpr double kGoalMiB = 8.0;

// Rules of four declarations that match nothing on the page, every twentieth
// group of rules in an @media, until the sheet holds 1 MiB.
std::string Sheet() {
  return qv_bench::rule_sheet(
      1u << 20, "p { display: inline; margin: 0; font: 6px sans-serif } .section { margin: 0 }\n");
}

// A page that reports its load event to the server as /loaded?<name>.
std::string Page(const std::string& name, const std::string& body, const std::string& head = "") {
  return "<!DOCTYPE html><html><head><title>" + name + "</title>" + head + "</head><body>" + body +
         "<script>onload = function () { new Image().src = '/loaded?" + name +
         "&' + Date.now(); };</script></body></html>";
}

qv_test::page_server& Server() {
  static qv_test::page_server instance(
      {{"/home", Page("home", "<h1>Home</h1><p>A small page.</p>")},
       {"/big.css", Sheet()},
       {"/big", Page("big", qv_bench::paragraph_sections(), "<link rel=\"stylesheet\" href=\"/big.css\">")}},
      10min);
  return instance;
}

// How many load-event reports of the page the server has seen.
std::size_t Reports(const std::string& name) {
  std::size_t count = 0;
  const std::string prefix = "/loaded?" + name + "&";
  for (const std::string& path : Server().requests()) count += path.rfind(prefix, 0) == 0;
  return count;
}

// Resident memory of a process in KiB (0 when it cannot be read).
long RssKiB(pid_t pid) {
  std::istringstream status(qv_bench::read_file("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Waits until the process has been at rest for a second: two half seconds
// in a row in each of which it took at most a tenth of a processor's time
// (the idle program's timers take 2 to 5 hundredths); at most two minutes.
bool AtRest(pid_t pid) {
  const long ticksPerHalfSecond = ::sysconf(_SC_CLK_TCK) / 2;
  const Clock::time_point until = Clock::now() + 120s;
  long long before = qv_bench::cpu_ticks(pid);
  int quiet = 0;
  while (Clock::now() < until) {
    std::this_thread::sleep_for(500ms);
    const long long now = qv_bench::cpu_ticks(pid);
    if (now < 0) return false;
    quiet = now - before <= ticksPerHalfSecond / 10 ? quiet + 1 : 0;
    if (quiet == 2) return true;
    before = now;
  }
  return false;
}

// The installed program started in the Design workspace with the home page.
class Program {
 public:
  Program() : program_(Server().url("/home"), 0, Server().url("/validator")) {}

  pid_t pid() const { return program_.pid(); }

  // The main window shown, WebKit's pane turned on with the home page and
  // the web tool pane opened; an error text, or empty.
  std::string Start() {
    if (!program_.wait_for_main_window(120s)) return "no main window";
    if (!program_.click_when_shown("button", 0, "WebKit")) return "no WebKit button";
    if (!qv_bench::wait_until([] { return Reports("home") > 0; }, 120s))
      return "WebKit did not load the home page";
    if (!program_.click_when_shown("button", ID_WEB_TOOL)) return "no WebTool button";
    if (!qv_bench::wait_until(
            [&] { return !qv_bench::find_in_layout(program_.report(), "webtool_tab", 0, "HTML").empty(); },
            60s))
      return "the web tool pane did not open";
    if (!AtRest(pid())) return "the program did not come to rest";
    return std::string();
  }

  // One round trip: the large page typed, then Back; false when a page did
  // not report its load.
  bool RoundTrip() {
    const std::size_t big = Reports("big"), home = Reports("home");
    if (!program_.type_address(Server().url("/big")) || !qv_bench::xdo({"key", "Return"})) return false;
    if (!qv_bench::wait_until([&] { return Reports("big") > big; }, 120s) || !AtRest(pid())) return false;
    if (!program_.click_when_shown("button", ID_BACK)) return false;
    return qv_bench::wait_until([&] { return Reports("home") > home; }, 120s) && AtRest(pid());
  }

  // The WebKit host: the child of the program that has children of its own
  // (WebKit's processes).
  pid_t Host() const {
    for (pid_t child : qv_bench::children_of(pid()))
      if (!qv_bench::children_of(child).empty()) return child;
    return 0;
  }

 private:
  qv_bench::installed_program program_;
};

std::vector<double> g_program_mib, g_host_mib;

void BM_PageRoundTripMemory(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0) return state.SkipWithError("no X display");
  Program program;
  const std::string error = program.Start();
  if (!error.empty()) return state.SkipWithError(error.c_str());
  state.counters["start_MiB"] = RssKiB(program.pid()) / 1024.0;
  for (auto _ : state) {
    for (int trip = 0; trip < kRoundTrips; ++trip) {
      const Clock::time_point started = Clock::now();
      if (!program.RoundTrip())
        return state.SkipWithError(("round trip " + std::to_string(trip + 1) + " did not load").c_str());
      const pid_t host = program.Host();
      g_program_mib.push_back(RssKiB(program.pid()) / 1024.0);
      g_host_mib.push_back(host > 0 ? RssKiB(host) / 1024.0 : 0.0);
      std::printf("round trip %2d: program %.1f MiB, WebKit host %.1f MiB (%.1f s)\n", trip + 1,
                  g_program_mib.back(), g_host_mib.back(),
                  std::chrono::duration<double>(Clock::now() - started).count());
      std::fflush(stdout);
    }
  }
  state.counters["first_MiB"] = g_program_mib.front();
  state.counters["last_MiB"] = g_program_mib.back();
}
BENCHMARK(BM_PageRoundTripMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_program_mib.size() != static_cast<std::size_t>(kRoundTrips)) {
    std::printf("the round trips did not all run\n");
    return 1;
  }
  const double warm = g_program_mib[kWarmRoundTrips - 1];
  std::printf(
      "program memory after round trip %d %.1f MiB, after round trip %d %.1f MiB: growth %.1f MiB "
      "(goal at most %.0f MiB)\n",
      kWarmRoundTrips, warm, kRoundTrips, g_program_mib.back(), g_program_mib.back() - warm, kGoalMiB);
  return 0;
}
