// A typed address in the real program against each engine loading the same
// page alone, warm, over repeated loads (on a display: run through
// scripts/with-display.sh).
//
// BM_TypedAddress: the program from the test tree, the test engine and
// WebKit in the first tab's View. One iteration is Enter in the address bar
// (a key event sent from this process through XTEST, the address typed
// before with xdotool) until the last engine has the page:
// the test engine's journal names the load and then the zoom that its view
// gives the engine once the page's completion has reached it, and
// WebKit's page reported its load event to the server (a request the page
// makes from its onload handler), whichever comes later. Each Enter comes
// after a pause in which the page before finishes in every engine.
// Before each Enter, WebKit alone (as in BM_EngineAlone/1, started by this
// process before the program) loads the same page once, after the same
// pause: alone_ms and alone_median_ms. The two sides of the ratio then
// meet the same moments of the machine; the engine alone measured in a
// run of its own after the program moves by up to a fifth between runs.
//
// BM_EngineAlone/0 (test engine) and /1 (WebKit): one engine through the
// engine library in this process, one Browser in a bare window: one
// iteration is Browser::LoadUri until OnDocumentComplete for the test
// engine, and for WebKit until the page's load-event report reached the
// server (the program's mark); complete_ms is the mean time until
// OnDocumentComplete (WebKit's completion also waits for the page script).
// Each load comes after the same idle pause as each typed address (see
// kSettle): an engine loading again the moment its last page completed is
// still busy and warm, which no typed address ever meets.
//
// BM_TypedAddressDesign: the same in the first tab's Design workspace with
// WebKit, two test engines (Test A and Test B, a journal each) and the
// design image pane turned on from the ribbon in that order, side by side
// in its four cells: until WebKit's load event reached the server and both
// test engines' journals name the load and the zoom after it.
//
// BM_EngineAloneBusyNeighbour: WebKit alone as in BM_EngineAlone/1, every
// other load with another process busy on one processor as the load starts
// (see kNeighbourWork): how much work elsewhere on the machine moves the
// engine's own load, which the typed addresses' ratios carry.
//
// Printed at the end: the ratio and the added milliseconds of
// BM_TypedAddress and of BM_TypedAddressDesign against the slower engine
// alone of the same run, of the means and of the medians (median_ms), and
// against WebKit alone loading between the typed addresses.
// Goals: ratio within 1.2 (View), within 1.3 (Design).

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/xtest_key.h"
#include "engine/application_settings.h"
#include "engine/browser.h"
#include "engine/engine_initialization.h"
#include "engine/plugin_listener.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/quiet_listener.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The pause before each typed address (see TypedAddress): the program's
// timer sizes the browsers to their pages 200-450 ms after the last engine
// completed, and WebKit lays its page out again at the new size; an address
// typed meanwhile would wait for that, which the engine alone never does.
constexpr auto kSettle = 1000ms;
// The pause between the click that gives the address field the keyboard and
// Enter: the field takes the focus at the program's next pass.
constexpr auto kFocus = 100ms;
// The engine alone idles as long before each load (untimed): WebKit's load
// after such a pause measured up to 3 ms longer than one started the moment
// the page before completed, and the program's side always has the pause.
constexpr auto kIdleBeforeLoad = kSettle + kFocus;
// The browser size the program gives each engine (see BM_EngineAlone).
constexpr int kBrowserWidth = 1280;
constexpr int kBrowserHeight = 2048;

const char kPage[] =
    "<!DOCTYPE html><title>Bench</title><style>body { font: 14px sans-serif } .b { width: 200px; "
    "height: 40px; background: #8ac }</style><h1>Page</h1><p>Some text to lay out.</p>"
    "<div class=b></div><div class=b></div>"
    "<script>onload = function () { new Image().src = '/loaded?' + Date.now(); };</script>";

qv_test::page_server& Server() {
  static qv_test::page_server instance({{"/page", kPage}, {"/home", kPage}});
  return instance;
}

// How many load-event reports the server has seen.
std::size_t LoadedReports() {
  std::size_t count = 0;
  for (const std::string& path : Server().requests()) count += path.rfind("/loaded", 0) == 0;
  return count;
}

bool Wait(const std::function<bool()>& done, const std::function<void()>& between,
          std::chrono::seconds bound) {
  const auto until = Clock::now() + bound;
  while (!done()) {
    if (Clock::now() >= until) return false;
    between();
  }
  return true;
}

