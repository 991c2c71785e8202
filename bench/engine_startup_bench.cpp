// Engine start-up of the plugin side: LoadPlugins with the real plugrun and
// the test engine, until every provider is ready, for 1 and 3 browser
// entries started in parallel. Two baselines, measured in the same run: a
// bare process start and end (/bin/true), and a bare program that starts,
// initialises GTK (with a display, as plugrun does) and loads the same
// plugin library (bench_bare_plugin_start). The counters ratio and added_ms
// compare LoadPlugins with the second; the goal is a ratio within 3 for one
// entry.
//
// BM_IdleHostCpu/0 (test engine) and /1 (WebKit): the CPU time (user and
// system) one idle host spends in 10 seconds, with its engine loaded and
// one browser made, the engine library pinging it as usual and this
// thread's main context running as the program's does (counter
// cpu_ms_per_10s; helpers_cpu_ms_per_10s: the host's child processes,
// WebKit's own).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <boost/filesystem.hpp>

#include "engine/application_settings.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "tests/support/quiet_listener.h"
#include "tools/utf_conversion.h"

extern char** environ;

namespace {

struct bench_install {
  // The install folder with one engine: the test engine, or WebKit.
  explicit bench_install(bool webkit = false) {
    char pattern[] = "/tmp/qvbench-XXXXXX";
    folder = ::mkdtemp(pattern);
    boost::filesystem::create_directories(folder + "/plugins");
    if (webkit)
      boost::filesystem::create_symlink(QV_OUTPUT_DIR "/plugins/webkit.so", folder + "/plugins/webkit.so");
    else
      boost::filesystem::create_symlink(QV_TESTENGINE_DIR "/testengine.so",
                                        folder + "/plugins/testengine.so");
    boost::filesystem::create_symlink(QV_OUTPUT_DIR "/libqvinputhook.so", folder + "/libqvinputhook.so");
    use();
  }
  // Makes this the folder the engine library loads its plugins from.
  void use() const {
    qvengine::get_global_application_settings().install_folder = tools::windows::utf8_to_utf16(folder);
  }
  ~bench_install() {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(folder, ignored);
  }
  std::string folder;
};

void BM_LoadPluginsUntilReady(benchmark::State& state) {
  static bench_install install;
  install.use();
  std::string entries;
  for (int i = 0; i < state.range(0); ++i) entries += i == 0 ? "\n" : "---\n";
  ::setenv("QV_TESTENGINE_PARAMETERS", entries.c_str(), 1);
  qvengine::plugin_manager_environment env;
  env.host_folder = tools::windows::utf8_to_utf16(QV_OUTPUT_DIR);
  for (auto _ : state) {
    qvengine::IpPluginManager manager(env);
    unsigned invalid = 0;
    manager.LoadPlugins(tools::module_vector<tools::module_wstring>(), &invalid, 1);
    if (manager.browser_plugins().size() != static_cast<unsigned>(state.range(0)) || invalid != 0)
      state.SkipWithError("a provider did not become ready");
    state.PauseTiming();
    manager.ReleasePlugins();
    state.ResumeTiming();
  }
}

// Baseline: starting a process and waiting for it to end.
void BM_BareProcessStart(benchmark::State& state) {
  for (auto _ : state) {
    pid_t pid = -1;
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
      state.SkipWithError("spawn failed");
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_BareProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: a bare program that initialises GTK and loads the plugin.
void BM_BarePluginStart(benchmark::State& state) {
  for (auto _ : state) {
    pid_t pid = -1;
    char program[] = QV_BARE_PLUGIN_START;
    char plugin[] = QV_TESTENGINE_DIR "/testengine.so";
    char* argv[] = {program, plugin, nullptr};
    if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
      state.SkipWithError("spawn failed");
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the plugin did not load");
  }
}
BENCHMARK(BM_BarePluginStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPluginsUntilReady)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// CPU time of a process so far (user and system), in milliseconds.
double cpu_ms(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return 0;
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return (utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The processes below pid.
std::vector<pid_t> descendants(pid_t pid) {
  std::vector<pid_t> found;
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (pid_t child = 0; children >> child;) {
    found.push_back(child);
    for (pid_t below : descendants(child)) found.push_back(below);
  }
  return found;
}

// CPU time of a process and of the processes below it, in milliseconds.
std::pair<double, double> cpu_ms_with_helpers(pid_t pid) {
  double helpers = 0;
  for (pid_t helper : descendants(pid)) helpers += cpu_ms(helper);
  return {cpu_ms(pid), helpers};
}

struct ready_listener : qv_test::quiet_listener {
  std::atomic<bool> ready{false};
  void XOnBrowserReady(void*) override {
    ready = true;
    g_main_context_wakeup(nullptr);
  }
};

// Runs this thread's main context (the engine library carries window work
// there) until done holds or the time is up; false when it was up first.
template <class Done>
bool pump_until(Done done, std::chrono::steady_clock::duration bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void BM_IdleHostCpu(benchmark::State& state) {
  const bool webkit = state.range(0) == 1;
  if (!gtk_init_check(nullptr, nullptr)) return state.SkipWithError("no X display");
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  static bench_install testEngine(false), webKit(true);
  (webkit ? webKit : testEngine).use();
  ::setenv("QV_TESTENGINE_PARAMETERS", "\n", 1);
  qvengine::plugin_manager_environment env;
  env.host_folder = tools::windows::utf8_to_utf16(QV_OUTPUT_DIR);
  qvengine::IpPluginManager manager(env);
  unsigned invalid = 0;
  manager.LoadPlugins(tools::module_vector<tools::module_wstring>(), &invalid, 1);
  if (manager.browser_plugins().size() != 1u) {
    manager.ReleasePlugins();
    return state.SkipWithError("the provider did not become ready");
  }
  qvengine::PluginProvider& provider = *manager.browser_plugins().at(0);
  auto listener = std::make_shared<ready_listener>();
  const int browser = provider.create_browser_for(nullptr, {0, 0, 800, 600}, listener);
  if (!pump_until([&] { return listener->ready.load(); }, std::chrono::seconds(60))) {
    manager.ReleasePlugins();
    return state.SkipWithError("the browser was not made");
  }
  // Settled: the browser's first page and the engine's start-up work done.
  pump_until([] { return false; }, std::chrono::seconds(2));
  const pid_t host = provider.host_pid();
  std::pair<double, double> spent{0, 0};
  for (auto _ : state) {
    const std::pair<double, double> before = cpu_ms_with_helpers(host);
    // What is measured is the host's idleness over this time.
    pump_until([] { return false; }, std::chrono::seconds(10));
    const std::pair<double, double> after = cpu_ms_with_helpers(host);
    spent = {after.first - before.first, after.second - before.second};
  }
  state.counters["cpu_ms_per_10s"] = spent.first;
  state.counters["helpers_cpu_ms_per_10s"] = spent.second;
  provider.destroy_browser(browser);
  manager.ReleasePlugins();
}
BENCHMARK(BM_IdleHostCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Adds the ratio and the added milliseconds of LoadPlugins against the bare
// plugin start of the same run.
class relative_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> adjusted = runs;
    for (Run& run : adjusted) {
      const double seconds = run.iterations > 0 ? run.real_accumulated_time / run.iterations : 0;
      const std::string name = run.benchmark_name();
      if (name.rfind("BM_BarePluginStart", 0) == 0) {
        bare_ = seconds;
      } else if (name.rfind("BM_LoadPluginsUntilReady", 0) == 0 && bare_ > 0 && seconds > 0) {
        run.counters["ratio"] = seconds / bare_;
        run.counters["added_ms"] = (seconds - bare_) * 1000.0;
      }
    }
    ConsoleReporter::ReportRuns(adjusted);
  }

 private:
  double bare_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  relative_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
