// A tall page shown in the real program against WebKit alone showing it in
// a window of the same size, in one run (on a display: run through
// scripts/with-display.sh).
//
// The tall page holds 10,000 elements (100 sections of 99 paragraphs one
// line of 6 pixels each, about 69,000 pixels in all) and links a 1 MiB
// sheet; it starts with a band of its own colour. Two short pages start
// with bands of two other colours. The program of the installed layout
// (WebKit its only engine, the browser's height following the page: Auto,
// the default) shows them in the first tab's View (BM_TallPage/View), or in
// its Design workspace with WebKit's pane and the web tool pane open
// (BM_TallPage/Design). Beside it, WebKit alone (qv_bench_bare_webkit, our
// own window around one WebKit view, painting without compositing as the
// program's engine does) shows them in a window as wide as the program's
// browser (the page is laid out at the same width) and as tall as the
// program's page area, its top rows on the screen below the program's
// window.
//
// One iteration: the tall page, then short page A (a short page after a
// tall one), then short page B (after a short one), each first in the
// program and then in WebKit alone, so that both sides meet the same
// moments of the machine; a first round warms both and does not count.
// Each is timed from the moment it is asked for (Enter in the program's
// address bar, sent from this process through XTEST with the address typed
// before; a line on WebKit alone's standard input) until the screen shows
// the page's band at the top of the page area: "top drawn", read the same
// way on both sides. Before each, both sides are left until they are at
// rest (the processes of each, engine processes included, take next to no
// processor time), as a user who reads a page before typing the next.
// With QV_BENCH_TRACE set, each step and how long each side went on
// working after the top was drawn go to stderr.
//
// Counters: each case's median in milliseconds on both sides (program_*,
// bare_*). Printed at the end: each case's ratio of the program's median to
// WebKit alone's and its margin (the program's median less WebKit alone's),
// against the case's goal: the tall page at most 1.3 times WebKit alone;
// a short page (after the tall one, after a short one) at most 20 ms more
// than WebKit alone in View and 40 ms more in Design, the time the design
// itself costs a page that WebKit alone shows at once (the engine in a
// process of its own, the view as tall as its page, the page script at
// each navigation).

#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/shell/ribbon_ids.h"
#include "bench/installed_program.h"
#include "bench/rule_sheet.h"
#include "bench/xtest_key.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/child_process.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/window_capture.h"

namespace {

using namespace std::chrono_literals;
using Clock = qv_bench::Clock;
using qv_bench::wait_until;

// The tall page's goal: a ratio to WebKit alone; the short pages': a margin
// over it, by workspace.
constexpr double kTallGoal = 1.3;
constexpr double kShortMarginViewMs = 20.0, kShortMarginDesignMs = 40.0;
// The browser width the program gives its engines (the ribbon's default).
constexpr int kBrowserWidth = 1280;
constexpr int kIterations = 9;

// The bands' colours at the top of each page.
constexpr std::uint32_t kTallColour = 0xC83C28;
constexpr std::uint32_t kShortAColour = 0x2A7F3C;
constexpr std::uint32_t kShortBColour = 0x3C5AC8;
constexpr std::uint32_t kHomeColour = 0x8C8C8C;

// The cases of one iteration, in order.
struct Case {
  const char* name;  // counter and summary name
  const char* path;  // on the server
  std::uint32_t colour;
  bool tall;  // held to the ratio goal, else to the margin
};
constexpr Case kCases[] = {{"tall", "/tall", kTallColour, true},
                           {"short_after_tall", "/a", kShortAColour, false},
                           {"short_after_short", "/b", kShortBColour, false}};

std::string Hex(std::uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour));
  return text;
}

std::string Band(std::uint32_t colour) {
  return "<div style=\"height:160px;background:" + Hex(colour) + "\"></div>";
}

std::string ShortPage(const std::string& title, std::uint32_t colour) {
  return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body style=\"margin:0\">" +
         Band(colour) + "<h1>" + title + "</h1><p>A short page.</p></body></html>";
}

// Paragraphs of one line of 6 pixels each, one under the other: 9,900 of
// them make the page about 69,000 pixels tall. The sheet's other rules
// match nothing on the page.
std::string TallSheet() {
  return qv_bench::rule_sheet(1u << 20, "p { margin: 0; font: 6px sans-serif } .section { margin: 0 }\n");
}

std::string TallPage() {
  const std::string body = Band(kTallColour) + qv_bench::paragraph_sections();
  return "<!DOCTYPE html><html><head><title>tall</title><link rel=\"stylesheet\" href=\"/tall.css\"></head>"
         "<body style=\"margin:0\">" +
         body + "</body></html>";
}