void Pause() {
  g_main_context_iteration(nullptr, FALSE);
  std::this_thread::sleep_for(1ms);
}

bool DisplayReady(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == 0 || !gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("no X display");
    return false;
  }
  return true;
}

bool Xdo(const std::vector<std::string>& args) {
  qv_test::child_process child("/usr/bin/xdotool", args);
  return child.wait_for_exit(30s) && child.exit_code() == 0;
}

// A test engine's journal file, read on from where the last look ended: the
// journal grows by the page script's text with every load, and reading it
// whole at every poll would put the benchmark's own work on the road it
// measures.
class JournalReader {
 public:
  JournalReader(std::string path, std::string url) : path_(std::move(path)), url_(std::move(url)) {}

  // How many complete lines so far name a LoadUri of the address.
  std::size_t loads() {
    read_on();
    return loads_;
  }
  // Whether the engine was given its zoom (SetZoomLevel) after the latest
  // of those loads: its view does that once the page's completion reached it.
  bool zoomed_after_load() {
    read_on();
    return zoomed_;
  }

 private:
  void read_on() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    in.seekg(static_cast<std::streamoff>(offset_));
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      const std::size_t got = static_cast<std::size_t>(in.gcount());
      offset_ += got;
      for (std::size_t i = 0; i < got; ++i) {
        if (buffer[i] == '\n') {
          end_line();
          continue;
        }
        if (head_.size() < kHead) head_.push_back(buffer[i]);
        ++length_;
        tail_.push_back(buffer[i]);
        if (tail_.size() > 2 * (url_.size() + 1)) tail_.erase(0, tail_.size() - url_.size() - 1);
      }
    }
  }
  void end_line() {
    const std::string ending = " " + url_;
    if (head_.rfind("LoadUri ", 0) == 0 && length_ > ending.size() && tail_.size() >= ending.size() &&
        tail_.compare(tail_.size() - ending.size(), std::string::npos, ending) == 0) {
      ++loads_;
      zoomed_ = false;
    } else if (head_.rfind("SetZoomLevel ", 0) == 0) {
      zoomed_ = true;
    }
    head_.clear();
    tail_.clear();
    length_ = 0;
  }

  static constexpr std::size_t kHead = 16;
  std::string path_;
  std::string url_;
  std::size_t offset_ = 0;
  std::size_t loads_ = 0;
  bool zoomed_ = false;
  std::string head_;  // the current line's first characters
  std::string tail_;  // its last characters, at least as many as " " + url
  std::size_t length_ = 0;
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The median of the iterations' times, as the counter median_ms: a single
// stall of the machine moves the mean of twenty loads by a millisecond or
// more, on either side of a ratio.
double Median(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  const std::size_t half = seconds.size() / 2;
  return seconds.size() % 2 != 0 ? seconds[half] : (seconds[half - 1] + seconds[half]) / 2.0;
}

double Mean(const std::vector<double>& seconds) {
  double sum = 0;
  for (double t : seconds) sum += t;
  return seconds.empty() ? 0.0 : sum / static_cast<double>(seconds.size());
}

void ReportMedian(benchmark::State& state, const std::vector<double>& seconds) {
  if (!seconds.empty()) state.counters["median_ms"] = Median(seconds) * 1000.0;
}

struct CompletionListener : qv_test::quiet_listener {
  std::atomic<bool> ready{false};
  std::atomic<int> completions{0};
  void wake() { g_main_context_wakeup(nullptr); }
  void OnDocumentComplete() override {
    ++completions;
    wake();
  }
  void XOnBrowserReady(void*) override {
    ready = true;
    wake();
  }
};

