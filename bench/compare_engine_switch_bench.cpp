// Switching a Compare workspace's engine to WebKit against WebKit making
// two browsers and loading the same two pages through the engine library
// alone (the test engine and WebKit, each its own plugrun; on a display:
// run through scripts/with-display.sh).
//
// The switch: a Compare workspace in a wx frame with the two pages open,
// the left and the right, on the test engine; ToggleEngine to WebKit until
// both panes have completed their pages again (each view created and
// loaded). It adds the views' destruction of the test-engine browsers, the
// listeners' messages, the views' handlers and the zoom re-applied at
// completion. The switch back to the test engine is not measured.
// The bare pair: two Browsers made by WebKit's provider in a bare GTK
// window (two areas the size of the panes' client areas), each loading its
// page as soon as it is ready, until both have reported the completion of
// their page. Their destruction is not measured.
//
// BM_SwitchAgainstBarePair measures both in every iteration, one after the
// other, so both meet the same load on the machine (an iteration is
// seconds long, most of it WebKit starting its web processes). Both read
// the pages from a server on 127.0.0.1 started here, with the cache warm,
// and wait for events the same way (1 ms polls of the wx and GTK loop).
// Counters and the line printed at the end: the medians of both sides,
// the time until both browsers had reported ready, the ratio and the added
// milliseconds of the switch against the bare pair, and the machine's load
// average (the figures move with it). Goal: within 1.3.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <wx/frame.h>

#include <algorithm>
#include <atomic>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/workspaces/browser_engines.h"
#include "app/workspaces/compare_browser_view.h"
#include "app/workspaces/compare_frames.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_compare.h"
#include "engine/application_settings.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/quiet_listener.h"
#include "tests/support/scoped_env.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const CQVWorkspaceKey kKey{0, kWorkspaceModeCompare};

std::string Page(const char* colour) {
  return std::string("<html><head><title>bench</title></head><body style='margin:0;background:") + colour +
         "'><div style='height:3000px'>page</div></body></html>";
}

// A bare browser's listener: ready, the completion of the page it was told
// to load (its navigation seen first), and its destruction.
class PairListener : public qv_test::quiet_listener {
 public:
  explicit PairListener(std::u16string target) : target_(std::move(target)) {}
  std::atomic<bool> ready{false};
  std::atomic<bool> completed{false};
  std::atomic<bool> destroyed{false};
  void OnBrowserReady() override { ready = true; }
  void OnNavigate(const char16_t* url, bool) override { onTarget_ = url != nullptr && target_ == url; }
  void OnDocumentComplete() override {
    if (onTarget_) completed = true;
  }
  void OnBrowserDestroyed() override { destroyed = true; }

 private:
  const std::u16string target_;
  std::atomic<bool> onTarget_{false};
};

