// Engine browsers with the real plugrun and the test engine, for 1 and 4
// engines side by side: create_browser until the browser is ready, load_uri
// until document completion (event 1004) at the provider's listener, the
// same load through the Browser facade (Browser::LoadUri until the view's
// listener heard OnDocumentComplete, after the page script answered "OK"),
// and the time the user-interface thread spends closing a browser (goal:
// under 100 ms while the host answers promptly).
//
// The facade runs carry ratio and added_ms against the provider run of the
// same engine count: what the browser content adds on the way to the view.

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include "engine/application_settings.h"
#include "engine/browser.h"
#include "engine/plugin_listener.h"
#include "engine/plugin_manager.h"
#include "tests/support/quiet_listener.h"
#include "tools/utf_conversion.h"

namespace {

struct counting_listener : qv_test::quiet_listener {
  std::mutex lock;
  std::condition_variable changed;
  int ready = 0;
  int complete = 0;
  int started = 0;
  void bump(int& n) {
    std::lock_guard<std::mutex> g(lock);
    ++n;
    changed.notify_all();
  }
  bool wait(int& n, int target) {
    std::unique_lock<std::mutex> g(lock);
    return changed.wait_for(g, std::chrono::seconds(20), [&] { return n >= target; });
  }
  void OnDocumentComplete() override { bump(complete); }
  void OnLoadStarted() override { bump(started); }
  void XOnBrowserReady(void*) override { bump(ready); }
};

// The engines, started once per engine count.
struct engines {
  explicit engines(int count) {
    char pattern[] = "/tmp/qvbench-XXXXXX";
    folder = ::mkdtemp(pattern);
    boost::filesystem::create_directories(folder + "/plugins");
    boost::filesystem::create_symlink(QV_TESTENGINE_DIR "/testengine.so", folder + "/plugins/testengine.so");
    boost::filesystem::create_symlink(QV_OUTPUT_DIR "/libqvinputhook.so", folder + "/libqvinputhook.so");
    qvengine::get_global_application_settings().install_folder = tools::windows::utf8_to_utf16(folder);
    std::string entries;
    for (int i = 0; i < count; ++i) entries += i == 0 ? "\n" : "---\n";
    ::setenv("QV_TESTENGINE_PARAMETERS", entries.c_str(), 1);
    qvengine::plugin_manager_environment env;
    env.host_folder = tools::windows::utf8_to_utf16(QV_OUTPUT_DIR);
    manager = std::make_unique<qvengine::IpPluginManager>(env);
    manager->LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
  }
  ~engines() {
    manager->ReleasePlugins();
    boost::system::error_code ignored;
    boost::filesystem::remove_all(folder, ignored);
  }
  bool ok(int count) const { return manager->browser_plugins().size() == static_cast<unsigned>(count); }
  std::string folder;
  std::unique_ptr<qvengine::IpPluginManager> manager;
};

void BM_CreateBrowserUntilReady(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // Started and ended within the benchmark: the process-wide records of
  // child processes must outlive the managers.
  engines e(count);
  if (!e.ok(count)) return state.SkipWithError("engines did not start");
  for (auto _ : state) {
    auto listener = std::make_shared<counting_listener>();
    std::vector<qvengine::Browser> browsers(count);
    for (int i = 0; i < count; ++i)
      e.manager->browser_plugins().at(i)->create_browser(nullptr, {0, 0, 800, 600}, listener, browsers[i]);
    if (!listener->wait(listener->ready, count)) state.SkipWithError("no browser ready");
    state.PauseTiming();
    browsers.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateBrowserUntilReady)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadUriUntilDocumentComplete(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // Started and ended within the benchmark: the process-wide records of
  // child processes must outlive the managers.
  engines e(count);
  if (!e.ok(count)) return state.SkipWithError("engines did not start");
  auto listener = std::make_shared<counting_listener>();
  std::vector<int> ids;
  for (int i = 0; i < count; ++i)
    ids.push_back(
        e.manager->browser_plugins().at(i)->create_browser_for(nullptr, {0, 0, 800, 600}, listener));
  listener->wait(listener->ready, count);
  int loads = 0;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i)
      e.manager->browser_plugins().at(i)->load_uri(u"http://bench.test/", ids[i]);
    loads += count;
    if (!listener->wait(listener->complete, loads)) state.SkipWithError("no completion");
  }
  for (int i = 0; i < count; ++i) e.manager->browser_plugins().at(i)->destroy_browser(ids[i]);
}
BENCHMARK(BM_LoadUriUntilDocumentComplete)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FacadeLoadUntilDocumentComplete(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // A page script the test engine answers "OK".
  qvengine::get_global_application_settings().page_script = u"/* page script */ 'OK';";
  // Started and ended within the benchmark: the process-wide records of
  // child processes must outlive the managers.
  engines e(count);
  if (!e.ok(count)) return state.SkipWithError("engines did not start");
  auto listener = std::make_shared<counting_listener>();
  std::vector<qvengine::Browser> browsers(count);
  for (int i = 0; i < count; ++i)
    e.manager->browser_plugins().at(i)->create_browser(nullptr, {0, 0, 800, 600}, listener, browsers[i]);
  listener->wait(listener->ready, count);
  int loads = 0;
  for (auto _ : state) {
    for (auto& browser : browsers) browser.LoadUri(u"http://bench.test/");
    loads += count;
    if (!listener->wait(listener->complete, loads)) state.SkipWithError("no completion");
  }
  for (auto& browser : browsers)
    if (!browser.IsJsReady()) state.SkipWithError("the page script did not answer OK");
  browsers.clear();
  qvengine::get_global_application_settings().page_script.clear();
}
BENCHMARK(BM_FacadeLoadUntilDocumentComplete)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CloseBrowserOnTheUiThread(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // Started and ended within the benchmark: the process-wide records of
  // child processes must outlive the managers.
  engines e(count);
  if (!e.ok(count)) return state.SkipWithError("engines did not start");
  for (auto _ : state) {
    state.PauseTiming();
    auto listener = std::make_shared<counting_listener>();
    std::vector<qvengine::Browser> browsers(count);
    for (int i = 0; i < count; ++i)
      e.manager->browser_plugins().at(i)->create_browser(nullptr, {0, 0, 800, 600}, listener, browsers[i]);
    listener->wait(listener->ready, count);
    state.ResumeTiming();
    // What the user-interface thread spends: the last copies go.
    for (auto& browser : browsers) browser.DestroyBrowser();
  }
}
BENCHMARK(BM_CloseBrowserOnTheUiThread)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Adds the ratio and the added milliseconds of the facade loads against the
// provider loads of the same engine count.
class relative_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> adjusted = runs;
    for (Run& run : adjusted) {
      const double seconds = run.iterations > 0 ? run.real_accumulated_time / run.iterations : 0;
      const std::string name = run.benchmark_name();
      const std::string count = name.substr(name.find('/') + 1);
      if (name.rfind("BM_LoadUriUntilDocumentComplete", 0) == 0) {
        provider_[count] = seconds;
      } else if (name.rfind("BM_FacadeLoadUntilDocumentComplete", 0) == 0 && provider_.count(count) &&
                 seconds > 0) {
        run.counters["ratio"] = seconds / provider_[count];
        run.counters["added_ms"] = (seconds - provider_[count]) * 1000.0;
      }
    }
    ConsoleReporter::ReportRuns(adjusted);
  }

 private:
  std::map<std::string, double> provider_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  relative_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
