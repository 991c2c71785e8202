#pragma once

// The worlds of the benchmarks that set a workspace's browser views beside
// bare browsers of the same engines: each engine in its own plugrun, WebKit
// beside the test engine in one install folder, the page script of the
// program given to every browser.
//
//   qv_bench::engines engines;
//   if (!qv_bench::load_engines(engines, {"short_name=Test\n"}, 2)) ...
//   ...
//   qv_bench::release_engines(engines);

#include <gtk/gtk.h>

#include <wx/frame.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/workspaces/context.h"
#include "app/workspaces/workspace_view.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/quiet_listener.h"
#include "tests/support/scoped_env.h"

namespace qv_bench {

// Pumps the wx events until condition holds; false after a minute.
bool until(const std::function<bool()>& condition);

// Counts readiness and completions; everything else is dropped.
class counting_listener : public qv_test::quiet_listener {
 public:
  std::atomic<int> ready{0};
  std::atomic<int> completed{0};
  void OnDocumentComplete() override { ++completed; }
  void OnBrowserReady() override { ++ready; }
};

// The plugins of a fresh install folder.
struct engines {
  std::unique_ptr<qv_test::install_folder> install;
  std::unique_ptr<qvengine::IpPluginManager> manager;
  std::vector<qvengine::PluginProvider*> providers;  // as the manager loaded them
};

// Starts the wx application, makes the install folder with WebKit beside
// the test engine (whose browser entries are given), gives the program's
// page script to every browser and loads the plugins. False without a
// display, or when other than expected providers were loaded.
bool load_engines(engines& engines, const std::vector<std::string>& entries, std::size_t expected);

// Forgets the program's engines, releases the plugins and the page script.
// The browsers are to be destroyed before.
void release_engines(engines& engines);

// The CSS benchmarks' page: #one's width in the sheet /site.css; the test
// engines' fixed page has the same routes. The server sends every path as
// text/html, which a page without a doctype takes as a sheet of its own
// site.
extern const char kCssPage[];
extern const char kCssSiteSheet[];

// A bare browser of one engine.
struct bare_browser {
  qvengine::Browser browser;
  std::shared_ptr<counting_listener> listener = std::make_shared<counting_listener>();
  bool webkit = false;
};

// A View workspace in a frame of this process with three engines (WebKit
// and two test engines, Alpha and Beta), and a bare browser per engine
// below it; all show the CSS page from a server on 127.0.0.1. WebKit's tab
// is shown, its bare browser of the same size in a window of the size of
// the view's client area; the test engines' bare browsers small beneath it.
struct css_world {
  static constexpr CQVWorkspaceKey kKey{0, kWorkspaceModeView};
  qv_test::page_server server{{{"/page", kCssPage}, {"/site.css", kCssSiteSheet}}};
  qv_test::scoped_env compositing{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  engines plugins;
  wxFrame* frame = nullptr;
  CQVWorkspaceView* workspace = nullptr;
  std::map<std::string, bare_browser> bare;  // by engine name
  std::string webkitName;
  bool ok = false;
};

// Makes the world; false when an engine did not start or load the page.
bool set_up_css_world(css_world& world);

// Destroys the frame and the bare browsers, and releases the engines.
void tear_down_css_world(css_world& world);

}  // namespace qv_bench
