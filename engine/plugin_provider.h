#pragma once

// One browser engine: one browser entry of one plugin library, run in its own
// plugin host process and driven over its own channel.
//
//   // The plugin manager, on the user-interface thread:
//   auto provider = std::make_shared<qvengine::PluginProvider>(start);   // returns at once
//   startup_work.wait();                  // every provider ready or given up
//   if (provider->ready()) ribbon.add(provider->browser_name(), provider->browser_icon(32));
//
// Construction starts the host program and runs the start-up conversation
// without blocking the caller: request 3 (the application settings, plain),
// request 6 (load the plugin, a request), on its ok reply request 4 (the
// version summary), then on its own short thread the capability queries
// (19: keys 1001 float, 1002, 1003, 1006, 1004 bool, 1008 int), each waited
// for at most the query wait (10 s) and defaulted when no answer comes. Then
// the process is marked ready for its watchdog (running) and the provider is
// ready. The start-up work is released exactly once on every path: host
// program missing, start failed, a failed send, a failed load, the host gone
// during start-up (seen by the start-up watch on the watchdog's fiber host),
// the end of the queries, or destruction.
//
// The host program is plugrun, or plugrun.<suffix> for an entry with a host
// suffix, in the host folder (the folder of the running program).
//
// Icons: the version summary names them by resource id; the plugin installs
// them beside its library as PNG files "<library file name without its
// extension>.<id>.png" (testengine.16.png). A missing file gives no icon.
//
// Threads: construction, destruction and the getters on the user-interface
// thread (the getters of names, icons and flags only once ready); reply
// handlers on the receive thread; the queries on their own thread; the
// start-up watch on the watchdog's fiber host; the parking window on the
// window task queue's thread, which carries the window work to the GTK
// thread. Browser requests and host events are the provider's other half.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include <boost/function.hpp>
#include <boost/thread/thread.hpp>

#include "engine/basic_ipc_plugin.h"
#include "engine/catalogue/catalogue_messages.h"
#include "engine/catalogue/plugin_catalogue.h"
#include "engine/catalogue/plugin_ipc_info.h"
#include "engine/document_engine_services.h"
#include "engine/engine_export.h"
#include "engine/plugin_listener.h"
#include "engine/process_status.h"
#include "plugin_api/plugin_types.h"
#include "tools/fiber_host.h"
#include "tools/ipc/channel_manager.h"
#include "tools/module_string.h"
#include "tools/task_queue.h"
#include "tools/windows_task_queue.h"
#include "tools/work_block.h"

struct _GdkPixbuf;
struct _GtkWidget;

namespace qvengine {

class Browser;
class IpEmbeddingWindow;
class parking_window;
class plugin_process;
class plugin_process_registry;

namespace detail {

struct BrowserState {
  enum E { loaded = 1, loading = 2, closing = 3 };
};

// One browser of a provider, in the provider's browser map. The listener is
// held by shared ownership here and by every event task that read it, so a
// listener cleared by destroy_browser stays usable until such a task ends.
struct ProviderBrowserData {
  std::shared_ptr<PluginListener> listener;
  std::shared_ptr<IpEmbeddingWindow> embedding_window;
  // The caller's GTK container, weakly referenced (a GWeakRef): the caller
  // may destroy it first. Empty without one.
  std::shared_ptr<void> gui_view;
  bool repaint_in_flight = false;
  bool repaint_again = false;
  BrowserState::E state = BrowserState::loading;
  // destroy_browser was called; the create task then creates nothing.
  bool ending = false;
  // Request 9 was sent.
  bool create_sent = false;
};

}  // namespace detail

// An icon of an engine: a PNG image loaded from beside the plugin library.
class QVENGINE_API provider_icon {
 public:
  // Loads the file; an icon that failed to load is not valid.
  explicit provider_icon(const tools::module_wstring& path);
  provider_icon(const provider_icon&) = delete;
  provider_icon& operator=(const provider_icon&) = delete;
  ~provider_icon();

  bool valid() const { return pixbuf_ != nullptr; }
  int width() const;
  int height() const;
  // The image; owned by the icon.
  _GdkPixbuf* pixbuf() const { return pixbuf_; }