qv_test::page_server& Server() {
  static qv_test::page_server instance({{"/home", ShortPage("home", kHomeColour)},
                                        {"/tall", TallPage()},
                                        {"/tall.css", TallSheet()},
                                        {"/a", ShortPage("a", kShortAColour)},
                                        {"/b", ShortPage("b", kShortBColour)}},
                                       10min);
  return instance;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

// The process and all its descendants (an engine's host and WebKit's own
// processes under it).
std::vector<pid_t> ProcessTree(pid_t pid) {
  std::vector<pid_t> tree{pid};
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (pid_t child : qv_bench::children_of(tree[i])) tree.push_back(child);
  return tree;
}

long long TreeTicks(pid_t pid) {
  long long sum = 0;
  for (pid_t member : ProcessTree(pid)) sum += std::max(0LL, qv_bench::cpu_ticks(member));
  return sum;
}

// Waits until the process and its descendants have been at rest for half a
// second: two quarter seconds in a row in each of which they took at most
// a tenth of a processor's time together (the idle program's timers take
// less than a twentieth); at most a minute.
bool AtRest(pid_t pid) {
  const long ticksPerQuarter = ::sysconf(_SC_CLK_TCK) / 4;
  const Clock::time_point until = Clock::now() + 60s;
  long long before = TreeTicks(pid);
  int quiet = 0;
  while (Clock::now() < until) {
    std::this_thread::sleep_for(250ms);
    const long long now = TreeTicks(pid);
    quiet = now - before <= std::max(1L, ticksPerQuarter / 10) ? quiet + 1 : 0;
    if (quiet == 2) return true;
    before = now;
  }
  return false;
}

// Progress on stderr when QV_BENCH_TRACE is set: where a run that did not
// end stands.
void Trace(const std::string& what) {
  static const bool on = std::getenv("QV_BENCH_TRACE") != nullptr;
  if (!on) return;
  static const Clock::time_point start = Clock::now();
  std::fprintf(stderr, "[%8.3f] %s\n", Seconds(Clock::now() - start), what.c_str());
}

using Rect = qv_bench::rect;

// The strip at the top of a page area whose pixels tell the page shown:
// inside the band every page starts with, clear of its edges.
Rect TopStrip(int x, int y, int width) {
  return {x + 8, y + 8, std::min(240, width - 16), 24};
}

bool Shows(const Rect& strip, std::uint32_t colour) {
  const qv_test::screen_image image = qv_test::capture_screen(strip.x, strip.y, strip.width, strip.height);
  return !image.empty() &&
         image.count(strip.x, strip.y, strip.width, strip.height, colour, 8) == strip.width * strip.height;
}

// The seconds from ask() until the strip shows the colour; -1 when ask()
// failed or the colour did not come within two minutes.
double TimeUntilShown(const std::function<bool()>& ask, const Rect& strip, std::uint32_t colour) {
  const Clock::time_point start = Clock::now();
  if (!ask()) return -1;
  const Clock::time_point until = start + 120s;
  while (!Shows(strip, colour)) {
    if (Clock::now() >= until) return -1;
    std::this_thread::sleep_for(1ms);
  }
  return Seconds(Clock::now() - start);
}

// WebKit alone (bench/bare_webkit_window.cpp), driven through its standard
// input.
class BareWebKit {
 public:
  // A window width x height, its top rows at the screen's row top.
  BareWebKit(int width, int height, int top) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    child_ = std::make_unique<qv_test::child_process>(
        std::string(QV_BARE_WEBKIT), std::vector<std::string>{std::to_string(width), std::to_string(height)},
        std::vector<std::pair<int, int>>{{in[0], 0}, {out[1], 1}});
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    // Its first line names its window, once shown at its size.
    std::string line;
    const Clock::time_point until = Clock::now() + 60s;
    while (line.find('\n') == std::string::npos) {
      pollfd ready{output_, POLLIN, 0};
      if (Clock::now() >= until || ::poll(&ready, 1, 1000) < 0) return;
      char byte = 0;
      if ((ready.revents & (POLLIN | POLLHUP)) != 0 && ::read(output_, &byte, 1) != 1) return;
      if (byte != 0) line += byte;
    }
    if (std::sscanf(line.c_str(), "window %lu", &window_) != 1) return;
    // The window manager places it: moved to where the benchmark reads it.
    if (!qv_bench::xdo({"windowmove", "--sync", std::to_string(window_), "0", std::to_string(top)})) return;
    int x = 0, y = 0;
    ok_ = wait_until([&] { return qv_test::window_origin(window_, x, y) && y == top; }, 30s);
    strip_ = TopStrip(x, y, width);
    // Its output is read no more: it goes on in the background.
    drain_ = std::thread([this] {
      char rest[4096];
      while (::read(output_, rest, sizeof rest) > 0) {
      }
    });
  }
  ~BareWebKit() {
    if (input_ >= 0) ::close(input_);
    if (child_ && !child_->wait_for_exit(30s)) child_->kill();
    if (drain_.joinable()) drain_.join();
    if (output_ >= 0) ::close(output_);
  }
  BareWebKit(const BareWebKit&) = delete;
  BareWebKit& operator=(const BareWebKit&) = delete;

  bool ok() const { return ok_; }
  pid_t pid() const { return child_ ? child_->pid() : 0; }
  const Rect& strip() const { return strip_; }
  bool Load(const std::string& url) {
    const std::string line = "load " + url + "\n";
    return ::write(input_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  }

 private:
  std::unique_ptr<qv_test::child_process> child_;
  int input_ = -1;
  int output_ = -1;
  std::thread drain_;
  unsigned long window_ = 0;
  Rect strip_;
  bool ok_ = false;
};

// The real program of the installed layout, WebKit its only engine.
class Program {
 public:
  explicit Program(bool design)
      : design_(design), program_(Server().url("/home"), design ? 0 : 1, Server().url("/validator")) {}

  pid_t pid() const { return program_.pid(); }
  const Rect& page_area() const { return area_; }
  const Rect& strip() const { return strip_; }
  // The lowest screen row of the main window, its frame included.
  int bottom() const { return bottom_; }

  // The main window shown with the home page (in Design: WebKit's pane
  // turned on and the web tool pane opened, its HTML tab shown); an error
  // text, or empty.
  std::string Start() {
    if (!program_.wait_for_main_window(120s)) return "no main window";
    Trace("main window shown");
    const unsigned long window = program_.window();
    int x = 0, y = 0;
    if (!qv_test::window_origin(window, x, y)) return "no client origin";
    // The page area: the engine's window, the largest the X server has in
    // the main window; once the home page shows in it.
    const auto homeShown = [&] {
      return wait_until(
          [&] {
            Rect best;
            for (const qv_test::child_window& child : qv_test::child_windows(window))
              if (child.viewable && child.width * child.height > best.width * best.height)
                best = {x + child.x, y + child.y, child.width, child.height};
            area_ = best;
            return !best.empty() && Shows(TopStrip(best.x, best.y, best.width), kHomeColour);
          },
          120s);
    };
    if (design_) {
      // The web tool inspects an engine's page: its button acts once WebKit's
      // pane shows one.
      if (!program_.click_when_shown("button", 0, "WebKit")) return "no WebKit button";
      if (!homeShown()) return "the home page did not show in WebKit's pane";
      if (!program_.click_when_shown("button", ID_WEB_TOOL)) return "no WebTool button";
      if (!wait_until(
              [&] { return !qv_bench::find_in_layout(program_.report(), "webtool_tab", 0, "HTML").empty(); },
              60s))
        return "the web tool pane did not open";
    }
    // (The web tool pane takes room from the page area.)
    if (!homeShown()) return "the home page did not show";
    Trace("home page shown");
    strip_ = TopStrip(area_.x, area_.y, area_.width);
    int width = 0, height = 0, fx = 0, fy = 0;
    if (!qv_test::window_size(window, width, height) || !qv_test::window_origin(window, fx, fy))
      return "no window size";
    bottom_ = fy + height;
    if (qv_bench::find_in_layout(program_.report(), "control", ID_ADDRESS_BAR).empty())
      return "no address bar";
    if (!AtRest(pid())) return "the program did not come to rest";
    return std::string();
  }

  // The address typed into the address bar (untimed); Enter then loads it.
  bool Type(const std::string& url) { return program_.type_address(url); }

 private:
  bool design_;
  qv_bench::installed_program program_;
  int bottom_ = 0;
  Rect area_, strip_;
};

// Each workspace's medians by case, in seconds, for the summary.
struct Figures {
  std::map<std::string, double> program, bare;
};
std::map<std::string, Figures> g_figures;

void BM_TallPage(benchmark::State& state, const std::string& workspace) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0) return state.SkipWithError("no X display");
  int screenWidth = 0, screenHeight = 0;
  if (std::sscanf(qv_test::output_of("/usr/bin/xdotool", {"getdisplaygeometry"}).c_str(), "%d %d",
                  &screenWidth, &screenHeight) != 2)
    return state.SkipWithError("no screen size");
  Program program(workspace == "Design");
  const std::string error = program.Start();
  if (!error.empty()) return state.SkipWithError(error.c_str());
  // WebKit alone below the program's window, its top rows on the screen.
  Trace("program at rest; its window ends at row " + std::to_string(program.bottom()) + ", page area " +
        std::to_string(program.page_area().width) + " x " + std::to_string(program.page_area().height));
  const int top = std::max(program.bottom(), screenHeight - 64);
  if (top + 40 > screenHeight) return state.SkipWithError("no room below the program's window");
  BareWebKit bare(kBrowserWidth, program.page_area().height, top);
  if (!bare.ok()) return state.SkipWithError("WebKit alone did not show its window");
  Trace("WebKit alone shown");
  if (TimeUntilShown([&] { return bare.Load(Server().url("/home")); }, bare.strip(), kHomeColour) < 0)
    return state.SkipWithError("WebKit alone did not show the home page");

  // One page on one side, once both sides are at rest.
  // How long a side went on working after the top was drawn (to the end of
  // its rest, which lasts half a second), in the trace.
  const auto trace_rest = [](const char* side, pid_t pid) {
    const Clock::time_point drawn = Clock::now();
    AtRest(pid);
    Trace(std::string(side) + " at rest " + std::to_string(Seconds(Clock::now() - drawn)) +
          " s after the top");
  };
  const auto program_load = [&](const Case& c) {
    if (!AtRest(bare.pid()) || !program.Type(Server().url(c.path)) || !AtRest(program.pid())) return -1.0;
    Trace(std::string("program: ") + c.name);
    const double shown =
        TimeUntilShown([] { return qv_bench::xtest_key("Return"); }, program.strip(), c.colour);
    trace_rest("the program", program.pid());
    return shown;
  };
  const auto bare_load = [&](const Case& c) {
    if (!AtRest(program.pid()) || !AtRest(bare.pid())) return -1.0;
    Trace(std::string("WebKit alone: ") + c.name);
    const double shown =
        TimeUntilShown([&] { return bare.Load(Server().url(c.path)); }, bare.strip(), c.colour);
    trace_rest("WebKit alone", bare.pid());
    return shown;
  };
  std::map<std::string, std::vector<double>> programTimes, bareTimes;
  // One round of the cases, each on the program and then on WebKit alone,
  // so both sides meet the same moments of the machine; false when a page
  // did not show.
  const auto round = [&](bool counted) {
    for (const Case& c : kCases) {
      const double programSeconds = program_load(c);
      const double bareSeconds = programSeconds < 0 ? -1.0 : bare_load(c);
      if (bareSeconds < 0) {
        state.SkipWithError((std::string(c.name) + ": the page did not show on the " +
                             (programSeconds < 0 ? "program's" : "bare WebKit's") + " side")
                                .c_str());
        return false;
      }
      std::printf("%s %s: program %.0f ms, WebKit alone %.0f ms\n", workspace.c_str(), c.name,
                  programSeconds * 1000.0, bareSeconds * 1000.0);
      std::fflush(stdout);
      if (counted) {
        programTimes[c.name].push_back(programSeconds);
        bareTimes[c.name].push_back(bareSeconds);
      }
    }
    return true;
  };
  // The first round warms both sides' caches (pages, sheet, fonts); its
  // times do not count.
  if (!round(false)) return;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!round(true)) return;
    state.SetIterationTime(Seconds(Clock::now() - start));
  }
  Figures& figures = g_figures[workspace];
  for (const Case& c : kCases) {
    figures.program[c.name] = Median(programTimes[c.name]);
    figures.bare[c.name] = Median(bareTimes[c.name]);
    state.counters[std::string("program_") + c.name + "_ms"] = figures.program[c.name] * 1000.0;
    state.counters[std::string("bare_") + c.name + "_ms"] = figures.bare[c.name] * 1000.0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const std::string workspace : {"View", "Design"}) {
    benchmark::RegisterBenchmark(("BM_TallPage/" + workspace).c_str(), BM_TallPage, workspace)
        ->Iterations(kIterations)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bool met = true;
  for (const auto& [workspace, figures] : g_figures) {
    for (const Case& c : kCases) {
      const double program = figures.program.at(c.name), bare = figures.bare.at(c.name);
      if (bare <= 0) continue;
      const double ratio = program / bare, margin = (program - bare) * 1000.0;
      char goal[64];
      bool caseMet = false;
      if (c.tall) {
        caseMet = ratio <= kTallGoal;
        std::snprintf(goal, sizeof goal, "ratio at most %.1f", kTallGoal);
      } else {
        const double most = workspace == "Design" ? kShortMarginDesignMs : kShortMarginViewMs;
        caseMet = margin <= most;
        std::snprintf(goal, sizeof goal, "margin at most %.0f ms", most);
      }
      met = met && caseMet;
      std::printf(
          "%s, %s: top drawn in the program %.0f ms, WebKit alone %.0f ms (medians): ratio %.2f, "
          "margin %+.0f ms (goal: %s)%s\n",
          workspace.c_str(), c.name, program * 1000.0, bare * 1000.0, ratio, margin, goal,
          caseMet ? "" : " NOT MET");
    }
  }
  if (g_figures.size() != 2) {
    std::printf("the benchmark did not run in both workspaces\n");
    return 1;
  }
  std::printf(met ? "every goal met\n" : "a goal was not met\n");
  return 0;
}
