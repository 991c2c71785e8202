// Page loads in WebKit through our plugin hosts against WebKit in-process,
// measured at the provider's listener and where the user sees them, at the
// Browser facade.
//
// BM_BareWebKit: one WebKit web view in this process loads the same local
// page again and again; one iteration is a load from load_uri to its
// completion. BM_HostedWebKit/N: N plugrun hosts with the WebKit plugin, one
// browser each, side by side; one iteration sends load_uri to all of them
// and ends when the last has reported completion (event 1004).
//
// BM_BareWebKitApart/N: N bare programs side by side, each a process of
// its own with one view (this program started again as a child); one
// iteration asks all of them to load the page and ends when the last has
// finished. It shows what WebKit itself does with N loads at once on this
// machine, the measure for N hosts side by side.
//
// BM_BareWebKitScript: the bare view loads the page and then runs the page
// script (QV.js) in it until it answers "OK", the work a facade load does;
// BM_BareWebKitScriptApart/N the same in N bare programs side by side.
// BM_FacadeWebKit/N: N engines (N WebKit plugin files, each its own plugrun)
// through the plugin manager, one Browser each: one iteration is
// Browser::LoadUri on all of them until the last listener heard
// OnDocumentComplete; script_ok_ms is the mean time until the page script
// had answered "OK" (the load start report, which follows the answer in the
// same worker cycle). All read the page from a server on 127.0.0.1 started
// here, with the cache warm.
//
// Counters: ratio and added_ms against the bare run of the same kind in the
// same program run (BM_HostedWebKit against BM_BareWebKit, BM_FacadeWebKit
// against BM_BareWebKitScript); the goals are 1.1 at the provider and 1.2 at
// the facade for one engine. to_one: a run of four against the same kind's
// run of one (goal: four engines within 1.5 of one); against_bare_apart: a
// run of four against four bare programs side by side.
// host_rss_MiB and helpers_rss_MiB are the resident memory of each host
// process and of its WebKit helper processes (averaged over the hosts);
// bare_rss_MiB and bare_helpers_rss_MiB the same of each bare program of
// BM_BareWebKitApart and BM_BareWebKitScriptApart, a process with one view
// and nothing else, once it has loaded the page; rss_ratio compares a host
// with its helpers against a bare program with its helpers of the same
// kind (the hosted load against the bare load, the facade against the bare
// load with the page script). Printed at the end for one engine.
//
// Needs an X display (make bench runs it under scripts/with-display.sh);
// without one it reports an error and measures nothing.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/application_settings.h"
#include "engine/browser.h"
#include "engine/engine_initialization.h"
#include "engine/plugin_listener.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/host_driver.h"
#include "tests/support/quiet_listener.h"
#include "tools/utf_conversion.h"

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

long rss_kib(pid_t pid);
long descendants_rss_kib(pid_t root);

// The page script delivered with the engine, as UTF-8.
std::string page_script_utf8() {
  tools::module_wstring script;
  if (!qvengine::detail::read_page_script(u"" QV_OUTPUT_DIR, script)) return std::string();
  const tools::module_string bytes = tools::windows::utf16_to_utf8(script);
  return std::string(bytes.c_str(), bytes.size());
}

// One WebKit view in this process, in a window of its own.
struct bare_view {
  GtkWidget* window = nullptr;
  WebKitWebContext* context = nullptr;
  GtkWidget* view = nullptr;
  bool finished = false;

  bare_view() {
    window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_resize(GTK_WINDOW(window), 800, 600);
    context = webkit_web_context_new_ephemeral();
    view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer done) {
                       if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(done) = true;
                     }),
                     &finished);
  }
  ~bare_view() {
    gtk_widget_destroy(window);
    g_object_unref(context);
  }

  bool load(const std::string& url) {
    finished = false;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!finished && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, TRUE);
    return finished;
  }

  // Runs a script in the page; its answer as text (empty on failure).
  std::string run(const std::string& script) {
    struct call {
      bool done = false;
      std::string answer;
    } c;
    webkit_web_view_evaluate_javascript(
        WEBKIT_WEB_VIEW(view), script.c_str(), -1, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* c = static_cast<call*>(data);
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (value != nullptr && jsc_value_is_string(value)) {
            gchar* text = jsc_value_to_string(value);
            c->answer = text != nullptr ? text : "";
            g_free(text);
          }
          if (error) g_error_free(error);
          if (value) g_object_unref(value);
          c->done = true;
        },
        &c);
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!c.done && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, TRUE);
    // A late answer must not write into a gone frame: wait it out.
    while (!c.done) g_main_context_iteration(nullptr, TRUE);
    return c.answer;
  }
};