 private:
  _GdkPixbuf* pixbuf_ = nullptr;
};

// What the plugin manager hands to each provider it makes.
struct provider_start {
  browser_entry entry;
  plugin_process_registry* registry = nullptr;
  tools::module_wstring plugin_path;
  tools::module_wstring plugin_name;
  std::int32_t folder_mode = 2;
  unsigned long gui_thread_id = 0;
  tools::windows::windows_task_queue* window_queue = nullptr;
  tools::task_queue* notification_queue = nullptr;
  tools::detail::work_task startup_work;
  std::shared_ptr<BasicIpcPlugin> plugin;
  // Folder of the host program; the manager passes the running program's.
  tools::module_wstring host_folder;
  // How long each capability query waits for its answer, in microseconds.
  std::int64_t query_wait_microseconds = kQueryReplyWaitMicroseconds;
  // Called on the receive thread once the version summary is stored, before
  // the queries start (tests stop the host there). Empty: nothing.
  std::function<void(pid_t host)> after_version_summary;
  // Told of every start-up message just before it is sent (its reply may
  // come before the send returns): its kind and, for a query, its key (0
  // otherwise). On the sending thread. Empty: nobody.
  std::function<void(std::int32_t kind, std::uint32_t key)> on_startup_send;
};

class QVENGINE_API PluginProvider {
 public:
  struct flags_t {
    float ie_version = 0.0f;
    bool ie_conditional_comments = false;
    bool script_wait_for_document = false;
    bool reserved_1004 = false;
    bool page_size_query = false;
    std::int32_t ping_miss_limit = kDefaultPingMissLimit;
  };

  // Starts the host and the start-up conversation; returns at once.
  explicit PluginProvider(provider_start start);
  PluginProvider(const PluginProvider&) = delete;
  PluginProvider& operator=(const PluginProvider&) = delete;
  ~PluginProvider();

  // True once the start-up completed; read after the start-up work was
  // released.
  bool ready() const { return ready_; }

  tools::module_wstring browser_name() const;
  tools::module_wstring short_browser_name() const;
  bool is_mobile_browser() const { return mobile_; }
  // Size 16 or 32; any other size, or a missing icon, null. The provider
  // keeps ownership.
  const provider_icon* browser_icon(int size) const;
  const flags_t& flags() const { return qflags_; }

  process_status::E process_status() const;
  bool is_process_running() const;
  // The watchdog's fiber host (one period of 1 second); the registry must
  // still exist.
  tools::fiber_host& fiber_host() const;
  // Throws std::runtime_error "IPC channel is not available" without a channel.
  tools::ipc::channel_manager& ipc_channel() const;
  tools::module_wstring debug_name() const;
  // The host program this provider runs (or would run).
  const tools::module_wstring& host_path() const { return host_path_; }
  // The host's pid; -1 when no host was started.
  pid_t host_pid() const;
  // "[" + browser name + "-" + id + "]".
  tools::module_wstring plugin_summary(int browser_id) const;

  // The condition target: "IE" asks key 1001 as float, "supports_ie_conditional_comments"
  // key 1002 as float; any other name answers false without a request.
  bool evaluate_condition(const tools::module_wstring& name, float* value) const;
  bool has_condition_target() const { return static_cast<bool>(condition_target_); }
  // The document engine's target registered for this engine: the trees of a
  // page as this engine sees them (routes sent to its pages are made in
  // them). Null before start-up registered it.
  const html::ConditionTarget* condition_target() const {
    return document_engine::tree_target(condition_target_);
  }

  // Queries (requests 19 and 20), each waiting at most the query wait; a
  // reply that comes later changes nothing. Never on the receive thread.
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

  // Request 24; done runs once: when the host's empty reply arrives (receive
  // thread), or at once on the caller's thread when the send fails.
  void GlobalLoseFocus(boost::function<void()> done);

  // Posts fn to the plugin manager's notification thread.
  tools::detail::task_handler dispatch_asynchronously(const std::function<void()>& fn);

  // The parking window (GTK thread only); null before it was made or
  // without a display.
  parking_window* parking() const { return parking_.get(); }

  // --- Browsers (plugin_provider_browsers.cpp) ---------------------------
  //
  //   qvengine::Browser browser;
  //   provider->create_browser(view_container, {0, 0, 800, 600}, view_listener, browser);
  //   browser.LoadUri(u"http://example.test/");   // request 11, events 1003/1004 follow
  //
  // Events of the host reach each browser's listener on the notification
  // thread, in the order they arrived.

