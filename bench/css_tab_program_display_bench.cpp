// The CSS tab in the real program with a large sheet, in one run on a
// display (scripts/with-display.sh): the program of the installed layout
// (WebKit its only engine) in Design with the web tool pane open shows a
// 10,000-element page linking a 1 MiB sheet of about 17,500 rules; once it
// is at rest on the HTML tab, a click on the CSS tab:
//
//   - click: from the click until the program's geometry report shows the
//     rule tree's rows (written at the user-interface thread's next idle
//     time after they are drawn; goal: at most 0.3 s);
//   - idle after: the user-interface thread's processor time in the 5 s
//     after, in quarters of a second, and how long after the first rows the
//     last quarter busier than a tenth of a core ended (goal: at most 1 s);
//   - text mode: a click on the mode's button until the report shows the
//     editor, and a click again until it shows the rule tree's rows (goal:
//     at most 0.3 s each).
//
// Every figure is printed against its goal at the end. With QV_BENCH_TRACE
// set, each step goes to stderr.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "app/shell/ribbon_ids.h"
#include "bench/installed_program.h"
#include "bench/rule_sheet.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/child_process.h"

namespace {

using namespace std::chrono_literals;
using qv_bench::Clock;
using qv_bench::wait_until;

constexpr std::size_t kSheetBytes = 1 << 20;
constexpr int kCssTab = 1;
// The CSS tab's mode button, by its command (ID_WEBTOOL_CSS_EDIT_MODE).
constexpr int kEditModeButton = 32917;

std::string Sheet() {
  return qv_bench::paragraph_sheet(kSheetBytes);
}

std::string Page() {
  return qv_bench::paragraph_page("/big.css");
}

qv_test::page_server& Server() {
  static qv_test::page_server instance(
      {{"/home", "<!DOCTYPE html><html><head><title>home</title></head><body><p>home</p></body></html>"},
       {"/big", Page()},
       {"/big.css", Sheet()}},
      10min);
  return instance;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void Trace(const std::string& what) {
  static const bool on = std::getenv("QV_BENCH_TRACE") != nullptr;
  if (!on) return;
  static const Clock::time_point start = Clock::now();
  std::fprintf(stderr, "[%8.3f] %s\n", Seconds(Clock::now() - start), what.c_str());
}

// The processor time of the process's first thread (the user-interface
// thread), in clock ticks; -1 once it is gone.
long long MainThreadTicks(pid_t pid) {
  const std::string text =
      qv_bench::read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i == 14 || i == 15) ticks += std::atoll(field.c_str());
  return ticks;
}

// Until the user-interface thread has taken at most a tenth of a core in
// two quarter seconds in a row; at most two minutes.
bool AtRest(pid_t pid) {
  const long quiet = std::max(1L, ::sysconf(_SC_CLK_TCK) / 40);
  long long before = MainThreadTicks(pid);
  int calm = 0;
  const Clock::time_point until = Clock::now() + 120s;
  while (Clock::now() < until) {
    std::this_thread::sleep_for(250ms);
    const long long now = MainThreadTicks(pid);
    calm = now - before <= quiet ? calm + 1 : 0;
    if (calm == 2) return true;
    before = now;
  }
  return false;
}

// Whether a line of the report of that kind holds both texts.
bool ReportHas(const qv_bench::installed_program& program, const std::string& kind, const std::string& text,
               const std::string& also = std::string()) {
  std::istringstream lines(qv_bench::read_file(program.report()));
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, kind.size() + 1, kind + " ") == 0 && line.find(text) != std::string::npos &&
        line.find(also) != std::string::npos)
      return true;
  }
  return false;
}

// The rule tree's rows shown, the mode's button saying so.
bool ShowsCssRows(const qv_bench::installed_program& program) {
  return ReportHas(program, "webtool_row", " css_tree ") && ReportHas(program, "css_button", " tree");
}

// A click in the middle of a reported element, timed until done holds;
// -1 when the element is missing or done never held within two minutes.
double ClickUntil(qv_bench::installed_program& program, const std::string& kind, int id,
                  const std::function<bool()>& done) {
  const qv_bench::rect r = qv_bench::find_in_layout(program.report(), kind, id);
  if (r.empty() || !program.activate()) return -1;
  if (!qv_bench::xdo({"mousemove", "--window", std::to_string(program.window()),
                      std::to_string(r.x + r.width / 2), std::to_string(r.y + r.height / 2)}))
    return -1;
  const Clock::time_point start = Clock::now();
  if (!qv_bench::xdo({"click", "1"})) return -1;
  if (!wait_until(done, 120s, 5ms)) return -1;
  return Seconds(Clock::now() - start);
}

