// A live CSS change in the View workspace against the same change on one
// engine alone through the engine library (on a display: run through
// scripts/with-display.sh).
//
// One world for every run: a View workspace in a frame of this process with
// three engines, each in its own plugrun (WebKit and two test engines,
// Alpha and Beta), and below it one bare browser per engine made by its
// provider (WebKit's of the size of its view in the workspace, whose tab is
// shown); all show the same page from a server on 127.0.0.1 started here. Each iteration changes the page's
// sheet to a text with a new width of <p id="one"> (its route is the same in the test engines' fixed page),
// then asks for that element's box model (the page script's
// getBoxModelStr), which WebKit answers only after it applied the change.
//
// BM_LiveCss, one iteration: the workspace's change
// (UpdateWorkspaceStyleSheet, then the script sent to every engine of the
// workspace through its browser-view list, CQVBrowserViewList::RunJavaScript,
// until the last answer), which is the iteration's time; then, in the same
// iteration so that both sides meet the same load of the machine, the
// change on each bare browser alone (Browser::UpdateCss with the package the
// same builder makes, then the same script through the engine library,
// BrowserContent::run_script_and_wait, until its answer), kept as the
// counters <engine>_alone_ms. Only changes and answers are timed; the
// events the engines sent meanwhile are handled after each iteration. Every
// answer is checked: WebKit's must show the new width.
//
// Printed at the end: the workspace's time, the slowest engine alone, their
// ratio and the added milliseconds. Goal: ratio within 1.3.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <wx/frame.h>
#include <wx/nativewin.h>
#include <wx/panel.h>

#include <algorithm>
#include <atomic>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/utl/module_text.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_css.h"
#include "app/workspaces/workspace_view.h"
#include "engine/application_settings.h"
#include "engine/browser_content.h"
#include "engine/css_package.h"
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

constexpr CQVWorkspaceKey kKey{0, kWorkspaceModeView};
constexpr int kIterations = 100;

// The test engines' fixed page has the same routes; the server sends every
// path as text/html, which a page without a doctype takes as a sheet of its
// own site.
const char kPage[] =
    "<html><head><title>bench</title><link rel=\"stylesheet\" href=\"/site.css\"></head><body>"
    "<div id=\"top\">top</div><div id=\"middle\"><p id=\"one\">one</p><p id=\"two\">two</p></div>"
    "<div id=\"bottom\">bottom</div></body></html>";
const char kSiteCss[] = "#one { width: 100px; color: rgb(255, 0, 0) }";
const char16_t kScript[] = u"return _QV.css.getBoxModelStr(\"/html:0/body:1/div:1/p:0\");";
const wxString kScriptText = "return _QV.css.getBoxModelStr(\"/html:0/body:1/div:1/p:0\");";

// Counts readiness and completions; everything else is dropped.
class CountingListener : public qv_test::quiet_listener {
 public:
  std::atomic<int> ready{0};
  std::atomic<int> completed{0};
  void OnDocumentComplete() override { ++completed; }
  void OnBrowserReady() override { ++ready; }
};

struct Bare {
  qvengine::Browser browser;
  std::shared_ptr<CountingListener> listener = std::make_shared<CountingListener>();
  bool webkit = false;
};

