#pragma once

// The engine browsers of one provider: their records, the requests that
// create, drive and destroy them in the host, and the host's events, handed
// to each browser's listener.
//
//   qvengine::provider_browsers browsers(window_queue, notification_queue, status);
//   browsers.attach(&channel, process);        // once the host runs
//   int id = browsers.reserve_id();
//   browsers.create(id, view_container, {0, 0, 800, 600}, listener);
//   browsers.load_uri(u"http://example.test/", id);   // events follow
//
// Events of the host reach each browser's listener on the notification
// thread, in the order they arrived. A host known gone reads nothing more: a
// request to it counts as not sent, and requests that owe an answer give
// their substitute answer at once. A load the host cannot take while it
// still runs (its watchdog closed the channel while it does not answer, or
// its queue stayed full) waits instead, the latest one per browser, and goes
// out once the host reads again (unless the browser was stopped meanwhile);
// it gets the substitute answer only if the host is gone by then.
//
// Threads: requests on any thread (normally the user-interface thread).
// Embedding windows are made on the window task queue's thread, which
// carries the work to the GTK thread, and are destroyed only on the GTK
// thread. Host events and replies arrive on the provider's receive thread;
// listener calls run on the notification thread.
//
// Lifetime: work posted to the window task queue, the GTK thread and the
// notification queue may run after these browsers are gone (their provider
// released while it waited). Such work holds the browsers' gate, not the
// object: the destructor closes the gate (waiting for a piece that runs at
// that moment), and a piece that finds it closed does nothing, so a creation
// whose provider is gone makes no socket and sends nothing.
//
// Locks: the browser lock guards the map and the records. It is held only to
// read or change records and to post tasks, with one exception: the create
// task checks that its browser is not being destroyed and sends
// create_browser under the lock, so that a destroy_browser that came first is
// never overtaken (destroy_browser is then sent only after create_browser, or
// create_browser is not sent at all). Sending only queues a frame.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/catalogue/catalogue_messages.h"
#include "engine/engine_export.h"
#include "engine/plugin_listener.h"
#include "engine/process_status_source.h"
#include "plugin_api/plugin_types.h"
#include "tools/ipc/channel_manager.h"
#include "tools/module_string.h"
#include "tools/task_queue.h"
#include "tools/windows_task_queue.h"

struct _GtkWidget;

namespace qvengine {

class IpEmbeddingWindow;
class plugin_process;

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
  // Request create_browser was sent.
  bool create_sent = false;
};

}  // namespace detail

class provider_browsers {
 public:
  // status is what the embedding windows paint (the provider's process
  // status); it outlives every window.
  provider_browsers(tools::windows::windows_task_queue* window_queue, tools::task_queue* notification_queue,
                    const process_status_source& status);
  provider_browsers(const provider_browsers&) = delete;
  provider_browsers& operator=(const provider_browsers&) = delete;
  // Closes the gate; any thread but that of a posted piece of these browsers.
  ~provider_browsers();

  // The host's channel and process; before that every request counts as
  // not sent.
  void attach(tools::ipc::channel_manager* channel, std::shared_ptr<plugin_process> process);

  // The next browser id (1, 2, ...; never reused).
  int reserve_id() { return next_browser_id_.fetch_add(1); }
  // Counts a created browser in the usage statistics under the engine's
  // statistics name; nothing when no statistics run.
  static void count_created(const tools::module_wstring& statistics_name);

  // Records browser id with its listener and posts its creation: the
  // embedding socket inside parent (a GtkContainer, or null) and request
  // create_browser. Returns at once.
  void create(int id, _GtkWidget* parent, const plugin_api::browser_rect& rect,
              std::shared_ptr<PluginListener> listener);
  // How long a creation task waits for its piece on the GTK thread, and the
  // slices in which it looks whether the browsers went or the window queue
  // stopped meanwhile.
  static constexpr int kEmbedWaitSeconds = 10;
  static constexpr int kEmbedWaitSliceMs = 20;
  void destroy_browser(int id);
  void load_uri(const char16_t* url, int id);
  void set_position_and_size(const plugin_api::browser_rect& rect, bool repaint, int id);
  void set_document_size_limits(int width, int height, int id);
  void set_base_browser_offset(int x, int y, int id);
  void force_repaint(int id);
  void repaint_embedder(int id);
  void run_javascript(const tools::module_wstring& script, int id);
  void run_javascript(const tools::module_wstring& script, tools::ipc::cancellable_response_handler handler,
                      int id);
  void refresh(bool flag, int id);
  void stop(int id);
  void set_zoom_level(float zoom, int id);
  void clipboard_action(plugin_api::clipboard_action::E action, int id);
  void set_2d_scrolling_state(bool on, int id);
  // True when request query_page_size was sent.
  bool query_page_size(tools::ipc::cancellable_response_handler handler, int id);
  void set_state(detail::BrowserState::E state, int id);

