#pragma once

// The plugin host's records: PluginData, the one central record (reached only
// through the exclusive accessor of its recursive lock), and PluginBrowser,
// one per browser of the host.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "plugin_api/hook_listener.h"
#include "plugin_api/plugin_interface.h"
#include "tools/ipc/responder.h"
#include "tools/module_string.h"

struct _GtkWidget;

namespace pluginhost {

class answer_state;
class plugin_host;
class PlugRunListener;
class PlugRunHookListener;

// Browser states.
enum browser_state : int {
  state_created = 1,
  state_ready = 2,
  state_closing = 3,
  state_destroyed = 4,
  state_new = 5
};

// One browser. Owned (shared) by the browser map, then by the waiting list,
// then by the due list of PluginData. handle and state are written by the
// plugin's threads through the listener, so they are atomic; state moves by
// compare-and-exchange so that a report of the plugin is never overwritten.
struct PluginBrowser {
  std::atomic<int> handle{-1};
  int id = -1;
  std::atomic<int> state{state_new};
  plugin_host* host = nullptr;
  std::shared_ptr<PlugRunListener> listener;
  plugin_api::PluginApi api{};
  // The embedder (a GtkPlug in the engine's socket, with our reference);
  // null without a display. Its hook listener, and whether it is registered
  // with the input hook library (browser_embedding.h).
  struct _GtkWidget* embedder = nullptr;
  std::shared_ptr<PlugRunHookListener> hookListener;
  bool registered = false;
  // The main program's view (an X window id), against which panning clamps.
  std::uint32_t guiView = 0;
  // Last value given to EnableBrowserFocus through the hook listener, and
  // when it last became true (steady clock, in its own ticks).
  std::atomic<bool> focused{false};
  std::atomic<std::int64_t> focusGivenAt{0};

  // Geometry, under geometryLock.
  std::mutex geometryLock;
  int x = 0, y = 0, width = 0, height = 0;
  int baseX = 0, baseY = 0;
  int docLimitWidth = 0, docLimitHeight = 0;

  // Answers still owed when the browser ends (under the plugin data lock):
  // request destroy_browser replies, sent once the browser is destroyed, and the script
  // and page-size answers the plugin has not given, answered empty.
  std::vector<tools::ipc::responder> destroyReplies;
  std::vector<std::weak_ptr<answer_state>> pendingAnswers;

  // Keeps an answer the plugin still owes (dropping those already given).
  void owe_answer(const std::shared_ptr<answer_state>& answer) {
    for (auto it = pendingAnswers.begin(); it != pendingAnswers.end();) {
      it = it->expired() ? pendingAnswers.erase(it) : it + 1;
    }
    pendingAnswers.push_back(answer);
  }

  // Moves the state from expected to desired; false when it was not expected.
  bool move_state(int expected, int desired) { return state.compare_exchange_strong(expected, desired); }
};

using browser_ptr = std::shared_ptr<PluginBrowser>;

struct PluginData {
  plugin_api::ApplicationSettings settings;
  tools::module_wstring pluginPath;
  tools::module_string initParameters;
  tools::module_wstring pluginFolder;
  // The plugin library (never closed, see plugin_binding.h); null until a
  // library was loaded.
  void* pluginModule = nullptr;
  bool mobile = false;
  bool hookClick = true;
  std::uint32_t guiThreadId = 0;
  plugin_api::PluginApi api{};
  // A request load_plugin has succeeded: entry points may be called.
  bool loaded = false;
  std::map<int, browser_ptr> browsers;
  std::list<browser_ptr> waiting;
  std::list<browser_ptr> due;
};

}  // namespace pluginhost
