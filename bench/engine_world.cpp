/*
 * Sets up and takes down the engine processes, windows and pages that a benchmark measures.
 * Loading fills an install folder, hands over the page script and keeps raw pointers to the loaded
 * providers; the CSS world then registers those providers, builds a workspace over them and starts
 * one bare browser per provider. Progress depends on pumping events, so each asynchronous step is
 * followed by a bounded wait, and a failed wait ends the set-up with false. The script, the engine
 * list and the current tab are process-wide, so worlds should not overlap.
 */
#include "bench/engine_world.h"

#include <wx/nativewin.h>
#include <wx/panel.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <fstream>
#include <iterator>

#include "app/workspaces/browser_engines.h"
#include "app/workspaces/browser_view_base.h"
#include "engine/application_settings.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace qv_bench {

using namespace std::chrono_literals;

// The sheet's href has to match the route under which css_world serves kCssSiteSheet.
const char kCssPage[] =
    "<html><head><title>bench</title><link rel=\"stylesheet\" href=\"/site.css\"></head><body>"
    "<div id=\"top\">top</div><div id=\"middle\"><p id=\"one\">one</p><p id=\"two\">two</p></div>"
    "<div id=\"bottom\">bottom</div></body></html>";
const char kCssSiteSheet[] = "#one { width: 100px; color: rgb(255, 0, 0) }";

// The minute counts per call: set_up_css_world can make eight such waits, one for the frame, one
// for the views and two for each of three bare browsers.
bool until(const std::function<bool()>& condition) {
  return qv_test::wx_pump_until(condition, 60000ms);
}

bool load_engines(engines& engines, const std::vector<std::string>& entries, std::size_t expected) {
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display()) return false;
  engines.install = std::make_unique<qv_test::install_folder>();
  // WebKit beside the test engine in the same plugins folder.
  boost::filesystem::create_symlink(QV_OUTPUT_DIR "/plugins/webkit.so",
                                    engines.install->path() / "plugins/webkit.so");
  std::ifstream script(QV_OUTPUT_DIR "/QV.js", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
  qvengine::get_global_application_settings().page_script = tools::windows::utf8_to_utf16(bytes);
  qv_test::install_folder::set_entries(entries);
  engines.manager = std::make_unique<qvengine::IpPluginManager>(qv_test::install_folder::environment());
  engines.manager->LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
  // These pointers are borrowed from the manager and must not be used once it has released its
  // plugins.
  engines.providers.clear();
  for (std::size_t i = 0; i < engines.manager->browser_plugins().size(); ++i)
    engines.providers.push_back(engines.manager->browser_plugins().at(i).get());
  return engines.providers.size() == expected;
}

void release_engines(engines& engines) {
  // The program's list goes first because it holds raw provider pointers. The null check lets this
  // run after a load that stopped before making the manager.
  SetBrowserEngines({});
  if (engines.manager) engines.manager->ReleasePlugins();
  engines.manager.reset();
  qvengine::get_global_application_settings().page_script.clear();
}

bool set_up_css_world(css_world& world) {
  constexpr CQVWorkspaceKey kKey = css_world::kKey;
  if (!load_engines(world.plugins, {"name=Alpha\nshort_name=Alpha\n", "name=Beta\nshort_name=Beta\n"}, 3))
    return false;
  // A copy is sorted, so plugins.providers keeps the load order.
  std::vector<qvengine::PluginProvider*> providers = world.plugins.providers;
  // The program numbers its engines in name order.
  std::sort(providers.begin(), providers.end(), [](qvengine::PluginProvider* a, qvengine::PluginProvider* b) {
    return a->browser_name() < b->browser_name();
  });
  SetBrowserEngines(providers);

  // The tab's mode and address must be in place before SetContext below makes the views from this
  // key.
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
  if (!until([&] { return world.frame->IsShownOnScreen(); })) return false;
  world.workspace->SetContext(kKey);
  if (world.workspace->GetBrowserViews().size() != 3) return false;
  if (!until([&] {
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
    // The map entry is made here with its listener, and std::map never moves its entries, so the
    // reference stays valid as later engines are added.
    bare_browser& bare = world.bare[name];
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
      // The first test engine lands at x 0, the second at x 200. Starting at y 450 clears WebKit's
      // window, whose height is capped at 440, and 450 + 80 still fits the panel's 550.
      native->SetSize(200 * testEngines++, 450, browser.x, browser.y);
    }
    provider->create_browser(fixed, {0, 0, browser.x, browser.y}, bare.listener, bare.browser);
    if (!until([&] { return bare.listener->ready == 1; })) return false;
    bare.browser.LoadUri(url);
    if (!until([&] { return bare.listener->completed > 0 && bare.browser.IsJsReady(); })) return false;
  }
  return !world.webkitName.empty();
}

void tear_down_css_world(css_world& world) {
  // Destroy only schedules a frame's deletion, so the pump below lets the views go before their
  // plugins are released. A world whose set-up failed early passes through here too, with a null
  // frame or an empty map.
  if (world.frame != nullptr) world.frame->Destroy();
  world.frame = nullptr;
  qv_test::wx_pump_pending();
  for (auto& [name, bare] : world.bare) bare.browser.DestroyBrowser();
  release_engines(world.plugins);
}

}  // namespace qv_bench