  // The channel's message handler: one host event (receive thread). The
  // host's announcement and unknown kinds are ignored.
  void on_host_message(const tools::ipc::imessage& message);

  // Waits, at most kDrainWaitSeconds, until the event tasks already posted
  // for these browsers have run (the notification queue runs equal
  // priorities in posting order).
  void drain_events();
  static constexpr int kDrainWaitSeconds = 2;
  // How often a load the host could not take yet is tried again.
  static constexpr std::chrono::milliseconds kLoadRetryPeriod{100};

  bool has_browser(int id) const;
  std::shared_ptr<IpEmbeddingWindow> embedding_window_of(int id) const;

 private:
  using browser_record = std::shared_ptr<detail::ProviderBrowserData>;
  // Open while the browsers live; posted work takes the lock and looks
  // before it touches them. Recursive: a piece may run inline inside
  // another (a creation asked for from a listener call without a queue).
  struct life_gate {
    std::recursive_mutex lock;
    bool open = true;
  };

  // The host's channel and process are there, whatever the host's state.
  bool attached() const;
  bool channel_open() const;
  // Whether the host process still runs (its channel possibly closed while
  // it does not answer).
  bool host_may_answer() const;
  std::shared_ptr<PluginListener> listener_of(int id) const;
  // The substitute answer of a load the host never got: its navigation and
  // completion at once.
  void answer_load_not_sent(int id, const tools::module_wstring& url);
  // The retry thread (loads_.lock held to start it): tries the waiting loads
  // every kLoadRetryPeriod until each is sent, its browser is gone, or the
  // host is gone (then answered as not sent); ends with none left.
  void start_load_retry();
  void retry_waiting_loads();
  // The creation task (window task queue's thread): carries the creation to
  // the GTK thread and waits for it there, a bounded time.
  static void create_embedder(const std::shared_ptr<life_gate>& gate, provider_browsers* self, int id,
                              plugin_api::browser_rect rect);
  // Creates while the gate is open; tells the listener when the host could
  // not be asked.
  static void send_create_if_open(const std::shared_ptr<life_gate>& gate, provider_browsers* self, int id,
                                  plugin_api::browser_rect rect);
  // Makes the socket and sends create_browser (GTK thread, gate held); the
  // listener to tell when the request could not be sent, else null.
  std::shared_ptr<PluginListener> send_create(int id, plugin_api::browser_rect rect);
  void on_create_browser_reply(int id, const tools::ipc::imessage& reply);
  void on_force_repaint_reply(int id);
  void on_browser_destroyed(int id);
  void post_event(int id, std::function<void(PluginListener&)> call);

  tools::windows::windows_task_queue* const window_queue_;
  tools::task_queue* const notification_queue_;
  const process_status_source& status_;
  tools::ipc::channel_manager* channel_ = nullptr;
  std::shared_ptr<plugin_process> process_;
  std::atomic<std::int32_t> next_browser_id_{1};
  mutable std::recursive_mutex browsers_lock_;
  std::map<int, browser_record> browsers_;
  const std::shared_ptr<life_gate> gate_ = std::make_shared<life_gate>();
  // Loads of a host that took nothing when they were asked: the latest one
  // per browser. The lock also orders a browser's load sends, so a waiting
  // load never goes out after a newer one.
  struct waiting_loads {
    std::mutex lock;
    std::condition_variable wake;
    std::map<int, load_uri_request> waiting;
    std::thread retry;
    bool retrying = false;
    bool ending = false;
  };
  waiting_loads loads_;
};

}  // namespace qvengine