// One engine through the engine library in this process: one Browser in a
// bare window, of the size the program gives each engine when the address
// is typed: the ribbon's browser width (1280 by default) and, with the
// automatic height, the tallest page of the shown engines (the test
// engine's page is 2048 pixels tall), so that the engine lays out and
// paints the same surface on both sides.
class EngineAlone {
 public:
  explicit EngineAlone(bool webkit)
      : webkit_(webkit),
        install_(webkit ? "webkit.so" : "testengine.so"),
        script_(qvengine::get_global_application_settings().page_script) {
    ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    if (!qvengine::detail::read_page_script(u"" QV_OUTPUT_DIR, script_)) {
      error_ = "no page script";
      return;
    }
    qvengine::plugin_manager_environment environment;
    environment.host_folder = u"" QV_OUTPUT_DIR;
    manager_ = std::make_unique<qvengine::IpPluginManager>(environment);
    unsigned invalid = 0;
    manager_->LoadPlugins(tools::module_vector<tools::module_wstring>(), &invalid, 1);
    if (manager_->browser_plugins().size() != 1u) {
      error_ = "the engine did not start";
      return;
    }
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed);
    gtk_window_resize(GTK_WINDOW(window_), 512, 400);
    gtk_widget_show_all(window_);
    manager_->browser_plugins().at(0)->create_browser(fixed, {0, 0, kBrowserWidth, kBrowserHeight}, listener_,
                                                      browser_);
    const auto pump = [] { g_main_context_iteration(nullptr, TRUE); };
    if (!Wait([&] { return listener_->ready.load(); }, pump, 60s)) {
      error_ = "the browser was not made";
      return;
    }
    started_ = true;
  }
  ~EngineAlone() {
    browser_.DestroyBrowser();
    if (manager_) manager_->ReleasePlugins();
    if (window_ != nullptr) gtk_widget_destroy(window_);
    script_.clear();
  }
  EngineAlone(const EngineAlone&) = delete;
  EngineAlone& operator=(const EngineAlone&) = delete;

  bool ok() const { return started_; }
  const char* error() const { return error_; }

  // One load of the page after the idle pause: the seconds from
  // Browser::LoadUri until OnDocumentComplete for the test engine, and for
  // WebKit until the page's load-event report reached the server (the
  // program's mark); -1 when it did not load. completeSeconds gains the
  // time until OnDocumentComplete (WebKit's completion also waits for the
  // page script); the next load starts after it.
  double Load(double& completeSeconds, const std::function<void()>& withLoad = {}) {
    const tools::module_wstring url = tools::windows::utf8_to_utf16(Server().url("/page"));
    const Clock::time_point idled = Clock::now() + kIdleBeforeLoad;
    while (Clock::now() < idled) Pause();
    const int before = listener_->completions;
    const std::size_t reports = LoadedReports();
    const Clock::time_point start = Clock::now();
    Clock::time_point complete{}, reported{};
    browser_.LoadUri(url);
    if (withLoad) withLoad();
    // The server's log is polled; the main context is run in between.
    const bool done = Wait(
        [&] {
          const Clock::time_point now = Clock::now();
          if (complete == Clock::time_point{} && listener_->completions > before) complete = now;
          if (reported == Clock::time_point{} && (!webkit_ || LoadedReports() > reports)) reported = now;
          return complete != Clock::time_point{} && reported != Clock::time_point{};
        },
        Pause, 60s);
    if (!done) return -1.0;
    completeSeconds += Seconds(complete - start);
    return Seconds((webkit_ ? reported : complete) - start);
  }

 private:
  bool webkit_;
  qv_test::install_folder install_;
  tools::module_wstring& script_;
  std::unique_ptr<qvengine::IpPluginManager> manager_;
  GtkWidget* window_ = nullptr;
  std::shared_ptr<CompletionListener> listener_ = std::make_shared<CompletionListener>();
  qvengine::Browser browser_;
  bool started_ = false;
  const char* error_ = "";
};

