// One committed property edit in the CSS tab's rule tree until WebKit's
// computed style shows it, against the same sheet text sent by a bare
// script to a bare WebKit browser through the engine library (on a
// display: run through scripts/with-display.sh).
//
// One world for every run, as the workspace CSS benchmark makes it: a View
// workspace in a frame of this process with three engines, each in its own
// plugrun (WebKit and two test engines), and a bare browser per engine
// below it; all show the same page from a server on 127.0.0.1. The tree
// shows a sheet of the page's address read from a text of 10 KiB or 1 MiB
// holding #one's width among other rules.
//
// Each iteration opens the width's edit and types a new width (untimed),
// then times the commit (the model, the undo command, the sheet's whole
// text to every engine of the workspace) and WebKit's answer to a script
// that reads the computed width, checked to be the new one. In the same
// iteration the bare WebKit browser gets the sheet's text as it then
// stands: the package built from the text, Browser::UpdateCss and the same
// script through BrowserContent::run_script_and_wait, checked likewise.
//
// Printed: both times per sheet size and their ratio (goal: within 1.3 for
// 10 KiB; 1 MiB reported).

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

#include <wx/textctrl.h>
#include "app/controls/resource_images.h"
#include "app/utl/module_text.h"
#include "app/webtools/web_tool_css_tree_view.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/context.h"
#include "app/workspaces/run_javascript_sync.h"
#include "app/workspaces/workspace_css.h"
#include "app/workspaces/workspace_view.h"
#include "engine/application_settings.h"
#include "engine/browser_content.h"
#include "engine/css_package.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "halcyne/css/css_style_sheet.h"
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
constexpr int kIterations = 20;

const char kPage[] =
    "<html><head><title>bench</title><link rel=\"stylesheet\" href=\"/site.css\"></head><body>"
    "<div id=\"top\">top</div><div id=\"middle\"><p id=\"one\">one</p><p id=\"two\">two</p></div>"
    "<div id=\"bottom\">bottom</div></body></html>";
const char kSiteCss[] = "#one { width: 100px; color: rgb(255, 0, 0) }";
const char16_t kScript[] = u"return getComputedStyle(document.getElementById(\"one\")).width;";

// The tree without usage counting (the statistics are not started here).
class Tree : public CQVWebToolCssTreeView {
 public:
  void OnCssChanged() override {}
};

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

bool Until(const std::function<bool()>& condition) {
  return qv_test::wx_pump_until(condition, 60000ms);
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

// A sheet of about bytes: #one's width first, then rules that match
// nothing.
std::string MakeSheet(std::size_t bytes) {
  std::string text = "#one { width: 100px; color: rgb(0, 128, 0) }\n";
  for (int n = 0; text.size() < bytes; ++n) {
    text += ".c" + std::to_string(n) + " > a:hover { color: #" + std::to_string(100000 + n % 800000) +
            "; margin: 1px 2px; padding: " + std::to_string(n % 30) + "px; display: block }\n";
  }
  return text;
}

std::map<long, std::pair<double, double>> g_results;  // bytes -> (tree ms, bare ms)

void BM_TreeEdit(benchmark::State& state) {
  if (g_world == nullptr || !g_world->ok) return state.SkipWithError("no engines");
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  auto sheet = css::CssStyleSheet::create(
      css::CssStyleSheetAddress(tools::windows::utf8_to_utf16(g_world->server.url("/site.css"))),
      utl::ToUtf16As<tools::module_wstring>(wxString::FromUTF8(MakeSheet(bytes))));
  auto* frame = new wxFrame(g_world->frame, wxID_ANY, "tree", wxPoint(800, 0), wxSize(380, 300));
  auto* tree = new Tree();
  tree->Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(380, 300));
  frame->Show();
  tree->ShowStyleSheet(sheet.get());
  const HTREEITEM width = tree->PropertyItemAt(0, 0);
  CQVBrowserViewBase* webkitView = nullptr;
  for (CQVBrowserViewBase* view : g_world->workspace->GetBrowserViews()) {
    if (qv_test::narrow(GetBrowserEngine(view->GetEngineIndex())->browser_name()) == g_world->webkitName)
      webkitView = view;
  }
  Bare& bare = g_world->bare[g_world->webkitName];
  double treeSeconds = 0, bareSeconds = 0;
  int px = 100;
  for (auto _ : state) {
    px = px >= 400 ? 101 : px + 1;
    const std::string expected = std::to_string(px) + "px";
    tree->BeginEdit(width);
    tree->GetTreeCtrl()->GetEditControl()->ChangeValue(wxString::Format("width:%dpx", px));
    Clock::time_point start = Clock::now();
    tree->CommitEdit();
    const std::string answer = qv_test::narrow(RunJavaScriptSync(webkitView->GetBrowser(), kScript));
    const double seconds = Seconds(Clock::now() - start);
    if (answer != expected) return state.SkipWithError(("the workspace's WebKit answered " + answer).c_str());
    state.SetIterationTime(seconds);
    treeSeconds += seconds;

    const tools::module_wstring text = sheet->content_as_string(false);
    start = Clock::now();
    bare.browser.UpdateCss(css::prepare_update_css(sheet->address(), text));
    const std::string bareAnswer = qv_test::narrow(bare.browser.GetContent()->run_script_and_wait(kScript));
    bareSeconds += Seconds(Clock::now() - start);
    if (bareAnswer != expected)
      return state.SkipWithError(("the bare WebKit answered " + bareAnswer).c_str());
    qv_test::wx_pump_pending();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bareSeconds * 1000 / n;
  g_results[static_cast<long>(bytes)] = {treeSeconds * 1000 / n, bareSeconds * 1000 / n};
  tree->ShowStyleSheet(nullptr);
  frame->Destroy();
  qv_test::wx_pump_pending();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SetResourceFolder(QV_OUTPUT_DIR "/data");
  g_world = new World;
  g_world->ok = SetUpWorld(*g_world);
  if (!g_world->ok)
    std::fprintf(stderr, "the engines did not start (a display and both plugins are needed)\n");
  benchmark::RegisterBenchmark("BM_TreeEdit", BM_TreeEdit)
      ->Arg(10 << 10)
      ->Arg(1 << 20)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kIterations);
  benchmark::RunSpecifiedBenchmarks();
  for (const auto& [bytes, times] : g_results) {
    std::printf(
        "%ld KiB sheet: committed edit to WebKit's computed style %.3f ms, bare WebKit %.3f ms: ratio "
        "%.3f%s\n",
        bytes >> 10, times.first, times.second, times.first / times.second,
        bytes == (10 << 10) ? " (goal: within 1.3)" : "");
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
