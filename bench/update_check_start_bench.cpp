// The program's start with the update check (on a display): the program from
// the test tree, spawned until its main window is mapped, with the maker's
// site pointing at a server on 127.0.0.1 that takes the request and never
// answers, against the same start with no site set (no request at all),
// alternating in one run. The check runs on a worker thread, so the start
// should not wait for it. Reported in milliseconds per start for both, the
// added milliseconds and their ratio. Goal: within 1.1x.

#include <poll.h>
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/engine/statistics/test_http_server.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"

namespace {

using Clock = std::chrono::steady_clock;
using qv_test::test_http_server;

const std::string kProgram = std::string(QV_TEST_TREE_DIR) + "/Quenvar";

// One start until the main window is mapped, in folders of its own; the
// program is closed afterwards. Milliseconds, or a negative number when no
// main window came.
double StartToMainWindow(const std::string& site) {
  qv_test::temp_dir dir;
  for (const char* f : {"run", "config", "config/Quenvar", "tmp"}) ::mkdir(dir.file(f).c_str(), 0700);
  {
    std::ofstream config(dir.file("config/Quenvar/config.ini"));
    config << "Version=1\nHomePage=about:blank\nStartup=0\nLastWorkspace=1\nRestrictedPlugins=webkit.so\n";
    std::ofstream profile(dir.file("config/Quenvar/profile.ini"));
    profile << "[Settings]\nFeedbackSite=" << site << "\nCheckedVerID=0\n";
  }
  ::setenv("XDG_RUNTIME_DIR", dir.file("run").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
  const Clock::time_point start = Clock::now();
  qv_test::child_process program(kProgram, {});
  bool mapped = false;
  while (!mapped && Clock::now() - start < std::chrono::seconds(120)) {
    for (unsigned long window : qv_test::client_windows_of(program.pid()))
      mapped =
          mapped || (qv_test::is_viewable(window) && qv_test::window_title(window) == "Untitled - Quenvar");
    if (!mapped) {
      pollfd none{-1, 0, 0};
      ::poll(&none, 0, 2);
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  for (unsigned long window : qv_test::client_windows_of(program.pid())) qv_test::request_close(window);
  if (!program.wait_for_exit(std::chrono::seconds(60))) program.kill();
  ::unsetenv("TMPDIR");
  return mapped ? ms : -1;
}

void BM_StartWithSilentUpdateServer(benchmark::State& state) {
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  test_http_server server(test_http_server::never_answer());
  const std::string site = "http://127.0.0.1:" + std::to_string(server.port());
  double silentTotal = 0, noSiteTotal = 0;
  bool silentFirst = true;
  for (auto _ : state) {
    double silent = 0, noSite = 0;
    if (silentFirst) {
      silent = StartToMainWindow(site);
      noSite = StartToMainWindow("");
    } else {
      noSite = StartToMainWindow("");
      silent = StartToMainWindow(site);
    }
    silentFirst = !silentFirst;
    if (silent < 0 || noSite < 0) {
      state.SkipWithError("no main window");
      break;
    }
    state.SetIterationTime(silent / 1000.0);
    silentTotal += silent;
    noSiteTotal += noSite;
  }
  if (server.request_count() == 0) state.SkipWithError("the update server saw no request");
  const double n = static_cast<double>(state.iterations());
  state.counters["silent_server_ms"] = silentTotal / n;
  state.counters["no_site_ms"] = noSiteTotal / n;
  state.counters["added_ms"] = (silentTotal - noSiteTotal) / n;
  state.counters["ratio"] = noSiteTotal > 0 ? silentTotal / noSiteTotal : 0;
}
BENCHMARK(BM_StartWithSilentUpdateServer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

BENCHMARK_MAIN();