// The environment variable that makes this program a bare child.
constexpr const char* bare_child_variable = "QV_BENCH_BARE_CHILD";

// A bare child: one view; each line read from its input is an address to
// load ("L <address>") or to load and then run the page script in until it
// answers "OK" ("S <address>"), answered by one line, "1" once done or "0".
int run_bare_child() {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  const std::string script = page_script_utf8();
  bare_view bare;
  std::string line;
  char c = 0;
  while (read(0, &c, 1) == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    const bool withScript = line.rfind("S ", 0) == 0;
    const bool done = line.size() > 2 && bare.load(line.substr(2)) &&
                      (!withScript || (!script.empty() && bare.run(script) == "OK"));
    line.clear();
    if (write(1, done ? "1\n" : "0\n", 2) != 2) break;
  }
  return 0;
}

// One bare child process, talked to through two pipes.
struct bare_process {
  pid_t pid = -1;
  int to = -1, from = -1;

  bare_process() {
    // Close-on-exec, so that a later child holds no end of an earlier one's
    // pipes (each child ends when its input ends).
    int down[2], up[2];
    if (pipe2(down, O_CLOEXEC) != 0) return;
    if (pipe2(up, O_CLOEXEC) != 0) {
      close(down[0]);
      close(down[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, down[0], 0);
    posix_spawn_file_actions_adddup2(&actions, up[1], 1);
    for (int fd : {down[0], down[1], up[0], up[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    environment.push_back(std::string(bare_child_variable) + "=1");
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    if (posix_spawn(&pid, self, &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(down[0]);
    close(up[1]);
    to = down[1];
    from = up[0];
  }
  ~bare_process() {
    if (to >= 0) close(to);  // the child ends at the end of its input
    if (from >= 0) close(from);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }

  bool send_load(const std::string& url, bool withScript) {
    const std::string line = (withScript ? "S " : "L ") + url + "\n";
    return pid > 0 && write(to, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  }
  // The child's answer to its last load, waited for at most 20 s.
  bool wait_loaded() {
    pollfd readable{from, POLLIN, 0};
    char answer[2] = {};
    return pid > 0 && poll(&readable, 1, 20000) == 1 && read(from, answer, 2) == 2 && answer[0] == '1';
  }
};

bool display_ready(benchmark::State& state) {
  if (!has_display() || !gtk_init_check(nullptr, nullptr)) {
    state.SkipWithError("no X display");
    return false;
  }
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  return true;
}

void BM_BareWebKit(benchmark::State& state) {
  if (!display_ready(state)) return;
  bare_view bare;
  const std::string url = server().url("/page");
  if (!bare.load(url)) state.SkipWithError("the page did not load");  // warms the cache
  for (auto _ : state) {
    if (!bare.load(url)) state.SkipWithError("the page did not load");
  }
}

// N bare programs side by side load the page (with the page script run
// after it when withScript).
void bare_programs_side_by_side(benchmark::State& state, bool withScript) {
  if (!has_display()) return state.SkipWithError("no X display");
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  std::vector<std::unique_ptr<bare_process>> programs;
  for (int i = 0; i < state.range(0); ++i) programs.push_back(std::make_unique<bare_process>());
  const std::string url = server().url("/page");
  auto load_all = [&] {
    bool ok = true;
    for (auto& p : programs) ok = p->send_load(url, withScript) && ok;
    for (auto& p : programs) ok = p->wait_loaded() && ok;
    return ok;
  };
  // The first load starts WebKit and warms the cache.
  if (!load_all()) return state.SkipWithError("the page did not load or its script did not answer OK");
  for (auto _ : state) {
    if (!load_all()) {
      state.SkipWithError("the page did not load or its script did not answer OK");
      break;
    }
  }
  double programKiB = 0, helperKiB = 0;
  for (auto& p : programs) {
    programKiB += rss_kib(p->pid);
    helperKiB += descendants_rss_kib(p->pid);
  }
  state.counters["bare_rss_MiB"] = programKiB / programs.size() / 1024.0;
  state.counters["bare_helpers_rss_MiB"] = helperKiB / programs.size() / 1024.0;
}

void BM_BareWebKitApart(benchmark::State& state) {
  bare_programs_side_by_side(state, false);
}

void BM_BareWebKitScriptApart(benchmark::State& state) {
  bare_programs_side_by_side(state, true);
}

void BM_BareWebKitScript(benchmark::State& state) {
  if (!display_ready(state)) return;
  const std::string script = page_script_utf8();
  if (script.empty()) return state.SkipWithError("no page script");
  bare_view bare;
  const std::string url = server().url("/page");
  auto load = [&] { return bare.load(url) && bare.run(script) == "OK"; };
  if (!load()) state.SkipWithError("the page did not load or its script did not answer OK");
  for (auto _ : state) {
    if (!load()) state.SkipWithError("the page did not load or its script did not answer OK");
  }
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
  if (!display_ready(state)) return;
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

// The listener of one facade browser: when the load start (the page
// script's "OK" came just before it) and the completion were reported. It
// wakes this thread's main context, which the benchmark waits in.
struct timing_listener : qv_test::quiet_listener {
  using clock = std::chrono::steady_clock;
  std::atomic<bool> ready{false};
  std::atomic<int> completions{0};
  std::atomic<clock::rep> started_at{0};
  void wake() { g_main_context_wakeup(nullptr); }
  void OnDocumentComplete() override {
    ++completions;
    wake();
  }
  void OnLoadStarted() override {
    started_at = clock::now().time_since_epoch().count();
    wake();
  }
  void XOnBrowserReady(void*) override {
    ready = true;
    wake();
  }
};

// Runs this thread's main context (the GTK thread's: the engine library
// carries window work there) until done holds or 30 s passed.
bool pump_until(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

void BM_FacadeWebKit(benchmark::State& state) {
  if (!display_ready(state)) return;
  const int count = static_cast<int>(state.range(0));
  // Every engine is a plugin file of its own, so each gets its own host.
  qv_test::install_folder install("webkit.so");
  for (int i = 1; i < count; ++i)
    boost::filesystem::create_symlink(QV_OUTPUT_DIR "/plugins/webkit.so",
                                      install.path() / "plugins" / ("webkit" + std::to_string(i) + ".so"));
  tools::module_wstring& script = qvengine::get_global_application_settings().page_script;
  if (!qvengine::detail::read_page_script(u"" QV_OUTPUT_DIR, script))
    return state.SkipWithError("no page script");
  qvengine::plugin_manager_environment environment;
  environment.host_folder = u"" QV_OUTPUT_DIR;
  qvengine::IpPluginManager manager(environment);
  unsigned invalid = 0;
  manager.LoadPlugins(tools::module_vector<tools::module_wstring>(), &invalid, 1);
  if (manager.browser_plugins().size() != static_cast<unsigned>(count)) {
    manager.ReleasePlugins();
    return state.SkipWithError("an engine did not start");
  }
  std::vector<std::shared_ptr<timing_listener>> listeners;
  std::vector<qvengine::Browser> browsers(count);
  for (int i = 0; i < count; ++i) {
    listeners.push_back(std::make_shared<timing_listener>());
    manager.browser_plugins().at(i)->create_browser(nullptr, {0, 0, 800, 600}, listeners[i], browsers[i]);
  }
  const tools::module_wstring url = tools::windows::utf8_to_utf16(server().url("/page"));
  bool ok = pump_until([&] {
    for (auto& l : listeners)
      if (!l->ready) return false;
    return true;
  });
  double script_ok_seconds = 0;
  int loads = 0;
  auto load_all = [&] {
    const auto start = timing_listener::clock::now();
    std::vector<int> before;
    for (int i = 0; i < count; ++i) {
      before.push_back(listeners[i]->completions);
      browsers[i].LoadUri(url);
    }
    const bool done = pump_until([&] {
      for (int i = 0; i < count; ++i)
        if (listeners[i]->completions <= before[i]) return false;
      return true;
    });
    if (!done) return false;
    for (int i = 0; i < count; ++i) {
      if (!browsers[i].IsJsReady()) return false;
      const timing_listener::clock::time_point started{
          timing_listener::clock::duration(listeners[i]->started_at)};
      script_ok_seconds += std::chrono::duration<double>(started - start).count();
    }
    return true;
  };
  // Warms the caches; its times do not count.
  ok = ok && load_all();
  script_ok_seconds = 0;
  if (!ok) state.SkipWithError("the page did not load or its script did not answer OK");
  for (auto _ : state) {
    if (!ok) break;
    if (!load_all()) {
      state.SkipWithError("the page did not load or its script did not answer OK");
      break;
    }
    loads += count;
  }
  if (loads > 0) state.counters["script_ok_ms"] = script_ok_seconds / loads * 1000.0;
  double hostKiB = 0, helperKiB = 0;
  for (int i = 0; i < count; ++i) {
    const pid_t host = manager.browser_plugins().at(i)->host_pid();
    hostKiB += rss_kib(host);
    helperKiB += descendants_rss_kib(host);
  }
  state.counters["host_rss_MiB"] = hostKiB / count / 1024.0;
  state.counters["helpers_rss_MiB"] = helperKiB / count / 1024.0;
  browsers.clear();
  manager.ReleasePlugins();
  script.clear();
}

// Adds the ratio and the added milliseconds against the bare run, and the
// memory of a host against a bare program's.
class relative_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> adjusted = runs;
    for (Run& run : adjusted) {
      const double seconds = run.iterations > 0 ? run.real_accumulated_time / run.iterations : 0;
      const std::string name = run.benchmark_name();
      const std::string kind = name.substr(0, name.find('/'));
      const bool one = name.find("/1/") != std::string::npos, four = name.find("/4/") != std::string::npos;
      if (one) ones_[kind] = seconds;
      if (four) fours_[kind] = seconds;
      note_memory(run, kind, one);
      if (seconds <= 0) continue;
      if (four && ones_[kind] > 0) run.counters["to_one"] = seconds / ones_[kind];
      if (kind == "BM_BareWebKit" || kind == "BM_BareWebKitScript") {
        singles_[kind] = seconds;
        continue;
      }
      const bool facade = kind == "BM_FacadeWebKit";
      if (facade || kind == "BM_HostedWebKit") {
        const double base = singles_[facade ? "BM_BareWebKitScript" : "BM_BareWebKit"];
        if (base > 0) {
          run.counters["ratio"] = seconds / base;
          run.counters["added_ms"] = (seconds - base) * 1000.0;
        }
        const double apart = fours_[facade ? "BM_BareWebKitScriptApart" : "BM_BareWebKitApart"];
        if (four && apart > 0) run.counters["against_bare_apart"] = seconds / apart;
      }
    }
    ConsoleReporter::ReportRuns(adjusted);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::pair<const char*, const char*> pairs[] = {{"BM_HostedWebKit", "BM_BareWebKitApart"},
                                                         {"BM_FacadeWebKit", "BM_BareWebKitScriptApart"}};
    for (const auto& [hosted, bare] : pairs) {
      if (memory_.count(hosted) == 0 || memory_.count(bare) == 0) continue;
      const Memory& h = memory_[hosted];
      const Memory& b = memory_[bare];
      std::printf(
          "%s/1 against %s/1, resident memory: host %.1f MiB + WebKit's processes %.1f MiB, bare program "
          "with one view %.1f MiB + %.1f MiB: ratio %.3f\n",
          hosted, bare, h.own, h.helpers, b.own, b.helpers, (h.own + h.helpers) / (b.own + b.helpers));
    }
  }

 private:
  struct Memory {
    double own = 0, helpers = 0;
  };
  // The memory counters of a run of one engine (or one bare program); a
  // host's gets its rss_ratio against the bare program of its kind.
  void note_memory(Run& run, const std::string& kind, bool one) {
    if (!one) return;
    const auto value = [&](const char* name) {
      const auto found = run.counters.find(name);
      return found != run.counters.end() ? static_cast<double>(found->second.value) : 0.0;
    };
    const bool bare = kind == "BM_BareWebKitApart" || kind == "BM_BareWebKitScriptApart";
    const Memory m{value(bare ? "bare_rss_MiB" : "host_rss_MiB"),
                   value(bare ? "bare_helpers_rss_MiB" : "helpers_rss_MiB")};
    if (m.own <= 0) return;
    memory_[kind] = m;
    const std::string base = kind == "BM_HostedWebKit"   ? "BM_BareWebKitApart"
                             : kind == "BM_FacadeWebKit" ? "BM_BareWebKitScriptApart"
                                                         : "";
    if (!base.empty() && memory_.count(base) != 0) {
      const Memory& b = memory_[base];
      run.counters["rss_ratio"] = (m.own + m.helpers) / (b.own + b.helpers);
    }
  }

  std::map<std::string, double> singles_, ones_, fours_;
  std::map<std::string, Memory> memory_;
};

BENCHMARK(BM_BareWebKit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareWebKitApart)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareWebKitScript)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareWebKitScriptApart)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HostedWebKit)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FacadeWebKit)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv(bare_child_variable) != nullptr) return run_bare_child();
  benchmark::Initialize(&argc, argv);
  relative_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