struct World {
  qv_test::page_server server{{{"/page", kPage}, {"/site.css", kSiteCss}}};
  qv_test::scoped_env compositing{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  std::unique_ptr<qv_test::install_folder> install;
  std::unique_ptr<qvengine::IpPluginManager> manager;
  wxFrame* frame = nullptr;
  CQVWorkspaceView* workspace = nullptr;
  std::map<std::string, Bare> bare;  // by engine name
  std::string webkitName;
  bool ok = false;
};

World* g_world = nullptr;
int g_width = 100;
double g_workspaceMs = 0;
std::map<std::string, double> g_bareMs;

bool Until(const std::function<bool()>& condition) {
  return qv_test::wx_pump_until(condition, 60000ms);
}

std::string SheetAddress() {
  return g_world->server.url("/site.css");
}

// The next width's sheet text, and the size WebKit must then answer.
std::wstring NextSheet(std::string& size) {
  g_width = g_width == 300 ? 100 : g_width + 100;
  size = "size: " + std::to_string(g_width) + " ";
  return L"#one { width: " + std::to_wstring(g_width) + L"px; color: rgb(0, 128, 0) }";
}

bool SetUpWorld(World& world) {
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display()) return false;
  world.install = std::make_unique<qv_test::install_folder>();
  // WebKit beside the test engine in the same plugins folder.
  boost::filesystem::create_symlink(QV_OUTPUT_DIR "/plugins/webkit.so",
                                    world.install->path() / "plugins/webkit.so");
  std::ifstream script(QV_OUTPUT_DIR "/QV.js", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
  qvengine::get_global_application_settings().page_script = tools::windows::utf8_to_utf16(bytes);
  qv_test::install_folder::set_entries({"name=Alpha\nshort_name=Alpha\n", "name=Beta\nshort_name=Beta\n"});
  world.manager = std::make_unique<qvengine::IpPluginManager>(qv_test::install_folder::environment());
  world.manager->LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
  std::vector<qvengine::PluginProvider*> providers;
  for (std::size_t i = 0; i < world.manager->browser_plugins().size(); ++i)
    providers.push_back(world.manager->browser_plugins().at(i).get());
  if (providers.size() != 3) return false;
  // The program numbers its engines in name order.
  std::sort(providers.begin(), providers.end(), [](qvengine::PluginProvider* a, qvengine::PluginProvider* b) {
    return a->browser_name() < b->browser_name();
  });
  SetBrowserEngines(providers);

  CQVContext::Instance().SetCurrentTabKey(kKey.tab);
  CQVContext::Instance().GetTab(kKey.tab)->mode = kKey.mode;
  GetContextData(kKey)->settings.SetUrl(wxString::FromUTF8(world.server.url("/page")));
  GetContextData(kKey)->settings->automaticSize = 0;

  world.frame = new wxFrame(nullptr, wxID_ANY, "css", wxPoint(0, 0), wxSize(1200, 1000));
  world.workspace = new CQVWorkspaceView;
  world.workspace->Create(world.frame, wxID_ANY);
  world.workspace->SetSize(0, 0, 1200, 450);
  // The bare browsers below the workspace.
  auto* bareArea = new wxPanel(world.frame, wxID_ANY, wxPoint(0, 450), wxSize(1200, 550));
  world.frame->Show();
  if (!Until([&] { return world.frame->IsShownOnScreen(); })) return false;
  world.workspace->SetContext(kKey);
  if (world.workspace->GetBrowserViews().size() != 3) return false;
  if (!Until([&] {
        for (CQVBrowserViewBase* view : world.workspace->GetBrowserViews())
          if (!view->IsBrowserCreated() || !view->IsPageLoaded()) return false;
        return true;
      }))
    return false;

  // WebKit's tab shown, and its bare browser of the same size in a window
  // of the size of the view's client area; the test engines' bare browsers
  // small beneath it (their tabs are hidden).
  const tools::module_wstring url = tools::windows::utf8_to_utf16(world.server.url("/page"));
  CQVWorkspaceViewTabbedView* tabs = world.workspace->GetTabbedView();
  int testEngines = 0;
  for (CQVBrowserViewBase* view : world.workspace->GetBrowserViews()) {
    qvengine::PluginProvider* provider = GetBrowserEngine(view->GetEngineIndex());
    const std::string name = qv_test::narrow(provider->browser_name());
    Bare& bare = world.bare[name];
    bare.webkit = name != "Alpha" && name != "Beta";
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_show(fixed);
    auto* native = new wxNativeWindow(bareArea, wxID_ANY, fixed);
    wxSize browser(200, 80);
    if (bare.webkit) {
      world.webkitName = name;
      tabs->ActivateTab(tabs->FindEngineTab(view->GetEngineIndex()));
      browser = view->GetBrowserSize();
      const wxSize client = view->GetClientSize();
      native->SetSize(0, 0, client.x, std::min(client.y, 440));
    } else {
      native->SetSize(200 * testEngines++, 450, browser.x, browser.y);
    }
    provider->create_browser(fixed, {0, 0, browser.x, browser.y}, bare.listener, bare.browser);
    if (!Until([&] { return bare.listener->ready == 1; })) return false;
    bare.browser.LoadUri(url);
    if (!Until([&] { return bare.listener->completed > 0 && bare.browser.IsJsReady(); })) return false;
  }
  return !world.webkitName.empty();
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// One change in the workspace: the seconds until every engine answered the
// script sent after it; negative with a reason in error when an engine did
// not answer, or WebKit's answer does not show the change.
double WorkspaceChange(const css::CssStyleSheetAddress& sheet, std::string& error) {
  CQVBrowserViewList& browsers = GetViewLists(kKey)->browserViews;
  const wxString webkit = wxString::FromUTF8(g_world->webkitName);
  std::string size;
  const std::wstring text = NextSheet(size);
  std::vector<std::pair<wxString, wxString>> answers;
  const Clock::time_point start = Clock::now();
  UpdateWorkspaceStyleSheet(sheet, text.c_str());
  browsers.RunJavaScript(kScriptText, "All", answers);
  const double seconds = Seconds(Clock::now() - start);
  if (answers.size() != 3) {
    error = "an engine of the workspace did not answer";
    return -1;
  }
  for (const auto& [answer, engine] : answers) {
    if (engine == webkit && !answer.StartsWith(size)) {
      error = "the workspace's WebKit answered " + answer.ToStdString();
      return -1;
    }
  }
  return seconds;
}

// The same change on one bare browser through the engine library.
double BareChange(Bare& bare, const css::CssStyleSheetAddress& sheet, std::string& error) {
  std::string size;
  const std::wstring text = NextSheet(size);
  const Clock::time_point start = Clock::now();
  bare.browser.UpdateCss(
      css::prepare_update_css(sheet, utl::ToUtf16As<tools::module_wstring>(wxString(text))));
  const tools::module_wstring answer = bare.browser.GetContent()->run_script_and_wait(kScript);
  const double seconds = Seconds(Clock::now() - start);
  if (answer.empty() || (bare.webkit && qv_test::narrow(answer).rfind(size, 0) != 0)) {
    error = "a bare browser answered \"" + qv_test::narrow(answer) + "\"";
    return -1;
  }
  return seconds;
}

// The iteration time is the workspace's; each engine alone is measured in
// the same iteration, right after it, so that both sides see the same load
// of the machine.
void BM_LiveCss(benchmark::State& state) {
  if (g_world == nullptr || !g_world->ok) return state.SkipWithError("no engines");
  const css::CssStyleSheetAddress sheet(tools::windows::utf8_to_utf16(SheetAddress()));
  double workspace = 0;
  std::map<std::string, double> alone;
  std::string error;
  for (auto _ : state) {
    const double seconds = WorkspaceChange(sheet, error);
    if (seconds < 0) return state.SkipWithError(error.c_str());
    state.SetIterationTime(seconds);
    workspace += seconds;
    for (auto& [engine, bare] : g_world->bare) {
      const double bareSeconds = BareChange(bare, sheet, error);
      if (bareSeconds < 0) return state.SkipWithError(error.c_str());
      alone[engine] += bareSeconds;
    }
    // The engines' reports of the meantime, untimed.
    qv_test::wx_pump_pending();
  }
  const double n = static_cast<double>(state.iterations());
  g_workspaceMs = workspace * 1000.0 / n;
  for (const auto& [engine, seconds] : alone) {
    g_bareMs[engine] = seconds * 1000.0 / n;
    state.counters[engine.substr(0, engine.find(' ')) + "_alone_ms"] = g_bareMs[engine];
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  g_world = new World;
  g_world->ok = SetUpWorld(*g_world);
  if (!g_world->ok)
    std::fprintf(stderr, "the engines did not start (a display and both plugins are needed)\n");
  benchmark::RegisterBenchmark("BM_LiveCss", BM_LiveCss)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kIterations);
  benchmark::RunSpecifiedBenchmarks();
  std::string slowest;
  for (const auto& [engine, ms] : g_bareMs)
    if (slowest.empty() || ms > g_bareMs[slowest]) slowest = engine;
  if (!slowest.empty() && g_workspaceMs > 0) {
    const double alone = g_bareMs[slowest];
    std::printf(
        "live CSS change in the workspace %.3f ms, %s alone %.3f ms: ratio %.3f, added %.3f ms (goal: ratio "
        "within 1.3)\n",
        g_workspaceMs, slowest.c_str(), alone, g_workspaceMs / alone, g_workspaceMs - alone);
  }
  benchmark::Shutdown();
  if (g_world->frame != nullptr) g_world->frame->Destroy();
  qv_test::wx_pump_pending();
  for (auto& [name, bare] : g_world->bare) bare.browser.DestroyBrowser();
  SetBrowserEngines({});
  if (g_world->manager) g_world->manager->ReleasePlugins();
  g_world->manager.reset();
  qvengine::get_global_application_settings().page_script.clear();
  return 0;
}
