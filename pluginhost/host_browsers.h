#pragma once

// The browsers of the plugin host: creating them in the plugin inside an
// embedder plugged into the engine's socket, repositioning them, and their
// two-stage destruction. Request destroy_browser moves a browser from the
// map to the waiting list; the destruction scheduler moves a waiting browser
// that became ready to the due list; the main loop destroys the due ones.
// Every browser leaves having answered what it still owes (empty script and
// page size answers, the replies of destroy_browser).
//
//   pluginhost::host_browsers browsers(host, loader, hasDisplay);
//   auto data = host.plugin_data();
//   bool ok = browsers.create(request, *data);
//   ...
//   browsers.destroy_due(*data);          // main loop, every pass
//
// Threads: every call takes the plugin data the caller holds locked (its
// accessor): the main thread for requests and the due destructions, the
// destruction scheduler's thread for its passes.

#include "engine/catalogue/catalogue_messages.h"
#include "plugin_api/plugin_types.h"
#include "pluginhost/plugin_data.h"
#include "pluginhost/plugin_loader.h"
#include "tools/ipc/responder.h"

namespace pluginhost {

class plugin_host;

class host_browsers {
 public:
  // host sends the browsers' events; loader holds the hook library the
  // embedders are registered with.
  host_browsers(plugin_host& host, const plugin_loader& loader, bool hasDisplay);

  // The browser of id in the map; null when unknown.
  static browser_ptr find(PluginData& data, int id);

  // Request create_browser: false (nothing made) for an id already in the
  // map or when the plugin did not make the browser.
  bool create(const qvengine::create_browser_record& request, PluginData& data);

  // Request destroy_browser: the browser moves to the waiting list, and
  // reply (when there is one) is answered once it is gone; an unknown id is
  // answered at once.
  void destroy(int id, const tools::ipc::responder& reply, PluginData& data);

  // Moves the plugin's browser: to rect, or by rect when relative; nothing
  // when neither size nor origin changed unless forced. The base offset is
  // added to the position the plugin is told.
  static void reposition(PluginBrowser& browser, plugin_api::browser_rect rect, bool relative, bool force);

  // The main loop's step: DestroyBrowser for every due browser, in order.
  void destroy_due(PluginData& data);

  // One pass of the destruction scheduler. While quitting, every browser of
  // the map is parked and waits first. Returns true once quitting and
  // nothing is left to wait for.
  bool schedule_pass(PluginData& data, bool quitting);

  // The host ends: every browser still held goes without further calls
  // into the plugin (unregistered before release, so the hook never calls a
  // freed listener).
  void release_all(PluginData& data);

 private:
  // Sends what a browser still owes.
  static void finish(PluginBrowser& browser);

  plugin_host& host_;
  const plugin_loader& loader_;
  const bool hasDisplay_;
};

}  // namespace pluginhost
