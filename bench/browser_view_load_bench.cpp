// A page load through a browser view against the same load on a bare
// facade, for the test engine and for WebKit (each its own plugrun; on a
// display: run through scripts/with-display.sh).
//
// BM_BareLoad/<engine>: a Browser made by the provider in a GtkFixed of a
// frame, with a listener that only counts completions; one iteration is
// Browser::LoadUri until the listener heard OnDocumentComplete.
// BM_ViewLoad/<engine>: a View workspace's browser view of the same engine
// in its rulers; one iteration is WM_QV_LOADURL given to the view until it
// handled WM_QV_ENGINE_DOCUMENTCOMPLETE (its page-loaded flag), which adds
// the listener's messages, the view's handlers and the zoom re-applied at
// completion. Both read the same page from a server on 127.0.0.1 started
// here, with the cache warm, and wait for events the same way.
//
// Printed at the end: each engine's ratio and added milliseconds of the
// view against the bare facade. Goal: within 1.1.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <wx/frame.h>
#include <wx/nativewin.h>
#include <wx/panel.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/utl/private_message.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_messages.h"
#include "app/workspaces/workspace_view.h"
#include "bench/engine_world.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;

// One engine's two sides.
struct EngineSides {
  int engineIndex = 0;
  qvengine::Browser bare;
  std::shared_ptr<qv_bench::counting_listener> listener = std::make_shared<qv_bench::counting_listener>();
  CQVBrowserViewBase* view = nullptr;
};

struct World {
  qv_test::page_server server{
      {{"/page",
        "<html><head><title>bench</title></head><body style='margin:0;background:#2A7F3C'>"
        "<div style='height:3000px'>page</div></body></html>"}}};
  qv_test::scoped_env compositing{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  qv_bench::engines plugins;
  wxFrame* frame = nullptr;
  GtkWidget* fixed[2] = {nullptr, nullptr};
  CQVWorkspaceView* workspace = nullptr;
  std::map<std::string, EngineSides> engines;  // by short name: "Test", "WebKit"
  bool ok = false;
};

World* g_world = nullptr;
std::map<std::string, double> g_bareMs, g_viewMs;

bool SetUpWorld(World& world) {
  if (!qv_bench::load_engines(world.plugins, {"short_name=Test\n"}, 2)) return false;
  const std::vector<qvengine::PluginProvider*>& providers = world.plugins.providers;
  SetBrowserEngines(providers);

  const CQVWorkspaceKey key{0, kWorkspaceModeView};
  CQVContext::Instance().GetTab(0)->mode = kWorkspaceModeView;
  GetContextData(key)->settings.SetUrl(wxString::FromUTF8(world.server.url("/page")));
  GetContextData(key)->settings->automaticSize = 0;

  world.frame = new wxFrame(nullptr, wxID_ANY, "load", wxPoint(0, 0), wxSize(1200, 900));
  // The views above, the bare browsers below, each the size of a view's
  // client area, so both sides draw the same area of the same page.
  world.workspace = new CQVWorkspaceView;
  world.workspace->Create(world.frame, wxID_ANY);
  world.workspace->SetSize(0, 0, 1200, 450);
  auto* bareArea = new wxPanel(world.frame, wxID_ANY, wxPoint(0, 450), wxSize(1200, 450));
  wxNativeWindow* natives[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    world.fixed[i] = gtk_fixed_new();
    gtk_widget_show(world.fixed[i]);
    natives[i] = new wxNativeWindow(bareArea, wxID_ANY, world.fixed[i]);
  }
  world.frame->Show();
  if (!qv_bench::until([&] { return world.frame->IsShownOnScreen(); })) return false;
  world.workspace->SetContext(key);
  for (int i = 0; i < 2; ++i) {
    const std::string name = qv_test::narrow(providers[i]->short_browser_name());
    EngineSides& sides = world.engines[name];
    sides.engineIndex = i;
    sides.view = world.workspace->GetBrowserViews()[i];
    const wxSize client = sides.view->GetClientSize();
    natives[i]->SetSize(i * 600, 0, client.x, client.y);
    const wxSize browser = sides.view->GetBrowserSize();
    providers[i]->create_browser(world.fixed[i], {0, 0, browser.x, browser.y}, sides.listener, sides.bare);
    if (!qv_bench::until([&] { return sides.listener->ready == 1 && sides.view->IsPageLoaded(); }))
      return false;
    // Warm: one load of the page on the bare side too.
    const int before = sides.listener->completed;
    sides.bare.LoadUri(tools::windows::utf8_to_utf16(world.server.url("/page")));
    if (!qv_bench::until([&] { return sides.listener->completed > before; })) return false;
  }
  return true;
}

void BM_BareLoad(benchmark::State& state, const std::string& engine) {
  if (g_world == nullptr || !g_world->ok || g_world->engines.count(engine) == 0)
    return state.SkipWithError("no engines");
  EngineSides& sides = g_world->engines[engine];
  const tools::module_wstring url = tools::windows::utf8_to_utf16(g_world->server.url("/page"));
  for (auto _ : state) {
    const int before = sides.listener->completed;
    sides.bare.LoadUri(url);
    if (!qv_bench::until([&] { return sides.listener->completed > before; }))
      return state.SkipWithError("no completion");
  }
}

void BM_ViewLoad(benchmark::State& state, const std::string& engine) {
  if (g_world == nullptr || !g_world->ok || g_world->engines.count(engine) == 0)
    return state.SkipWithError("no engines");
  EngineSides& sides = g_world->engines[engine];
  for (auto _ : state) {
    // Handled at once: the view asks its engine and clears its loaded flag.
    utl::SendPrivateMessage(sides.view, WM_QV_LOADURL);
    if (!qv_bench::until([&] { return sides.view->IsPageLoaded(); }))
      return state.SkipWithError("no completion");
  }
}

// Keeps each run's mean time per iteration for the summary.
class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const std::string name = run.benchmark_name();
      const double ms = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond   ? 1.0
                                                     : run.time_unit == benchmark::kMicrosecond ? 1e-3
                                                                                                : 1e-6);
      const std::size_t slash = name.find('/');
      const std::string engine = slash == std::string::npos ? std::string() : name.substr(slash + 1);
      if (name.rfind("BM_BareLoad", 0) == 0) g_bareMs[engine] = ms;
      if (name.rfind("BM_ViewLoad", 0) == 0) g_viewMs[engine] = ms;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  g_world = new World;
  g_world->ok = SetUpWorld(*g_world);
  if (!g_world->ok)
    std::fprintf(stderr, "the engines did not start (a display and both plugins are needed)\n");
  for (const std::string engine : {"Test", "WebKit"}) {
    benchmark::RegisterBenchmark(("BM_BareLoad/" + engine).c_str(), BM_BareLoad, engine)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(("BM_ViewLoad/" + engine).c_str(), BM_ViewLoad, engine)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
  }
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  for (const auto& [engine, view] : g_viewMs) {
    const auto bare = g_bareMs.find(engine);
    if (bare == g_bareMs.end() || bare->second <= 0) continue;
    std::printf("%s: view %.2f ms, bare facade %.2f ms, ratio %.3f, added %.2f ms (goal: ratio within 1.1)\n",
                engine.c_str(), view, bare->second, view / bare->second, view - bare->second);
  }
  benchmark::Shutdown();
  if (g_world->frame != nullptr) g_world->frame->Destroy();
  qv_test::wx_pump_pending();
  for (auto& [name, sides] : g_world->engines) sides.bare.DestroyBrowser();
  qv_bench::release_engines(g_world->plugins);
  return 0;
}
