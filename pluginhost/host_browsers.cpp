/*
 * Keeps each browser in one of three places in the plugin data: the map while in use, the waiting
 * list once its destruction is asked for, and the due list once the plugin may be told to destroy
 * it. destroy and schedule_pass move browsers along, and destroy_due empties the last list. The
 * embedder follows the same path: registered in create, parked when the browser leaves the map for
 * the waiting list, released at the end. The lists share ownership, so a record lives until its
 * last list drops it.
 */
#include "pluginhost/host_browsers.h"

#include <memory>

#include "pluginhost/answer_sinks.h"
#include "pluginhost/browser_embedding.h"
#include "pluginhost/input_window_ops.h"
#include "pluginhost/plugrun_hook_listener.h"
#include "pluginhost/plugrun_listener.h"

namespace pluginhost {

host_browsers::host_browsers(plugin_host& host, const plugin_loader& loader, bool hasDisplay)
    : host_(host), loader_(loader), hasDisplay_(hasDisplay) {}

browser_ptr host_browsers::find(PluginData& data, int id) {
  auto found = data.browsers.find(id);
  return found == data.browsers.end() ? nullptr : found->second;
}

bool host_browsers::create(const qvengine::create_browser_record& request, PluginData& data) {
  if (data.browsers.count(request.browser_id)) return false;
  auto browser = std::make_shared<PluginBrowser>();
  browser->host = &host_;
  browser->id = request.browser_id;
  browser->listener = std::make_shared<PlugRunListener>(*browser);
  std::shared_ptr<input_window_ops> inputOps = make_input_window_ops(hasDisplay_);
  browser->hookListener =
      std::make_shared<PlugRunHookListener>(data.hookClick, browser, data.mobile, inputOps);
  browser->guiView = static_cast<std::uint32_t>(request.gui_view_window);
  browser->api = data.api;
  browser->state = state_created;
  // The embedder plugs into the engine's socket; without a display the
  // plugin gets no widget.
  if (hasDisplay_)
    browser->embedder =
        make_embedder(static_cast<std::uint32_t>(request.embedding_window), request.width, request.height);
  inputOps->watch_input(browser->embedder);
  // From here a failure has two things to undo, this registration and the map entry below; the
  // failure path at the end of create does both.
  register_embedder(*browser, loader_.hook());
  data.browsers.emplace(browser->id, browser);
  PlugRunListener* listener = browser->listener.get();
  if (data.api.CreateBrowser(browser->embedder, {request.x, request.y, request.width, request.height},
                             listener, listener))
    return true;
  // A browser the plugin did not make would stay in its first state and
  // keep the host from draining at shut-down: it goes at once.
  data.browsers.erase(browser->id);
  // The local pointer still owns the record after the erase, so the embedder can be released
  // through it.
  release_embedder(*browser, loader_.hook());
  return false;
}

void host_browsers::destroy(int id, const tools::ipc::responder& reply, PluginData& data) {
  browser_ptr browser = find(data, id);
  if (!browser) {
    if (reply) reply.respond(tools::ipc::omessage());
    return;
  }
  // The reply is kept with the browser until finish sends it. A second destroy_browser for the
  // same id no longer finds it in the map and is answered at once, even while the browser still
  // waits.
  if (reply) browser->destroyReplies.push_back(reply);
  park_embedder(*browser, loader_.hook());
  data.waiting.push_back(browser);
  data.browsers.erase(id);
}

// The lock is held through the call into the plugin, so concurrent moves reach it in the order
// they were stored. Stored values exclude the base offset: with x 10 and baseX 100, a relative
// move by 5 stores 15 and tells the plugin 115.
void host_browsers::reposition(PluginBrowser& browser, plugin_api::browser_rect rect, bool relative,
                               bool force) {
  std::lock_guard<std::mutex> geometry(browser.geometryLock);
  bool sizeChanged, originChanged;
  if (relative) {
    sizeChanged = rect.width != 0 || rect.height != 0;
    originChanged = rect.x != 0 || rect.y != 0;
    browser.x += rect.x;
    browser.y += rect.y;
    browser.width += rect.width;
    browser.height += rect.height;
  } else {
    sizeChanged = rect.width != browser.width || rect.height != browser.height;
    originChanged = rect.x != browser.x || rect.y != browser.y;
    browser.x = rect.x;
    browser.y = rect.y;
    browser.width = rect.width;
    browser.height = rect.height;
  }
  if (!sizeChanged && !originChanged && !force) return;
  browser.api.SetPositionAndSize(
      browser.handle, {browser.x + browser.baseX, browser.y + browser.baseY, browser.width, browser.height},
      0);
}

// The plugin's browser goes before the embedder it was created in. With the plugin no longer
// loaded, its call is skipped, but the embedder is still released and the owed replies are still
// sent.
void host_browsers::destroy_due(PluginData& data) {
  for (const browser_ptr& browser : data.due) {
    if (data.loaded) data.api.DestroyBrowser(browser->handle);
    release_embedder(*browser, loader_.hook());
    finish(*browser);
  }
  data.due.clear();
}

// While quitting, the pass that empties the map returns false even if every browser leaves in it;
// a later pass that finds both map and waiting list empty returns true. The due list is not part
// of that result.
bool host_browsers::schedule_pass(PluginData& data, bool quitting) {
  if (quitting) {
    if (!data.browsers.empty()) {
      for (auto& entry : data.browsers) {
        park_embedder(*entry.second, loader_.hook());
        data.waiting.push_back(entry.second);
      }
      data.browsers.clear();
    } else if (data.waiting.empty()) {
      return true;
    }
  }
  for (auto it = data.waiting.begin(); it != data.waiting.end();) {
    PluginBrowser& browser = **it;
    // Leaving state_ready here is what earns a browser its place in the due list, so it is queued
    // for DestroyBrowser once.
    if (browser.move_state(state_ready, state_closing)) {
      data.due.push_back(*it);
      it = data.waiting.erase(it);
    } else if (browser.state == state_created || browser.state == state_closing) {
      ++it;
    } else {
      // Destroyed by the plugin already, or never created: it leaves
      // without DestroyBrowser, but its destroy_browser is still answered.
      release_embedder(browser, loader_.hook());
      finish(browser);
      it = data.waiting.erase(it);
    }
  }
  return false;
}

// Every embedder is released before the first list is cleared, while all records are still owned.
void host_browsers::release_all(PluginData& data) {
  for (auto& entry : data.browsers) release_embedder(*entry.second, loader_.hook());
  for (auto& browser : data.waiting) release_embedder(*browser, loader_.hook());
  for (auto& browser : data.due) release_embedder(*browser, loader_.hook());
  data.browsers.clear();
  data.waiting.clear();
  data.due.clear();
}

// Answers whose object is already gone are skipped. A reply that throws does not keep the
// remaining ones from being sent, and both lists end empty, so another call would send nothing.
void host_browsers::finish(PluginBrowser& browser) {
  for (const auto& weak : browser.pendingAnswers) {
    if (auto answer = weak.lock()) answer->answer_empty();
  }
  browser.pendingAnswers.clear();
  tools::ipc::omessage empty;
  for (const tools::ipc::responder& reply : browser.destroyReplies) {
    try {
      reply.respond(empty);
    } catch (...) {
    }
  }
  browser.destroyReplies.clear();
}

}  // namespace pluginhost
