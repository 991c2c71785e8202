// A second start of the real Quenvar that hands its address over to the
// running instance, spawn to exit, against a program linked with the same
// libraries that returns at once, in one run. The running instance is this
// benchmark: it publishes itself through utl::InstanceChecker without a
// window and answers on its user-interface thread (a wx application without
// a display), so no X server is needed. Each iteration starts the baseline
// and the handing-over Quenvar once, alternately.
//
// Reports the medians, the milliseconds the hand-over adds and the ratio.
// Goal: the handing-over start within 1.3x of the program returning at once.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/utl/instance_checker.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds from spawning the program to its end, delivering this
// process's events meanwhile; negative when it did not end with code 0.
double run_program(const std::string& program, const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  qv_test::child_process child(program, args);
  qv_test::wx_pump_until([&] { return child.wait_for_exit(std::chrono::milliseconds(0)); },
                         std::chrono::seconds(60));
  const double elapsed =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return child.exit_code() == 0 ? elapsed : -1;
}

void QuenvarHandingOverStart(benchmark::State& state) {
  ::unsetenv("DISPLAY");
  if (!qv_test::start_wx_app()) {
    state.SkipWithError("wx does not start");
    return;
  }
  qv_test::temp_dir dir;
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  utl::InstanceChecker checker;
  checker.PublishMainWindow(nullptr);
  std::vector<double> at_once, handing_over;
  for (auto _ : state) {
    const double base = run_program(QV_QUENVAR_AT_ONCE, {});
    const double measured = run_program(QV_QUENVAR, {"http://example.com/index.html"});
    if (base < 0 || measured < 0) {
      state.SkipWithError("a program did not end with code 0 (no hand-over?)");
      return;
    }
    at_once.push_back(base);
    handing_over.push_back(measured);
  }
  const double base = median(at_once);
  const double measured = median(handing_over);
  state.counters["at_once_median_ms"] = base;
  state.counters["handover_median_ms"] = measured;
  state.counters["added_ms"] = measured - base;
  state.counters["median_ratio"] = base > 0 ? measured / base : 0;
}
BENCHMARK(QuenvarHandingOverStart)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