struct World {
  qv_test::page_server server{{{"/left", Page("#1F4FB4")}, {"/right", Page("#B4661F")}}};
  qv_test::scoped_env compositing{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  std::unique_ptr<qv_test::install_folder> install;
  std::unique_ptr<qvengine::IpPluginManager> manager;
  qvengine::PluginProvider* webkitProvider = nullptr;
  int testIndex = -1;
  int webkitIndex = -1;
  wxFrame* frame = nullptr;
  CQVWorkspaceCompare* workspace = nullptr;
  GtkWidget* bareWindow = nullptr;
  GtkWidget* bareFixed[2] = {nullptr, nullptr};
  std::string urls[2];
  bool ok = false;

  CQVWorkspaceCompareBrowserView* View(int column) const {
    return workspace->GetCompareFrame()->GetPane(column)->GetBrowserView();
  }
};

World* g_world = nullptr;

bool Until(const std::function<bool()>& condition) {
  return qv_test::wx_pump_until(condition, 60000ms);
}

// Both panes on the engine, each created and done with its page.
bool PanesLoadedOn(World& world, int engine) {
  for (int column : {0, 1}) {
    CQVWorkspaceCompareBrowserView* view = world.View(column);
    if (view->GetEngineIndex() != engine || !view->IsBrowserCreated() || !view->IsPageLoaded()) return false;
  }
  return true;
}

bool SwitchTo(World& world, int engine) {
  world.workspace->ToggleEngine(engine);
  return Until([&] { return PanesLoadedOn(world, engine); });
}

// Each pane shows its own page (read from the engine, not from the view's
// flags).
bool PanesShowTheirPages(World& world) {
  return world.View(0)->RunJavaScript("return location.pathname;") == "/left" &&
         world.View(1)->RunJavaScript("return location.pathname;") == "/right";
}

bool SetUpWorld(World& world) {
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display()) return false;
  world.install = std::make_unique<qv_test::install_folder>();
  boost::filesystem::create_symlink(QV_OUTPUT_DIR "/plugins/webkit.so",
                                    world.install->path() / "plugins/webkit.so");
  std::ifstream script(QV_OUTPUT_DIR "/QV.js", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
  qvengine::get_global_application_settings().page_script = tools::windows::utf8_to_utf16(bytes);
  qv_test::install_folder::set_entries({"short_name=Test\n"});
  world.manager = std::make_unique<qvengine::IpPluginManager>(qv_test::install_folder::environment());
  world.manager->LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
  std::vector<qvengine::PluginProvider*> providers;
  for (std::size_t i = 0; i < world.manager->browser_plugins().size(); ++i)
    providers.push_back(world.manager->browser_plugins().at(i).get());
  if (providers.size() != 2) return false;
  for (int i = 0; i < 2; ++i) {
    const std::string name = qv_test::narrow(providers[i]->short_browser_name());
    if (name == "Test") world.testIndex = i;
    if (name == "WebKit") {
      world.webkitIndex = i;
      world.webkitProvider = providers[i];
    }
  }
  if (world.testIndex < 0 || world.webkitIndex < 0) return false;
  SetBrowserEngines(providers);
  for (int i = 0; i < 2; ++i) world.urls[i] = world.server.url(i == 0 ? "/left" : "/right");

  CQVContext::Instance().GetTab(kKey.tab)->mode = kKey.mode;
  GetContextData(kKey)->settings->automaticSize = 0;
  // The workspace above, the bare window below it: both on the screen at
  // once, neither covering the other.
  world.frame = new wxFrame(nullptr, wxID_ANY, "compare", wxPoint(0, 0), wxSize(1200, 450));
  world.workspace = new CQVWorkspaceCompare;
  if (!world.workspace->Create(world.frame, wxID_ANY)) return false;
  world.frame->Show();
  if (!Until([&] { return world.frame->IsShownOnScreen(); })) return false;
  world.workspace->SetContext(kKey);
  if (!Until([&] { return world.View(0)->IsPageLoaded() && world.View(1)->IsPageLoaded(); })) return false;
  if (world.View(0)->GetEngineIndex() != world.testIndex && !SwitchTo(world, world.testIndex)) return false;
  // The two pages open, one in each pane.
  for (int column : {0, 1})
    world.workspace->GetCompareFrame()->GetPane(column)->LoadTypedAddress(
        wxString::FromUTF8(world.urls[column]));
  if (!Until([&] {
        return PanesLoadedOn(world, world.testIndex) &&
               world.workspace->GetCompareFrame()->GetPane(1)->GetCurrentUrl() ==
                   wxString::FromUTF8(world.urls[1]);
      }))
    return false;
  // Warm: the pages once in WebKit, each in its own pane.
  if (!SwitchTo(world, world.webkitIndex) || !PanesShowTheirPages(world)) return false;
  if (!SwitchTo(world, world.testIndex)) return false;

  world.bareWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(world.bareWindow), 0, 500);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_container_add(GTK_CONTAINER(world.bareWindow), row);
  // Each browser's socket asks for the whole browser size, as in a view: a
  // scrolled window without scroll bars keeps each area at the size of a
  // pane's client area (as the view's native window does), so the window
  // does not grow to two browser widths.
  for (int i = 0; i < 2; ++i) {
    const wxSize client = world.View(i)->GetClientSize();
    GtkWidget* area = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(area), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
    gtk_widget_set_size_request(area, client.x, client.y);
    world.bareFixed[i] = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(area), world.bareFixed[i]);
    gtk_box_pack_start(GTK_BOX(row), area, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(world.bareWindow);
  return Until([&] { return gtk_widget_get_mapped(world.bareFixed[1]) != 0; });
}

// One bare pair: made, each loading its page as soon as it is ready, until
// both completed; the time of that, or a negative one on failure. readyAt:
// the time until both had reported ready.
double BarePair(World& world, double& readyAt) {
  std::shared_ptr<PairListener> listeners[2];
  qvengine::Browser browsers[2];
  const wxSize size = world.View(0)->GetBrowserSize();
  const auto start = Clock::now();
  for (int i = 0; i < 2; ++i) {
    const tools::module_wstring url = tools::windows::utf8_to_utf16(world.urls[i]);
    listeners[i] = std::make_shared<PairListener>(std::u16string(url.begin(), url.end()));
    world.webkitProvider->create_browser(world.bareFixed[i], {0, 0, size.x, size.y}, listeners[i],
                                         browsers[i]);
  }
  bool asked[2] = {false, false};
  readyAt = -1;
  const bool done = Until([&] {
    if (readyAt < 0 && listeners[0]->ready && listeners[1]->ready)
      readyAt = std::chrono::duration<double>(Clock::now() - start).count();
    for (int i = 0; i < 2; ++i) {
      if (!asked[i] && listeners[i]->ready) {
        browsers[i].LoadUri(tools::windows::utf8_to_utf16(world.urls[i]));
        asked[i] = true;
      }
    }
    return listeners[0]->completed && listeners[1]->completed;
  });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (qvengine::Browser& browser : browsers) browser.DestroyBrowser();
  // The engine is done with both before the next pair starts (bounded: a
  // confirmation that never comes only costs the wait).
  qv_test::wx_pump_until([&] { return listeners[0]->destroyed && listeners[1]->destroyed; }, 10000ms);
  return done ? seconds : -1;
}

// One iteration's times (seconds): each side until both pages completed,
// and until both browsers had reported ready.
struct Sample {
  double switched = 0, switchReady = 0, bare = 0, bareReady = 0;
};
std::vector<Sample> g_samples;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MedianOf(double Sample::*field) {
  std::vector<double> values;
  for (const Sample& sample : g_samples) values.push_back(sample.*field);
  return Median(values);
}

// Each iteration measures both sides, one after the other, so that both
// meet the same load on the machine: the switch to WebKit (from the test
// engine, the pages loaded there), then, once the panes are back on the
// test engine (which destroys their WebKit browsers, as the bare pair's
// end destroys its own), the bare pair. The iteration's time is the
// switch's.
void BM_SwitchAgainstBarePair(benchmark::State& state) {
  if (g_world == nullptr || !g_world->ok) return state.SkipWithError("no engines");
  World& world = *g_world;
  double readyAt = 0;
  if (BarePair(world, readyAt) < 0) return state.SkipWithError("the bare pair did not load");  // warm
  for (auto _ : state) {
    Sample sample;
    if (!PanesLoadedOn(world, world.testIndex) && !SwitchTo(world, world.testIndex))
      return state.SkipWithError("the panes did not load in the test engine");
    const auto start = Clock::now();
    sample.switchReady = -1;
    world.workspace->ToggleEngine(world.webkitIndex);
    const bool done = Until([&] {
      if (sample.switchReady < 0 && world.View(0)->IsBrowserCreated() && world.View(1)->IsBrowserCreated())
        sample.switchReady = std::chrono::duration<double>(Clock::now() - start).count();
      return PanesLoadedOn(world, world.webkitIndex);
    });
    if (!done) return state.SkipWithError("the panes did not load in WebKit");
    sample.switched = std::chrono::duration<double>(Clock::now() - start).count();
    if (!SwitchTo(world, world.testIndex))
      return state.SkipWithError("the panes did not load in the test engine");
    sample.bare = BarePair(world, sample.bareReady);
    if (sample.bare < 0) return state.SkipWithError("the bare pair did not load");
    state.SetIterationTime(sample.switched);
    g_samples.push_back(sample);
  }
  const double switched = MedianOf(&Sample::switched), bare = MedianOf(&Sample::bare);
  state.counters["switch_ms"] = switched * 1000.0;
  state.counters["bare_ms"] = bare * 1000.0;
  state.counters["ratio"] = bare > 0 ? switched / bare : 0;
  state.counters["added_ms"] = (switched - bare) * 1000.0;
  state.counters["switch_ready_ms"] = MedianOf(&Sample::switchReady) * 1000.0;
  state.counters["bare_ready_ms"] = MedianOf(&Sample::bareReady) * 1000.0;
  // The switch loaded each pane's own page, not its flags alone.
  if (!SwitchTo(world, world.webkitIndex) || !PanesShowTheirPages(world))
    state.SkipWithError("the panes did not show their own pages in WebKit");
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  g_world = new World;
  g_world->ok = SetUpWorld(*g_world);
  if (!g_world->ok)
    std::fprintf(stderr, "the engines did not start (a display and both plugins are needed)\n");
  benchmark::RegisterBenchmark("BM_SwitchAgainstBarePair", BM_SwitchAgainstBarePair)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(8);
  benchmark::RunSpecifiedBenchmarks();
  if (!g_samples.empty()) {
    const double switched = MedianOf(&Sample::switched) * 1000.0, bare = MedianOf(&Sample::bare) * 1000.0;
    std::printf(
        "medians of %zu: switch to WebKit %.2f ms (both ready at %.2f ms), bare pair %.2f ms (ready at %.2f "
        "ms), ratio %.3f, added %.2f ms (goal: ratio within 1.3); load average %s\n",
        g_samples.size(), switched, MedianOf(&Sample::switchReady) * 1000.0, bare,
        MedianOf(&Sample::bareReady) * 1000.0, switched / bare, switched - bare, LoadAverage().c_str());
  }
  benchmark::Shutdown();
  if (g_world->bareWindow != nullptr) gtk_widget_destroy(g_world->bareWindow);
  if (g_world->frame != nullptr) g_world->frame->Destroy();
  qv_test::wx_pump_pending();
  SetBrowserEngines({});
  if (g_world->manager) g_world->manager->ReleasePlugins();
  g_world->manager.reset();
  qvengine::get_global_application_settings().page_script.clear();
  CQVContext::Teardown();
  return 0;
}
