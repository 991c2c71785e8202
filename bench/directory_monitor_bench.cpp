// A write in a watched folder to the listener's OnFileModified on the
// user-interface thread, against a bare inotify read of the same kind of
// write, in one run. Each iteration writes a file (open, write, close) in
// the folder the directory monitor watches and waits for its report, then
// writes one in a folder watched by a plain inotify descriptor and waits
// for the read.
//
// Reports both medians and what the monitor adds. Goal: it adds under 5 ms
// at the median.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include "app/utl/directory_monitor.h"
#include "app/utl/module_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

using clock_type = std::chrono::steady_clock;

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void write_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (::write(fd, "body { color: red }\n", 20) < 0) {
    // The next iteration writes again.
  }
  ::close(fd);
}

class CountingListener : public utl::DirectoryListener {
 public:
  explicit CountingListener(int* modified) : modified_(modified) {}
  void OnWatchFailed(const wxString&) override {}
  void OnWatchStarted(const wxString&) override {}
  void OnWatchStopped(const wxString&) override {}
  void OnFileModified(const wxString&) override { ++*modified_; }
  void OnFileAdded(const wxString&) override {}
  void OnFileRemoved(const wxString&) override {}
  void OnFileRenamed(const wxString&) override {}

 private:
  int* modified_;
};

void WriteToReport(benchmark::State& state) {
  ::unsetenv("DISPLAY");
  if (!qv_test::start_wx_app()) {
    state.SkipWithError("wx does not start");
    return;
  }
  qv_test::temp_dir dir;
  boost::filesystem::create_directories(dir.path() / "watched" / "css");
  boost::filesystem::create_directories(dir.path() / "bare");
  const std::string watched_file = dir.file("watched/css/site.css");
  const std::string bare_file = dir.file("bare/site.css");

  int modified = 0;
  utl::DirectoryMonitor monitor;
  if (!monitor.Watch(utl::FromUtf8(dir.file("watched")), new CountingListener(&modified))) {
    state.SkipWithError("the folder cannot be watched");
    return;
  }
  const int bare = ::inotify_init1(IN_CLOEXEC);
  ::inotify_add_watch(bare, dir.file("bare").c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO);

  std::vector<double> monitored, plain;
  for (auto _ : state) {
    // Lets reports of the previous write arrive before this one is timed.
    qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(20));
    const int before = modified;
    auto start = clock_type::now();
    write_file(watched_file);
    qv_test::wx_pump_until([&] { return modified > before; }, std::chrono::seconds(10));
    monitored.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());

    start = clock_type::now();
    write_file(bare_file);
    pollfd ready{bare, POLLIN, 0};
    ::poll(&ready, 1, 10000);
    char events[4096];
    if (::read(bare, events, sizeof events) < 0) {
      // Counted all the same; the next poll finds what is left.
    }
    plain.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    // Leaves no event of this write for the next iteration.
    while (::poll(&ready, 1, 5) == 1 && ::read(bare, events, sizeof events) > 0) {
    }
  }
  ::close(bare);
  const double monitor_median = median(monitored);
  const double bare_median = median(plain);
  state.counters["monitor_median_ms"] = monitor_median;
  state.counters["inotify_median_ms"] = bare_median;
  state.counters["added_median_ms"] = monitor_median - bare_median;
}
BENCHMARK(WriteToReport)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
