// One scroll step of a browser view over a WebKit page (its own plugrun),
// with ten guide lines over the page against the same step without guides
// (on a display: run through scripts/with-display.sh).
//
// BM_ScrollStep/<guides>: a View workspace's browser view of WebKit in its
// rulers, the page loaded; the workspace holds <guides> guides (half
// vertical, half horizontal, all inside the visible area). One iteration
// is ScrollToY between 0 and 30 pixels: the engine's page is moved, the
// rulers redrawn and the guide lines' windows moved to the new place,
// then the events that caused are handled (the X requests flushed).
//
// Printed at the end: the ratio and added microseconds of ten guides
// against none. Goal: within 1.5.

#include <benchmark/benchmark.h>
#include <gdk/gdk.h>

#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "app/workspaces/browser_engines.h"
#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/context.h"
#include "app/workspaces/guide_overlays.h"
#include "app/workspaces/workspace_view.h"
#include "engine/application_settings.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;

const CQVWorkspaceKey kKey{0, kWorkspaceModeView};

struct World {
  qv_test::page_server server{{{"/page",
                                "<html><body style='margin:0;background:#2A7F3C'>"
                                "<div style='height:3000px'>page</div></body></html>"}}};
  qv_test::scoped_env compositing{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  std::unique_ptr<qv_test::install_folder> install;
  std::unique_ptr<qvengine::IpPluginManager> manager;
  wxFrame* frame = nullptr;
  CQVBrowserViewBase* view = nullptr;
  bool ok = false;
};

World* g_world = nullptr;
std::map<long, double> g_stepUs;

bool SetUpWorld(World& world) {
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display()) return false;
  world.install = std::make_unique<qv_test::install_folder>("webkit.so");
  std::ifstream script(QV_OUTPUT_DIR "/QV.js", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
  qvengine::get_global_application_settings().page_script = tools::windows::utf8_to_utf16(bytes);
  world.manager = std::make_unique<qvengine::IpPluginManager>(qv_test::install_folder::environment());
  world.manager->LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
  if (world.manager->browser_plugins().size() != 1) return false;
  SetBrowserEngines({world.manager->browser_plugins().at(0).get()});
  CQVContext::Instance().GetTab(kKey.tab)->mode = kKey.mode;
  CQVContextData& settings = GetContextData(kKey)->settings;
  settings.SetUrl(wxString::FromUTF8(world.server.url("/page")));
  settings->automaticSize = 0;
  settings->browserHeight = 3000;
  world.frame = new wxFrame(nullptr, wxID_ANY, "scroll", wxPoint(0, 0), wxSize(900, 700));
  auto* workspace = new CQVWorkspaceView;
  workspace->Create(world.frame, wxID_ANY);
  world.frame->Show();
  if (!qv_test::wx_pump_until([&] { return world.frame->IsShownOnScreen(); }, 60000ms)) return false;
  workspace->SetContext(kKey);
  if (workspace->GetBrowserViews().size() != 1) return false;
  world.view = workspace->GetBrowserViews()[0];
  return qv_test::wx_pump_until([&] { return world.view->IsPageLoaded(); }, 60000ms);
}

void BM_ScrollStep(benchmark::State& state) {
  if (g_world == nullptr || !g_world->ok) return state.SkipWithError("no WebKit view");
  CQVGuidesContainer& guides = GetContextData(kKey)->guides;
  guides.Clear();
  for (long i = 0; i < state.range(0); ++i) {
    CQVGuidesContainer::Impl& list = i % 2 == 0 ? guides.GetXList() : guides.GetYList();
    guides.SelectOrInsert(list, static_cast<int>(60 + 40 * i));
  }
  guides.UpdatePainting();
  g_world->view->Refresh();
  qv_test::wx_pump_pending();
  if (g_world->view->GetGuideOverlays()->GetLines().size() != static_cast<std::size_t>(state.range(0)))
    return state.SkipWithError("the guide lines are not shown");
  GdkDisplay* display = gdk_display_get_default();
  int y = 0;
  for (auto _ : state) {
    y = y == 0 ? 30 : 0;
    g_world->view->ScrollToY(y);
    qv_test::wx_pump_pending();
    gdk_display_sync(display);
  }
  state.counters["guides"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ScrollStep)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const double scale = run.time_unit == benchmark::kMicrosecond   ? 1.0
                           : run.time_unit == benchmark::kMillisecond ? 1e3
                                                                      : 1e-3;
      const std::string name = run.benchmark_name();
      const long guides = std::strtol(name.substr(name.find('/') + 1).c_str(), nullptr, 10);
      g_stepUs[guides] = run.GetAdjustedRealTime() * scale;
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
    std::fprintf(stderr, "the WebKit view did not start (a display and the plugin are needed)\n");
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  if (g_stepUs.count(0) != 0 && g_stepUs.count(10) != 0 && g_stepUs[0] > 0) {
    std::printf(
        "scroll step: ten guides %.1f us, none %.1f us, ratio %.3f, added %.1f us (goal: ratio within 1.5)\n",
        g_stepUs[10], g_stepUs[0], g_stepUs[10] / g_stepUs[0], g_stepUs[10] - g_stepUs[0]);
  }
  benchmark::Shutdown();
  if (g_world->frame != nullptr) g_world->frame->Destroy();
  qv_test::wx_pump_pending();
  SetBrowserEngines({});
  if (g_world->manager) g_world->manager->ReleasePlugins();
  g_world->manager.reset();
  qvengine::get_global_application_settings().page_script.clear();
  return 0;
}
