#pragma once

// The plugin host's request dispatcher: decodes one request of the engine
// library, drives the plugin for it and sends its reply through the
// message's responder. It is the only way the engine drives the plugin.
//
//   pluginhost::request_dispatcher dispatcher(host, browsers, tests);
//   channel.set_message_handler([&](tools::ipc::imessage m) { dispatcher.dispatch(m); });
//
// Decisions beyond the catalogue:
// - Before a successful load_plugin no entry point is called:
//   get_version_summary answers the preset summary ("INVALID" names, ids 0,
//   not mobile), create_browser answers not ok, query_get not found,
//   query_set not ok; per-browser requests find no browser.
// - destroy_browser is always answered with its empty reply: at once for an
//   unknown id, otherwise once the browser was destroyed (after
//   DestroyBrowser, whose OnBrowserDestroyed sends event browser_destroyed
//   first) or dropped by the scheduler without DestroyBrowser.
// - create_browser for an id that is already in the map answers not ok and
//   creates nothing (a second record would leave the plugin a listener that
//   dies when the request returns).
// - A message too short for its fields is handled with the missing fields
//   taken as 0 and empty, the catalogue's rule.
// - A failure inside a handler (the hook library missing, an exception of
//   the plugin) is not caught here: it leaves the main loop and ends the
//   process.
//
// Threads: the main thread, inside the main loop's channel slice; the
// plugin data lock is held for the whole request.

#include "pluginhost/plugin_data.h"
#include "tools/ipc/imessage.h"

namespace pluginhost {

class host_browsers;
class host_test_commands;
class plugin_host;

class request_dispatcher {
 public:
  request_dispatcher(plugin_host& host, host_browsers& browsers, host_test_commands& tests);

  // One request (the channel's message handler).
  void dispatch(const tools::ipc::imessage& message);

 private:
  void version_summary(const tools::ipc::imessage& message, PluginData& data);
  void query_get(const tools::ipc::imessage& message, PluginData& data);
  void query_set(const tools::ipc::imessage& message, PluginData& data);

  plugin_host& host_;
  host_browsers& browsers_;
  host_test_commands& tests_;
};

}  // namespace pluginhost