struct Figures {
  double click = -1, busyAfter = -1, cpu5 = -1, textIn = -1, textOut = -1;
};
Figures g_figures;

std::string Run() {
  qv_bench::installed_program program(Server().url("/home"), 0, Server().url("/validator"));
  if (!program.wait_for_main_window(120s)) return "no main window";
  if (!program.click_when_shown("button", 0, "WebKit")) return "no WebKit button";
  if (!wait_until([&] { return AtRest(program.pid()); }, 120s)) return "no rest after WebKit";
  if (!program.click_when_shown("button", ID_WEB_TOOL)) return "no WebTool button";
  if (!wait_until([&] { return !qv_bench::find_in_layout(program.report(), "webtool_tab", kCssTab).empty(); },
                  60s))
    return "the web tool pane did not open";
  Trace("web tool open");
  if (!program.type_address(Server().url("/big")) || !qv_bench::xdo({"key", "Return"})) return "no address";
  // The page in the element tree (its root element has an attribute).
  if (!wait_until([&] { return ReportHas(program, "webtool_row", " element_tree ", "lang="); }, 60s)) {
    Trace(qv_bench::read_file(program.report()));
    return "the page did not reach the element tree";
  }
  Trace("page in the element tree");
  if (!AtRest(program.pid())) return "the program did not come to rest";
  Trace("at rest");

  const pid_t pid = program.pid();
  g_figures.click = ClickUntil(program, "webtool_tab", kCssTab, [&] { return ShowsCssRows(program); });
  if (g_figures.click < 0) return "the CSS tab's rows did not show";
  Trace("css rows shown");
  const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
  const long long from = MainThreadTicks(pid);
  long long last = from;
  double busyUntil = 0;
  for (int quarter = 1; quarter <= 20; ++quarter) {
    std::this_thread::sleep_for(250ms);
    const long long now = MainThreadTicks(pid);
    if (static_cast<double>(now - last) / tick > 0.1 * 0.25) busyUntil = quarter * 0.25;
    last = now;
  }
  g_figures.cpu5 = static_cast<double>(last - from) / tick;
  g_figures.busyAfter = busyUntil;
  if (!AtRest(pid)) return "the program did not come to rest on the CSS tab";
  Trace("at rest on the CSS tab");

  g_figures.textIn = ClickUntil(program, "css_button", kEditModeButton, [&] {
    return ReportHas(program, "webtool_view", " css_text") && ReportHas(program, "css_button", " text");
  });
  if (g_figures.textIn < 0) return "the editor did not show";
  if (!AtRest(pid)) return "the program did not come to rest in text mode";
  g_figures.textOut =
      ClickUntil(program, "css_button", kEditModeButton, [&] { return ShowsCssRows(program); });
  if (g_figures.textOut < 0) return "the rule tree did not show again";
  Trace("done");
  return std::string();
}

void BM_CssTabInProgram(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0) return state.SkipWithError("no X display");
  for (auto _ : state) {
    const std::string error = Run();
    if (!error.empty()) return state.SkipWithError(error.c_str());
  }
  state.counters["click_ms"] = g_figures.click * 1000;
  state.counters["busy_after_ms"] = g_figures.busyAfter * 1000;
  state.counters["cpu_5s_ms"] = g_figures.cpu5 * 1000;
  state.counters["text_in_ms"] = g_figures.textIn * 1000;
  state.counters["text_out_ms"] = g_figures.textOut * 1000;
}
BENCHMARK(BM_CssTabInProgram)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* Verdict(double seconds, double goal) {
  return seconds >= 0 && seconds <= goal ? "met" : "NOT met";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Figures& f = g_figures;
  if (f.click < 0) {
    std::printf("CSS tab in the program with a 1 MiB sheet: the run did not end\n");
    return 1;
  }
  std::printf(
      "CSS tab in the program with a 1 MiB sheet: click to first rows %.3f s (goal at most 0.3 s: %s)\n",
      f.click, Verdict(f.click, 0.3));
  std::printf(
      "CSS tab in the program with a 1 MiB sheet: busy until %.2f s after the first rows (goal at most 1 s: "
      "%s); user-interface thread's processor time in the 5 s after %.3f s\n",
      f.busyAfter, Verdict(f.busyAfter, 1.0), f.cpu5);
  std::printf(
      "CSS tab in the program with a 1 MiB sheet: text mode on %.3f s, off %.3f s (goal at most 0.3 s each: "
      "%s, %s)\n",
      f.textIn, f.textOut, Verdict(f.textIn, 0.3), Verdict(f.textOut, 0.3));
  return 0;
}
