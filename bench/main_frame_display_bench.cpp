// The main window's start (on a display): the program from the test tree,
// spawned until its main window is mapped with every engine button, against
// a bare program that spawns the same way and only starts GTK, the engine
// library and the plugin manager's loading of the same plugins (baseline,
// the same run). Both with every plugin of the tree and with the test engine
// alone (webkit.so switched off on both sides). Reported in milliseconds;
// the program's runs also report when its splash mapped ("splash_ms").
// Goal: the program adds at most 25% to the loading alone; the ratio for
// each set of plugins is printed after the table.
//
// And the workspace change (0x950) inside this process: between two tabs in
// Design (no panel rebuild; goal under 16 ms) and a mode switch with three
// engines (reported).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/main_frame.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_change.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"
#include "tests/support/wx_app.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = boost::filesystem;

const std::string kProgram = std::string(QV_TEST_TREE_DIR) + "/Quenvar";
const char* const kSwitchedOff[] = {"", "webkit.so"};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Folders of one run: per-user (with config.ini), runtime and temporary.
struct RunFolders {
  explicit RunFolders(const char* switchedOff) {
    for (const char* f : {"run", "config", "config/Quenvar", "tmp"}) ::mkdir(dir.file(f).c_str(), 0700);
    std::ofstream config(dir.file("config/Quenvar/config.ini"));
    config << "Version=1\nHomePage=about:blank\nStartup=0\nLastWorkspace=0\n";
    if (*switchedOff != 0) config << "RestrictedPlugins=" << switchedOff << "\n";
    ::setenv("XDG_RUNTIME_DIR", dir.file("run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
  }
  // The next run's folders are made where this one's were.
  ~RunFolders() { ::unsetenv("TMPDIR"); }
  qv_test::temp_dir dir;
};

void BM_ProgramToMainWindow(benchmark::State& state) {
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  const char* switchedOff = kSwitchedOff[state.range(0)];
  double splashTotal = 0;
  for (auto _ : state) {
    RunFolders folders(switchedOff);
    const Clock::time_point start = Clock::now();
    qv_test::child_process program(kProgram, {});
    Clock::time_point splash{};
    bool mapped = false;
    while (!mapped && Clock::now() - start < std::chrono::seconds(120)) {
      for (unsigned long window : qv_test::client_windows_of(program.pid())) {
        if (!qv_test::is_viewable(window)) continue;
        if (qv_test::window_title(window) == "Untitled - Quenvar") {
          mapped = true;
        } else if (splash == Clock::time_point{}) {
          splash = Clock::now();
        }
      }
      if (!mapped) {
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 2);
      }
    }
    const Clock::time_point end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (!mapped) state.SkipWithError("no main window");
    if (splash != Clock::time_point{}) splashTotal += Ms(splash - start);
    for (unsigned long window : qv_test::client_windows_of(program.pid())) qv_test::request_close(window);
    if (!program.wait_for_exit(std::chrono::seconds(60))) program.kill();
  }
  state.counters["splash_ms"] = splashTotal / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProgramToMainWindow)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_LoadingAlone(benchmark::State& state) {
  const char* switchedOff = kSwitchedOff[state.range(0)];
  for (auto _ : state) {
    RunFolders folders(switchedOff);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) state.SkipWithError("pipe");
    const Clock::time_point start = Clock::now();
    qv_test::child_process loader(QV_BENCH_LOADER, {QV_TEST_TREE_DIR, switchedOff}, {{out[1], 1}});
    ::close(out[1]);
    char line[64] = {};
    pollfd ready{out[0], POLLIN, 0};
    const bool loaded = ::poll(&ready, 1, 120000) == 1 && ::read(out[0], line, sizeof line - 1) > 0;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!loaded) state.SkipWithError("the loader said nothing");
    ::close(out[0]);
    if (!loader.wait_for_exit(std::chrono::seconds(60))) loader.kill();
  }
}
BENCHMARK(BM_LoadingAlone)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The main frame of this process, with three engines named in the list
// (no hosts: the panels and the workspaces are what is measured).
CMainFrame* BenchFrame() {
  static CQuenvarDocManager* manager = [] {
    qv_test::start_wx_app();
    GetBrowserCommandList().Fill(std::vector<std::pair<wxString, qvengine::PluginProvider*>>{
        {"Alpha", nullptr}, {"Beta", nullptr}, {"Gamma", nullptr}});
    auto* made = new CQuenvarDocManager;
    OpenFirstDocument(*made, [](const wxString&) {});
    return made;
  }();
  return manager->GetMainFrame();
}