  // Makes the browser's content and its id (1, 2, ...; never reused), and
  // posts its creation: the embedding socket inside parent (a GtkContainer,
  // or null) and request 9. Returns at once.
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
  // True when request 21 was sent.
  bool query_page_size(tools::ipc::cancellable_response_handler handler, int id);
  void set_state(detail::BrowserState::E state, int id);

  // Diagnostics and tests: whether a record exists for id, and its
  // embedding window (null when none).
  bool has_browser(int id) const;
  std::shared_ptr<IpEmbeddingWindow> embedding_window_of(int id) const;

 private:
  struct query_result;

  void start_up(provider_start& start);
  void release_startup_work();
  void on_host_message(const tools::ipc::imessage& message);
  // The browser half of on_host_message (plugin_provider_browsers.cpp).
  void on_browser_event(std::int32_t kind, const tools::ipc::imessage& message);
  std::shared_ptr<PluginListener> listener_of(int id) const;
  void create_embedder(int id, plugin_api::browser_rect rect);
  void send_create(int id, plugin_api::browser_rect rect);
  void on_create_browser_reply(int id, const tools::ipc::imessage& reply);
  void on_force_repaint_reply(int id);
  void on_browser_destroyed(int id);
  void post_event(int id, std::function<void(PluginListener&)> call);
  bool channel_open() const;
  void on_plugin_loaded(const tools::ipc::imessage& reply);
  void on_version_summary(const tools::ipc::imessage& reply);
  void query_flags();
  void receive_loop();
  // Joins the receive thread; leaves it behind when the host is gone and the
  // thread still has not ended kDeadHostJoinLimit later.
  void join_receive_thread();
  static constexpr boost::chrono::milliseconds kDeadHostJoinLimit{1000};
  std::shared_ptr<query_result> query(std::int32_t kind_value, unsigned key, std::int32_t type,
                                      const query_value* value) const;

  mutable std::mutex names_lock_;
  tools::ipc::channel_manager* channel_ = nullptr;
  boost::thread receive_thread_;
  boost::thread flags_thread_;
  std::shared_ptr<BasicIpcPlugin> plugin_;
  std::mutex startup_lock_;
  tools::detail::work_task startup_work_;
  std::atomic<bool> ready_{false};
  tools::module_wstring browser_name_;
  tools::module_wstring short_browser_name_;
  tools::module_wstring third_name_;
  tools::module_wstring statistics_name_;
  std::unique_ptr<provider_icon> icon_16_;
  std::unique_ptr<provider_icon> icon_32_;
  bool mobile_ = false;
  tools::task_queue* notification_queue_ = nullptr;
  document_engine::condition_target_handle condition_target_;
  std::atomic<std::int32_t> next_browser_id_{1};
  std::shared_ptr<plugin_process> process_;
  plugin_process_registry* registry_ = nullptr;
  tools::fiber_handle startup_watch_;
  tools::windows::windows_task_queue* window_queue_ = nullptr;
  std::shared_ptr<parking_window> parking_;
  tools::module_wstring debug_name_;
  flags_t qflags_;
  using browser_record = std::shared_ptr<detail::ProviderBrowserData>;
  mutable std::recursive_mutex browsers_lock_;
  std::map<int, browser_record> browsers_;

  tools::module_wstring host_path_;
  tools::module_wstring plugin_path_;
  std::int64_t query_wait_microseconds_;
  std::function<void(pid_t)> after_version_summary_;
  std::function<void(std::int32_t, std::uint32_t)> on_startup_send_;
  void sent(std::int32_t kind, std::uint32_t key = 0) const {
    if (on_startup_send_) on_startup_send_(kind, key);
  }
};

namespace detail {

// The host program's path for a host folder and a browser entry's suffix.
QVENGINE_API tools::module_wstring host_program_path(const tools::module_wstring& host_folder,
                                                     const tools::module_wstring& host_suffix);
// The plugin library folder of request 6 for a folder mode.
QVENGINE_API tools::module_wstring plugin_library_folder(std::int32_t folder_mode,
                                                         const tools::module_wstring& plugin_path,
                                                         const tools::module_wstring& install_folder);
// The icon file beside a plugin library for a resource id.
QVENGINE_API tools::module_wstring icon_file_path(const tools::module_wstring& plugin_path, std::int32_t id);
}  // namespace detail

}  // namespace qvengine
