#pragma once

// One browser engine: one browser entry of one plugin library, run in its own
// plugin host process and driven over its own channel.
//
//   // The plugin manager, on the user-interface thread:
//   auto provider = std::make_shared<qvengine::PluginProvider>(start);   // returns at once
//   startup_work.wait();                  // every provider ready or given up
//   if (provider->ready()) ribbon.add(provider->browser_name(), provider->browser_icon(32));
//
//   qvengine::Browser browser;
//   provider->create_browser(view_container, {0, 0, 800, 600}, view_listener, browser);
//   browser.LoadUri(u"http://example.test/");   // load_uri; navigate and document_complete follow
//
// The provider owns the parts that do the work and keeps the interface the
// rest of the library and the program call:
//   provider_parking           the parking window (parking_window.h)
//   provider_queries           capability queries to the host (provider_queries.h)
//   provider_startup           the start-up conversation, names, icons and
//                              flags (provider_startup.h)
//   provider_receiver          the receive thread (provider_receiver.h)
//   provider_browsers          the browsers, their requests and the host's
//                              events (provider_browsers.h)
//   provider_condition_target  the document engine's view of this engine
//                              (provider_condition_target.h)
// Each header names the threads of its part.
//
// Threads: construction, destruction and the getters on the user-interface
// thread (the getters of names, icons and flags only once ready); the
// process status on any thread, without a lock.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>

#include <boost/function.hpp>

#include "engine/engine_export.h"
#include "engine/parking_window.h"
#include "engine/process_status.h"
#include "engine/process_status_source.h"
#include "engine/provider_browsers.h"
#include "engine/provider_condition_target.h"
#include "engine/provider_icon.h"
#include "engine/provider_queries.h"
#include "engine/provider_receiver.h"
#include "engine/provider_startup.h"
#include "plugin_api/plugin_types.h"
#include "tools/fiber_host.h"
#include "tools/ipc/channel_manager.h"
#include "tools/module_string.h"
#include "tools/task_queue.h"

struct _GtkWidget;

namespace qvengine {

class Browser;
class IpEmbeddingWindow;
class plugin_process;
class plugin_process_registry;

class QVENGINE_API PluginProvider final : public process_status_source {
 public:
  using flags_t = provider_flags;

  // Starts the host and the start-up conversation; returns at once.
  explicit PluginProvider(provider_start start);
  PluginProvider(const PluginProvider&) = delete;
  PluginProvider& operator=(const PluginProvider&) = delete;
  ~PluginProvider();

  // True once the start-up completed; read after the start-up work was
  // released.
  bool ready() const;

  tools::module_wstring browser_name() const;
  tools::module_wstring short_browser_name() const;
  bool is_mobile_browser() const;
  // Size 16 or 32; any other size, or a missing icon, null. The provider
  // keeps ownership.
  const provider_icon* browser_icon(int size) const;
  const flags_t& flags() const;

  process_status::E process_status() const override;
  bool is_process_running() const;
  // The watchdog's fiber host (one period of 1 second); the registry must
  // still exist.
  tools::fiber_host& fiber_host() const;
  // Throws std::runtime_error "IPC channel is not available" without a channel.
  tools::ipc::channel_manager& ipc_channel() const;
  tools::module_wstring debug_name() const;
  // The host program this provider runs (or would run).
  const tools::module_wstring& host_path() const;
  // The host's pid; -1 when no host was started.
  pid_t host_pid() const;
  // "[" + browser name + "-" + id + "]".
  tools::module_wstring plugin_summary(int browser_id) const;

  // The condition target: "IE" asks query key ie_version as float,
  // "supports_ie_conditional_comments" key ie_conditional_comments as float;
  // any other name answers false without a request.
  bool evaluate_condition(const tools::module_wstring& name, float* value) const;
  bool has_condition_target() const;
  // The document engine's target registered for this engine: the trees of a
  // page as this engine sees them (routes sent to its pages are made in
  // them). Null before start-up registered it.
  const html::ConditionTarget* condition_target() const;

  // Queries (query_get and query_set), each waiting at most the query wait;
  // a reply that comes later changes nothing. Never on the receive thread.
  bool q_get_bool(unsigned key, bool fallback, bool* found) const;
  int q_get_int(unsigned key, int fallback, bool* found) const;
  float q_get_float(unsigned key, float fallback, bool* found) const;
  tools::module_wstring q_get_string(unsigned key, tools::module_wstring fallback, bool* found) const;
  void q_set_bool(unsigned key, bool value, bool* ok) const;
  void q_set_int(unsigned key, int value, bool* ok) const;
  void q_set_float(unsigned key, float value, bool* ok) const;
  void q_set_string(unsigned key, tools::module_wstring value, bool* ok) const;
  // One set query with a value of its own type.
  void q_set(unsigned key, const query_value& value, bool* ok) const;

  // Request global_lose_focus; done runs once: when the host's empty reply
  // arrives (receive thread), or at once on the caller's thread when the
  // send fails.
  void GlobalLoseFocus(boost::function<void()> done);

  // Posts fn to the plugin manager's notification thread.
  tools::detail::task_handler dispatch_asynchronously(const std::function<void()>& fn);

  // The parking window (GTK thread only); null before it was made or
  // without a display.
  parking_window* parking() const;

  // --- Browsers (provider_browsers.h) --------------------------------------

  // Makes the browser's content and its id, and posts its creation: the
  // embedding socket inside parent (a GtkContainer, or null) and request
  // create_browser. Returns at once.
  void create_browser(_GtkWidget* parent, const plugin_api::browser_rect& rect,
                      std::shared_ptr<PluginListener> listener, Browser& out);
  // The creation without a content: listener gets the events of the new id.
  int create_browser_for(_GtkWidget* parent, const plugin_api::browser_rect& rect,
                         std::shared_ptr<PluginListener> listener);
  void destroy_browser(int id);
  void load_uri(const char16_t* url, int id);
  void set_position_and_size(const plugin_api::browser_rect& rect, bool repaint, int id);
  void set_document_size_limits(int width, int height, int id);
  void set_base_browser_offset(int x, int y, int id);
  void force_repaint(int id);
  void repaint_embedder(int id);
  void run_javascript(const tools::module_wstring& script, int id, bool);
  void run_javascript(const tools::module_wstring& script, tools::ipc::cancellable_response_handler handler,
                      int id, bool);
  void refresh(bool flag, int id);
  void stop(int id);
  void set_zoom_level(float zoom, int id);
  void clipboard_action(plugin_api::clipboard_action::E action, int id);
  void set_2d_scrolling_state(bool on, int id);
  // True when request query_page_size was sent.
  bool query_page_size(tools::ipc::cancellable_response_handler handler, int id);
  void set_state(detail::BrowserState::E state, int id);

  // Diagnostics and tests: whether a record exists for id, and its
  // embedding window (null when none).
  bool has_browser(int id) const;
  std::shared_ptr<IpEmbeddingWindow> embedding_window_of(int id) const;

 private:
  // Construction and destruction follow the order of the members: the
  // parking window first, the browsers last.
  tools::task_queue* notification_queue_;
  plugin_process_registry* registry_;
  const content_timing content_timing_;
  provider_parking parking_;
  provider_queries queries_;
  provider_startup startup_;
  std::shared_ptr<plugin_process> process_;
  tools::ipc::channel_manager* channel_ = nullptr;
  provider_condition_target condition_target_;
  provider_receiver receiver_;
  provider_browsers browsers_;
};

}  // namespace qvengine