void SetMode(CMainFrame* frame, int mode) {
  utl::SendPrivateMessage(frame->GetWorkspaceTabs(), utl::WM_QV_SETWORKSPACEMODE,
                          reinterpret_cast<std::intptr_t>(frame), mode);
}

void BM_WorkspaceChangeBetweenDesignTabs(benchmark::State& state) {
  CMainFrame* frame = BenchFrame();
  if (frame == nullptr) return state.SkipWithError("no main frame");
  CQuenvarTabbedView* tabs = frame->GetWorkspaceTabs();
  SetMode(frame, kWorkspaceModeDesign);
  if (tabs->GetTabControl()->GetPageCount() < 2) {
    tabs->AddWorkspaceTab();
    SetMode(frame, kWorkspaceModeDesign);
  }
  int next = 0;
  for (auto _ : state) {
    const CQVWorkspaceChange change{1 - next, kWorkspaceModeDesign, next, kWorkspaceModeDesign};
    CQVContext::Instance().SetCurrentTabKey(next);
    frame->OnWorkspaceChanged(change);
    next = 1 - next;
  }
}
BENCHMARK(BM_WorkspaceChangeBetweenDesignTabs)->Unit(benchmark::kMillisecond);

void BM_WorkspaceModeSwitchWithThreeEngines(benchmark::State& state) {
  CMainFrame* frame = BenchFrame();
  if (frame == nullptr) return state.SkipWithError("no main frame");
  int mode = kWorkspaceModeView;
  for (auto _ : state) {
    SetMode(frame, mode);
    mode = mode == kWorkspaceModeView ? kWorkspaceModeDesign : kWorkspaceModeView;
  }
}
BENCHMARK(BM_WorkspaceModeSwitchWithThreeEngines)->Unit(benchmark::kMillisecond);

// Prints, after the table, the program's start against the loading alone
// of the same run for each set of plugins, and the change between Design
// tabs, each with its goal.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations <= 0 || run.error_occurred) continue;
      const double ms = run.real_accumulated_time / static_cast<double>(run.iterations) * 1000.0;
      const std::string name = run.benchmark_name();
      const int plugins = name.find("/1/") != std::string::npos ? 1 : 0;
      if (name.rfind("BM_ProgramToMainWindow/", 0) == 0) program_[plugins] = ms;
      if (name.rfind("BM_LoadingAlone/", 0) == 0) loading_[plugins] = ms;
      if (name.rfind("BM_WorkspaceChangeBetweenDesignTabs", 0) == 0) change_ = ms;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const char* const sets[] = {"every plugin", "the test engine alone (webkit.so switched off)"};
    for (int plugins : {0, 1}) {
      if (program_[plugins] <= 0 || loading_[plugins] <= 0) continue;
      std::printf(
          "program start to its main window against the loading alone, %s: %.1f ms against %.1f ms, "
          "ratio %.3f (goal at most 1.25)\n",
          sets[plugins], program_[plugins], loading_[plugins], program_[plugins] / loading_[plugins]);
    }
    if (change_ > 0)
      std::printf("workspace change between two Design tabs: %.2f ms (goal under 16 ms)\n", change_);
  }

 private:
  double program_[2] = {0, 0};
  double loading_[2] = {0, 0};
  double change_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
