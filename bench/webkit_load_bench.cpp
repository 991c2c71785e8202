// Page loads in WebKit through our plugin hosts against WebKit in-process.
//
// BM_BareWebKit: one WebKit web view in this process loads the same local
// page again and again; one iteration is a load from load_uri to its
// completion. BM_HostedWebKit/N: N plugrun hosts with the WebKit plugin, one
// browser each, side by side; one iteration sends load_uri to all of them
// and ends when the last has reported completion (event 1004). Both read
// the page from a server on 127.0.0.1 started here, with the cache warm.
//
// Counters of the hosted runs: ratio and added_ms against the bare run of
// the same program run (the goal is a ratio within 1.3), host_rss_MiB and
// helpers_rss_MiB, the resident memory of each host process and of its
// WebKit helper processes (averaged over the hosts).
//
// Needs an X display (run it under xvfb-run); without one it reports an
// error and measures nothing.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/plugins/webkit/page_server.h"
#include "tests/support/host_driver.h"

namespace {

using namespace std::chrono_literals;
namespace event = qvengine::plugin_event;

const std::map<std::string, std::string> pages = {
    {"/page",
     "<!DOCTYPE html><title>Bench</title><style>body { font: 14px sans-serif } .b { width: 200px; "
     "height: 40px; background: #8ac }</style><h1>Page</h1><p>Some text to lay out.</p>"
     "<div class=b></div><div class=b></div><script>document.title = 'Loaded';</script>"},
};

qv_test::page_server& server() {
  static qv_test::page_server instance(pages);
  return instance;
}

bool has_display() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

void BM_BareWebKit(benchmark::State& state) {
  if (!has_display() || !gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("no X display");
    return;
  }
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_resize(GTK_WINDOW(window), 800, 600);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  bool finished = false;
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer done) {
                     if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                   }),
                   &finished);
  const std::string url = server().url("/page");
  auto load = [&] {
    finished = false;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!finished && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, TRUE);
    return finished;
  };
  if (!load()) state.SkipWithError("the page did not load");  // warms the cache
  for (auto _ : state) {
    if (!load()) state.SkipWithError("the page did not load");
  }
  gtk_widget_destroy(window);
  g_object_unref(context);
}

// One plugrun with the WebKit plugin and one browser.
struct hosted_engine {
  std::unique_ptr<qv_test::host_driver> host;
  bool ok = false;

  hosted_engine() {
    host = std::make_unique<qv_test::host_driver>("direct", true);
    if (!host->wait_event(event::host_started)) return;
    qvengine::application_settings_request settings;
    settings.settings.install_folder = u"" QV_OUTPUT_DIR;
    host->send(qvengine::make_message(settings));
    qvengine::load_plugin_record load;
    load.plugin_path = u"" QV_OUTPUT_DIR "/plugins/webkit.so";
    auto loaded = host->request(qvengine::make_message(load), 30s);
    qvengine::load_plugin_reply reply;
    if (!loaded || !qvengine::read_load_plugin_reply(qv_test::as_message(*loaded), reply) || !reply.ok)
      return;
    qvengine::create_browser_record create;
    create.browser_id = 1;
    create.width = 800;
    create.height = 600;
    auto created = host->request(qvengine::make_message(create), 30s);
    ok = created && !created->empty() && (*created)[0] == 1 &&
         host->wait_event(event::browser_ready, nullptr, 30s);
  }

  void send_load(const std::string& url) {
    qvengine::load_uri_request request;
    request.browser_id = 1;
    request.url.assign(url.begin(), url.end());
    host->send(qvengine::make_message(request));
  }

  bool wait_complete() { return host->wait_event(event::document_complete, nullptr, 20s); }

  ~hosted_engine() {
    host->send(qvengine::make_message(qvengine::shutdown_request()));
    host->wait_exit(10s);
  }
};

long rss_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Resident memory of the processes below pid (KiB).
long descendants_rss_kib(pid_t root) {
  std::map<pid_t, pid_t> parents;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* e = readdir(proc)) {
      const pid_t pid = std::atoi(e->d_name);
      if (pid <= 0) continue;
      std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
      std::string text;
      if (!std::getline(stat, text)) continue;
      const std::size_t close = text.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      pid_t parent = 0;
      std::istringstream rest(text.substr(close + 2));
      rest >> state >> parent;
      parents[pid] = parent;
    }
    closedir(proc);
  }
  long total = 0;
  std::set<pid_t> frontier{root}, seen;
  while (!frontier.empty()) {
    std::set<pid_t> next;
    for (const auto& [pid, parent] : parents) {
      if (frontier.count(parent) && seen.insert(pid).second) {
        total += rss_kib(pid);
        next.insert(pid);
      }
    }
    frontier.swap(next);
  }
  return total;
}

void BM_HostedWebKit(benchmark::State& state) {
  if (!has_display()) {
    state.SkipWithError("no X display");
    return;
  }
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  std::vector<std::unique_ptr<hosted_engine>> engines;
  for (int i = 0; i < state.range(0); ++i) {
    engines.push_back(std::make_unique<hosted_engine>());
    if (!engines.back()->ok) {
      state.SkipWithError("a host did not start");
      return;
    }
  }
  const std::string url = server().url("/page");
  auto load_all = [&] {
    for (auto& e : engines) e->send_load(url);
    bool ok = true;
    for (auto& e : engines) ok = e->wait_complete() && ok;
    return ok;
  };
  if (!load_all()) state.SkipWithError("the page did not load");  // warms the caches
  for (auto _ : state) {
    if (!load_all()) state.SkipWithError("the page did not load");
  }
  double hostKiB = 0, helperKiB = 0;
  for (auto& e : engines) {
    hostKiB += rss_kib(e->host->child());
    helperKiB += descendants_rss_kib(e->host->child());
  }
  state.counters["host_rss_MiB"] = hostKiB / engines.size() / 1024.0;
  state.counters["helpers_rss_MiB"] = helperKiB / engines.size() / 1024.0;
}

// Adds the ratio and the added milliseconds against the bare run.
class relative_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> adjusted = runs;
    for (Run& run : adjusted) {
      const double seconds = run.iterations > 0 ? run.real_accumulated_time / run.iterations : 0;
      if (run.benchmark_name().rfind("BM_BareWebKit", 0) == 0) {
        bare_ = seconds;
      } else if (bare_ > 0 && seconds > 0) {
        run.counters["ratio"] = seconds / bare_;
        run.counters["added_ms"] = (seconds - bare_) * 1000.0;
      }
    }
    ConsoleReporter::ReportRuns(adjusted);
  }

 private:
  double bare_ = 0;
};

BENCHMARK(BM_BareWebKit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostedWebKit)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  relative_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