// The program's typed address in View (its test engine and WebKit) or in
// Design (WebKit, Test A, Test B and the image pane turned on from the
// ribbon).
void TypedAddress(benchmark::State& state, bool design) {
  if (!DisplayReady(state)) return;
  // WebKit alone, started before the program with this process's own
  // surroundings, loads the page between the typed addresses.
  EngineAlone alone(true);
  if (!alone.ok()) return state.SkipWithError(alone.error());
  qv_test::temp_dir dir;
  for (const char* folder : {"run", "config", "config/Quenvar", "tmp"})
    ::mkdir(dir.file(folder).c_str(), 0700);
  std::ofstream(dir.file("config/Quenvar/config.ini"))
      << "Version=1\nHomePage=" << Server().url("/home") << "\nStartup=0\nLastWorkspace=" << (design ? 0 : 1)
      << "\n";
  ::setenv("XDG_RUNTIME_DIR", dir.file("run").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  std::vector<std::string> journals;
  std::string parameters;
  if (design) {
    journals = {dir.file("a.txt"), dir.file("b.txt")};
    parameters = "name=Test A\nshort_name=TestA\njournal_file=" + journals[0] +
                 "\n---\nname=Test B\nshort_name=TestB\njournal_file=" + journals[1] + "\n";
  } else {
    journals = {dir.file("journal.txt")};
    parameters = "short_name=Test\njournal_file=" + journals[0] + "\n";
  }
  ::setenv("QV_TESTENGINE_PARAMETERS", parameters.c_str(), 1);

  qv_test::child_process program(std::string(QV_TEST_TREE_DIR) + "/Quenvar", {});
  unsigned long window = 0;
  bool shown = Wait(
      [&] {
        for (unsigned long w : qv_test::client_windows_of(program.pid()))
          if (qv_test::is_viewable(w) && qv_test::window_title(w) == "Untitled - Quenvar") window = w;
        return window != 0 && (design || LoadedReports() > 0);
      },
      Pause, 120s);
  const std::string id = std::to_string(window);
  if (shown && design) {
    // The ribbon's WebKit, Test A, Test B and Image buttons (client
    // positions in the Design workspace); WebKit's pane loads the home page.
    shown = Xdo({"windowactivate", "--sync", id});
    for (const char* x : {"347", "258", "300", "398"})
      shown = shown && Xdo({"mousemove", "--window", id, x, "108", "click", "1"});
    shown = shown && Wait([&] { return LoadedReports() > 0; }, Pause, 120s);
  }
  ::unsetenv("TMPDIR");
  ::unsetenv("QV_TESTENGINE_PARAMETERS");
  if (!shown) {
    program.kill();
    return state.SkipWithError("no main window with its home page");
  }
  // The address bar, at its place in the main window's client area.
  const std::string url = Server().url("/page");
  std::vector<JournalReader> readers;
  for (const std::string& journal : journals) readers.emplace_back(journal, url);
  // Every test engine has the load, and its completion has reached its view.
  const auto allLoaded = [&](const std::vector<std::size_t>& before) {
    for (std::size_t i = 0; i < readers.size(); ++i)
      if (readers[i].loads() <= before[i] || !readers[i].zoomed_after_load()) return false;
    return true;
  };
  const auto loadsNow = [&] {
    std::vector<std::size_t> loads;
    for (JournalReader& reader : readers) loads.push_back(reader.loads());
    return loads;
  };
  const auto focusField = [&] { return Xdo({"mousemove", "--window", id, "392", "204", "click", "1"}); };
  bool ok = Xdo({"windowactivate", "--sync", id}) && focusField() && Xdo({"key", "ctrl+a", "BackSpace"}) &&
            Xdo({"type", "--delay", "2", url});

  // The keyboard back in the field (untimed), then Enter. The engine alone
  // loads again only once its page is complete, page script and all;
  // WebKit's completion in the program is not visible from here, so each
  // Enter comes after a pause (untimed) long enough for it and for the
  // program's sizing of the browsers after it (kSettle), and the click on
  // the field gets its own pause to take effect (kFocus).
  const auto enter = [&] {
    const Clock::time_point settled = Clock::now() + kSettle;
    while (Clock::now() < settled) Pause();
    if (!focusField()) return -1.0;
    const Clock::time_point focused = Clock::now() + kFocus;
    while (Clock::now() < focused) Pause();
    const std::vector<std::size_t> loads = loadsNow();
    const std::size_t reports = LoadedReports();
    const Clock::time_point start = Clock::now();
    if (!qv_bench::xtest_key("Return")) return -1.0;
    if (!Wait([&] { return allLoaded(loads) && LoadedReports() > reports; }, Pause, 60s)) return -1.0;
    return Seconds(Clock::now() - start);
  };
  // Warms the caches; its time does not count.
  double aloneComplete = 0;
  ok = ok && enter() > 0 && alone.Load(aloneComplete) > 0;
  std::vector<double> times;
  std::vector<double> aloneTimes;
  for (auto _ : state) {
    if (!ok) break;
    const double aloneSeconds = alone.Load(aloneComplete);
    const double seconds = aloneSeconds < 0 ? -1.0 : enter();
    if (seconds < 0) {
      ok = false;
      break;
    }
    state.SetIterationTime(seconds);
    times.push_back(seconds);
    aloneTimes.push_back(aloneSeconds);
  }
  ReportMedian(state, times);
  if (!aloneTimes.empty()) {
    state.counters["alone_ms"] = Mean(aloneTimes) * 1000.0;
    state.counters["alone_median_ms"] = Median(aloneTimes) * 1000.0;
  }
  if (!ok)
    state.SkipWithError(("the typed address did not load in every engine (loads " +
                         std::to_string(readers.at(0).loads()) + ", reports " +
                         std::to_string(LoadedReports()) + ")")
                            .c_str());
  qv_test::request_close(window);
  if (!program.wait_for_exit(60s)) program.kill();
}
void BM_TypedAddress(benchmark::State& state) {
  TypedAddress(state, false);
}
BENCHMARK(BM_TypedAddress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TypedAddressDesign(benchmark::State& state) {
  TypedAddress(state, true);
}
BENCHMARK(BM_TypedAddressDesign)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EngineAlone(benchmark::State& state) {
  if (!DisplayReady(state)) return;
  EngineAlone engine(state.range(0) == 1);
  bool ok = engine.ok();
  // Warms the caches; its time does not count.
  double completeSeconds = 0;
  ok = ok && engine.Load(completeSeconds) > 0;
  completeSeconds = 0;
  std::vector<double> times;
  for (auto _ : state) {
    if (!ok) break;
    const double seconds = engine.Load(completeSeconds);
    if (seconds < 0) {
      ok = false;
      break;
    }
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  ReportMedian(state, times);
  if (!ok) state.SkipWithError(engine.ok() ? "the page did not load" : engine.error());
  if (state.iterations() > 0) state.counters["complete_ms"] = completeSeconds * 1000.0 / state.iterations();
}
BENCHMARK(BM_EngineAlone)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A process of its own that, asked to, keeps one processor busy for a while:
// the work of a neighbour beside an engine's load. The child only reads,
// spins and ends, which a fork of a process with threads allows.
class BusyNeighbour {
 public:
  BusyNeighbour() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ends[1]);
      std::int32_t milliseconds = 0;
      while (::read(ends[0], &milliseconds, sizeof milliseconds) ==
             static_cast<ssize_t>(sizeof milliseconds)) {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
        volatile unsigned spins = 0;
        while (Clock::now() < until) spins = spins + 1;
      }
      ::_exit(0);
    }
    ::close(ends[0]);
    if (child < 0) {
      ::close(ends[1]);
      return;
    }
    pid_ = child;
    pipe_ = ends[1];
  }
  ~BusyNeighbour() {
    if (pipe_ >= 0) ::close(pipe_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  BusyNeighbour(const BusyNeighbour&) = delete;
  BusyNeighbour& operator=(const BusyNeighbour&) = delete;

  bool ok() const { return pipe_ >= 0; }
  // Busy from now on for the milliseconds given, while the caller goes on.
  bool Work(std::int32_t milliseconds) {
    return ::write(pipe_, &milliseconds, sizeof milliseconds) == static_cast<ssize_t>(sizeof milliseconds);
  }

 private:
  pid_t pid_ = -1;
  int pipe_ = -1;
};

// How much WebKit alone's load depends on work elsewhere on the machine:
// the page as in BM_EngineAlone/1, every other load with a neighbour process
// busy for kNeighbourWork as the load starts, the other loads quiet (the
// same run, so the same moments of the machine on both sides). On a typed
// address the program's own work after Enter (its user-interface thread's
// focus change and repaints, the display server's drawing of them, the test
// engine's host) takes about as much processor time beside WebKit's load.
// Counters: quiet_ms, busy_ms and their medians; printed at the end as a
// ratio. Against a machine whose cores do not slow each other, near 1.
constexpr std::int32_t kNeighbourWork = 12;

void BM_EngineAloneBusyNeighbour(benchmark::State& state) {
  BusyNeighbour neighbour;
  if (!neighbour.ok()) return state.SkipWithError("no neighbour process");
  if (!DisplayReady(state)) return;
  EngineAlone engine(true);
  double completeSeconds = 0;
  bool ok = engine.ok() && engine.Load(completeSeconds) > 0;  // warms the caches
  std::vector<double> quiet, busy;
  for (auto _ : state) {
    if (!ok) break;
    const double quietSeconds = engine.Load(completeSeconds);
    const double busySeconds =
        quietSeconds < 0 ? -1.0 : engine.Load(completeSeconds, [&] { neighbour.Work(kNeighbourWork); });
    if (busySeconds < 0) {
      ok = false;
      break;
    }
    state.SetIterationTime(busySeconds);
    quiet.push_back(quietSeconds);
    busy.push_back(busySeconds);
  }
  if (!ok) return state.SkipWithError(engine.ok() ? "the page did not load" : engine.error());
  state.counters["quiet_ms"] = Mean(quiet) * 1000.0;
  state.counters["busy_ms"] = Mean(busy) * 1000.0;
  state.counters["quiet_median_ms"] = Median(quiet) * 1000.0;
  state.counters["busy_median_ms"] = Median(busy) * 1000.0;
}
BENCHMARK(BM_EngineAloneBusyNeighbour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Adds the ratio and the added milliseconds of the program against the
// slower engine alone, of the means and of the medians.
class RelativeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      Figures figures;
      figures.mean = run.iterations > 0 ? run.real_accumulated_time / run.iterations : 0;
      const auto median = run.counters.find("median_ms");
      figures.median = median != run.counters.end() ? median->second.value / 1000.0 : 0;
      const auto aloneMean = run.counters.find("alone_ms");
      const auto aloneMedian = run.counters.find("alone_median_ms");
      if (aloneMean != run.counters.end() && aloneMedian != run.counters.end()) {
        figures.alone.mean = aloneMean->second.value / 1000.0;
        figures.alone.median = aloneMedian->second.value / 1000.0;
      }
      const std::string name = run.benchmark_name();
      const auto quiet = run.counters.find("quiet_ms");
      const auto busy = run.counters.find("busy_ms");
      const auto quietMedian = run.counters.find("quiet_median_ms");
      const auto busyMedian = run.counters.find("busy_median_ms");
      if (name.rfind("BM_EngineAloneBusyNeighbour", 0) == 0) {
        if (quiet != run.counters.end() && busy != run.counters.end() && quietMedian != run.counters.end() &&
            busyMedian != run.counters.end()) {
          neighbour_.alone = {quiet->second.value, quietMedian->second.value};
          neighbour_.mean = busy->second.value;
          neighbour_.median = busyMedian->second.value;
        }
      } else if (name.rfind("BM_EngineAlone", 0) == 0) {
        slower_.mean = std::max(slower_.mean, figures.mean);
        slower_.median = std::max(slower_.median, figures.median);
      } else if (name.rfind("BM_TypedAddressDesign", 0) == 0) {
        design_ = figures;
      } else if (name.rfind("BM_TypedAddress", 0) == 0) {
        program_ = figures;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    Print("typed address", program_);
    Print("typed address in Design", design_);
    if (neighbour_.alone.mean > 0 && neighbour_.alone.median > 0) {
      std::printf(
          "WebKit alone with a neighbour process busy for %d ms as it loads, against WebKit alone "
          "quiet: ratio %.3f, added %.2f ms (means); ratio %.3f, added %.2f ms (medians)\n",
          static_cast<int>(kNeighbourWork), neighbour_.mean / neighbour_.alone.mean,
          neighbour_.mean - neighbour_.alone.mean, neighbour_.median / neighbour_.alone.median,
          neighbour_.median - neighbour_.alone.median);
    }
  }

 private:
  struct Pair {
    double mean = 0;
    double median = 0;
  };
  struct Figures {
    double mean = 0;
    double median = 0;
    // WebKit alone, loading between the typed addresses of the same run.
    Pair alone;
  };
  void Print(const char* what, const Figures& program) const {
    if (program.mean <= 0) return;
    if (slower_.mean > 0) {
      std::printf("%s against the slower engine alone: ratio %.3f, added %.2f ms (means); ", what,
                  program.mean / slower_.mean, (program.mean - slower_.mean) * 1000.0);
      if (slower_.median > 0 && program.median > 0) {
        std::printf("ratio %.3f, added %.2f ms (medians)", program.median / slower_.median,
                    (program.median - slower_.median) * 1000.0);
      }
      std::printf("\n");
    }
    if (program.alone.mean > 0 && program.alone.median > 0) {
      std::printf(
          "%s against WebKit alone loading between the typed addresses: ratio %.3f, added %.2f ms "
          "(means); ratio %.3f, added %.2f ms (medians)\n",
          what, program.mean / program.alone.mean, (program.mean - program.alone.mean) * 1000.0,
          program.median / program.alone.median, (program.median - program.alone.median) * 1000.0);
    }
  }

  Figures slower_;
  Figures program_;
  Figures design_;
  // BM_EngineAloneBusyNeighbour, in milliseconds: busy (mean, median), and
  // quiet as alone.
  Figures neighbour_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RelativeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
