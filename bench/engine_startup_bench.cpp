// Engine start-up of the plugin side: LoadPlugins with the real plugrun and
// the test engine, until every provider is ready, for 1 and 3 browser
// entries started in parallel. The baseline is a bare process start and end
// (/bin/true), measured in the same run, so the ratio shows what a host's
// start-up conversation costs beyond starting a process.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include "engine/application_settings.h"
#include "engine/plugin_manager.h"
#include "tools/utf_conversion.h"

extern char** environ;

namespace {

struct bench_install {
  bench_install() {
    char pattern[] = "/tmp/qvbench-XXXXXX";
    folder = ::mkdtemp(pattern);
    boost::filesystem::create_directories(folder + "/plugins");
    boost::filesystem::create_symlink(QV_TESTENGINE_DIR "/testengine.so", folder + "/plugins/testengine.so");
    boost::filesystem::create_symlink(QV_OUTPUT_DIR "/libqvinputhook.so", folder + "/libqvinputhook.so");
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
BENCHMARK(BM_LoadPluginsUntilReady)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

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

}  // namespace

BENCHMARK_MAIN();
