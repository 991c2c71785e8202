#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <chrono>
#include <future>
#include <utility>
#include <vector>

#include <boost/thread/thread.hpp>

#include "engine/browser_content.h"
#include "engine/embedding_window.h"
#include "engine/gtk_thread.h"
#include "engine/plugin_process.h"
#include "engine/provider_browsers.h"
#include "engine/statistics/statistics_value.h"
#include "tools/ipc/binary_message_queue.h"

namespace qvengine {

namespace {

// The X11 id of a realised widget's window; 0 without one.
wire_window window_id_of(GtkWidget* widget) {
  if (widget == nullptr || !gtk_widget_get_realized(widget)) return 0;
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return 0;
  return static_cast<wire_window>(gdk_x11_window_get_xid(window));
}

// A weak reference to the caller's container; any thread may resolve it.
std::shared_ptr<void> weak_widget(GtkWidget* widget) {
  if (widget == nullptr) return nullptr;
  auto* ref = new GWeakRef;
  g_weak_ref_init(ref, widget);
  return std::shared_ptr<void>(ref, [](void* p) {
    g_weak_ref_clear(static_cast<GWeakRef*>(p));
    delete static_cast<GWeakRef*>(p);
  });
}

// The container, with a strong reference the caller drops
// (g_object_unref); null when it is gone.
GtkWidget* resolve_widget(const std::shared_ptr<void>& ref) {
  if (!ref) return nullptr;
  return static_cast<GtkWidget*>(g_weak_ref_get(static_cast<GWeakRef*>(ref.get())));
}

}  // namespace

provider_browsers::provider_browsers(tools::windows::windows_task_queue* window_queue,
                                     tools::task_queue* notification_queue,
                                     const process_status_source& status)
    : window_queue_(window_queue), notification_queue_(notification_queue), status_(status) {}

provider_browsers::~provider_browsers() {
  {
    std::lock_guard<std::mutex> hold(loads_.lock);
    loads_.ending = true;
    loads_.waiting.clear();
  }
  loads_.wake.notify_all();
  if (loads_.retry.joinable()) loads_.retry.join();
  // Work posted earlier that has not run yet finds the gate closed and does
  // nothing; a piece that runs now is waited for.
  std::lock_guard<std::recursive_mutex> guard(gate_->lock);
  gate_->open = false;
}

void provider_browsers::attach(tools::ipc::channel_manager* channel,
                               std::shared_ptr<plugin_process> process) {
  channel_ = channel;
  process_ = std::move(process);
}

bool provider_browsers::attached() const {
  return channel_ != nullptr && static_cast<bool>(*channel_) && process_;
}

// A host known gone reads nothing more: a request to it counts as not sent.
bool provider_browsers::channel_open() const {
  return attached() && !process_status::is_process_gone(process_->status());
}

std::shared_ptr<PluginListener> provider_browsers::listener_of(int id) const {
  std::lock_guard<std::recursive_mutex> guard(browsers_lock_);
  auto it = browsers_.find(id);
  return it == browsers_.end() ? nullptr : it->second->listener;
}

bool provider_browsers::has_browser(int id) const {
  std::lock_guard<std::recursive_mutex> guard(browsers_lock_);
  return browsers_.count(id) != 0;
}

std::shared_ptr<IpEmbeddingWindow> provider_browsers::embedding_window_of(int id) const {
  std::lock_guard<std::recursive_mutex> guard(browsers_lock_);
  auto it = browsers_.find(id);
  return it == browsers_.end() ? nullptr : it->second->embedding_window;
}

// ---------------------------------------------------------------------------
// Creation

void provider_browsers::count_created(const tools::module_wstring& statistics_name) {
  try {
    tools::module_wstring key = u"browser_";
    key += statistics_name;
    key += u"_created_n";
    get_statistics_value(key)++;
  } catch (const std::exception&) {
    // No statistics running, or a name that cannot be a key: not counted.
  }
}

void provider_browsers::create(int id, GtkWidget* parent, const plugin_api::browser_rect& rect,
                               std::shared_ptr<PluginListener> listener) {
  {
    std::lock_guard<std::recursive_mutex> guard(browsers_lock_);
    auto record = std::make_shared<detail::ProviderBrowserData>();
    record->listener = std::move(listener);
    record->gui_view = weak_widget(parent);
    browsers_[id] = record;
  }
  const plugin_api::browser_rect r = rect;
  // The creation may run after these browsers are gone (their provider
  // released while it waited in the queue): it holds the gate, not this.
  const std::shared_ptr<life_gate> gate = gate_;
  if (window_queue_ != nullptr) {
    window_queue_->post([gate, this, id, r] { create_embedder(gate, this, id, r); });
  } else {
    create_embedder(gate, this, id, r);
  }
}

void provider_browsers::create_embedder(const std::shared_ptr<life_gate>& gate, provider_browsers* self,
                                        int id, plugin_api::browser_rect rect) {
  // The socket is made and realised inside the caller's container on the
  // GTK thread before its id goes out in request create_browser; without a display
  // request create_browser carries no window.
  if (gtk_thread::windows_available()) {
    {
      std::lock_guard<std::recursive_mutex> guard(gate->lock);
      if (!gate->open) return;
    }
    std::shared_ptr<std::promise<void>> done = std::make_shared<std::promise<void>>();
    std::future<void> made = done->get_future();
    gtk_thread::post([gate, self, id, rect, done] {
      send_create_if_open(gate, self, id, rect);
      done->set_value();
    });
    // The window task queue works one browser at a time. The wait is cut
    // short when the browsers go (the gate closes) or the queue is stopped
    // (its thread is interrupted): the GTK thread may be the one closing or
    // stopping, and then it runs no piece until that is done.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(kEmbedWaitSeconds);
    while (made.wait_for(std::chrono::milliseconds(kEmbedWaitSliceMs)) != std::future_status::ready) {
      if (std::chrono::steady_clock::now() >= limit) return;
      {
        std::lock_guard<std::recursive_mutex> guard(gate->lock);
        if (!gate->open) return;
      }
      boost::this_thread::interruption_point();
    }
    return;
  }
  send_create_if_open(gate, self, id, rect);
}

void provider_browsers::send_create_if_open(const std::shared_ptr<life_gate>& gate, provider_browsers* self,
                                            int id, plugin_api::browser_rect rect) {
  std::shared_ptr<PluginListener> failed_listener;
  {
    std::lock_guard<std::recursive_mutex> guard(gate->lock);
    if (!gate->open) return;
    failed_listener = self->send_create(id, rect);
  }
  // The socket stays where it is; it paints the host's crash text.
  if (failed_listener) failed_listener->XOnBrowserReady(nullptr);
}

std::shared_ptr<PluginListener> provider_browsers::send_create(int id, plugin_api::browser_rect rect) {
  std::shared_ptr<PluginListener> failed_listener;
  {
    std::lock_guard<std::recursive_mutex> guard(browsers_lock_);
    auto it = browsers_.find(id);
    if (it == browsers_.end()) return nullptr;
    browser_record record = it->second;
    if (record->ending) {
      // Destroyed before it was created: nothing was asked of the host, so
      // nothing will end it; forget the record.
      browsers_.erase(it);
      return nullptr;
    }
    GtkWidget* view = gtk_thread::on_gtk_thread() ? resolve_widget(record->gui_view) : nullptr;
    if (view != nullptr) {
      auto window = std::make_shared<IpEmbeddingWindow>(id, &status_);
      if (window->create(view)) {
        gtk_widget_set_size_request(window->widget(), rect.width, rect.height);
        window->set_repaint_request([this](int browser) { force_repaint(browser); });
        record->embedding_window = window;
      }
    }
    create_browser_record request;
    request.browser_id = id;
    request.embedding_window =
        record->embedding_window ? static_cast<wire_window>(record->embedding_window->socket_id()) : 0;
    request.gui_view_window = window_id_of(view);
    if (view != nullptr) g_object_unref(view);
    request.x = rect.x;
    request.y = rect.y;
    request.width = rect.width;
    request.height = rect.height;
    record->create_sent = true;
    const bool sent = channel_open() && channel_->send_request(make_message(request),
                                                               tools::ipc::make_cancellable_response_handler(
                                                                   [this, id](tools::ipc::imessage reply) {
                                                                     on_create_browser_reply(id, reply);
                                                                   }));
    if (!sent) failed_listener = record->listener;
  }
  return failed_listener;
}

void provider_browsers::on_create_browser_reply(int id, const tools::ipc::imessage& reply) {
  ok_reply answer;
  read_fields(reply, answer);
  if (answer.ok) return;
  if (auto listener = listener_of(id)) listener->XOnBrowserReady(nullptr);
}

// ---------------------------------------------------------------------------
// Destruction

void provider_browsers::destroy_browser(int id) {
  // The window leaves the record: from here on its only owner is the slot,
  // whose last reference goes on the GTK thread (a socket is destroyed only
  // there).
  auto slot = std::make_shared<std::shared_ptr<IpEmbeddingWindow>>();
  bool created = true;
  {
    std::lock_guard<std::recursive_mutex> guard(browsers_lock_);
    auto it = browsers_.find(id);
    if (it != browsers_.end()) {
      it->second->listener.reset();
      it->second->ending = true;
      slot->swap(it->second->embedding_window);
      created = it->second->create_sent;
    }
  }
  // Not yet asked of the host: the create task forgets it and sends nothing.
  if (!created) return;
  if (std::shared_ptr<IpEmbeddingWindow> window = *slot)
    gtk_thread::run_or_post([window] { window->park(); });

  auto destroy_window = [](const std::shared_ptr<std::shared_ptr<IpEmbeddingWindow>>& held) {
    auto last = std::make_shared<std::shared_ptr<IpEmbeddingWindow>>();
    last->swap(*held);
    if (*last) gtk_thread::run_or_post([last] { last->reset(); });
  };
  const bool sent =
      channel_open() &&
      channel_->send_request(make_message(destroy_browser_request{id}),
                             tools::ipc::make_cancellable_response_handler(
                                 [destroy_window, slot](tools::ipc::imessage) { destroy_window(slot); }));
  if (!sent) destroy_window(slot);
}

void provider_browsers::on_browser_destroyed(int id) {
  std::shared_ptr<PluginListener> listener = listener_of(id);
  if (listener) listener->OnBrowserDestroyed();
  auto window = std::make_shared<std::shared_ptr<IpEmbeddingWindow>>();
  {
    std::lock_guard<std::recursive_mutex> guard(browsers_lock_);
    auto it = browsers_.find(id);
    if (it == browsers_.end()) return;
    window->swap(it->second->embedding_window);
    browsers_.erase(it);
  }
  // A socket is destroyed only on the GTK thread.
  if (*window) gtk_thread::run_or_post([window] { window->reset(); });
}

// ---------------------------------------------------------------------------
// Requests

void provider_browsers::load_uri(const char16_t* url, int id) {
  load_uri_request request;
  request.browser_id = id;
  request.url = url != nullptr ? url : u"";
  {
    std::lock_guard<std::mutex> hold(loads_.lock);
    // A newer load replaces one still waiting for the host.
    loads_.waiting.erase(id);
    if (channel_open() && channel_->send(make_message(request))) return;
    if (host_may_answer() && has_browser(id)) {
      // The host lives but takes nothing now (the watchdog closed its
      // channel while it does not answer, or its queue stayed full): the
      // load goes out once it reads again. Reported as done now, it would
      // be lost, and the engine's own report of the page it still shows
      // would come later as a navigation of its own.
      loads_.waiting[id] = std::move(request);
      start_load_retry();
      return;
    }
  }
  answer_load_not_sent(id, request.url);
}

bool provider_browsers::host_may_answer() const {
  return attached() && process_status::is_process_running(process_->status());
}

void provider_browsers::answer_load_not_sent(int id, const tools::module_wstring& url) {
  // The view must not wait for a page that will never load: a navigation and
  // its completion are reported at once. A browser's content learns that the
  // engine never got the load, so it injects nothing into the old page.
  if (auto listener = listener_of(id)) {
    if (auto* content = dynamic_cast<detail2::ServicePluginListener*>(listener.get())) {
      content->OnLoadNotSent(url.c_str());
      return;
    }
    listener->OnNavigate(url.c_str(), false);
    listener->OnDocumentComplete();
  }
}

void provider_browsers::start_load_retry() {
  // loads_.lock is held.
  if (loads_.retrying || loads_.ending) return;
  if (loads_.retry.joinable()) loads_.retry.join();  // a round that has just ended
  loads_.retrying = true;
  loads_.retry = std::thread([this] { retry_waiting_loads(); });
}

void provider_browsers::retry_waiting_loads() {
  // Each try waits a little for queue space, never long: the lock it holds
  // keeps a new load of the browser behind it.
  tools::ipc::binary_message_queue::set_thread_send_limit(
      std::chrono::duration_cast<std::chrono::microseconds>(kLoadRetryPeriod).count());
  std::unique_lock<std::mutex> hold(loads_.lock);
  for (;;) {
    loads_.wake.wait_for(hold, kLoadRetryPeriod, [this] { return loads_.ending; });
    if (loads_.ending) break;
    std::vector<load_uri_request> unanswered;
    for (auto it = loads_.waiting.begin(); it != loads_.waiting.end();) {
      if (!has_browser(it->first)) {
        it = loads_.waiting.erase(it);
      } else if (channel_open() && channel_->send(make_message(it->second))) {
        it = loads_.waiting.erase(it);
      } else if (!host_may_answer()) {
        // Gone meanwhile: answered as a load that was never sent.
        unanswered.push_back(std::move(it->second));
        it = loads_.waiting.erase(it);
      } else {
        ++it;
      }
    }
    if (!unanswered.empty()) {
      hold.unlock();
      for (const load_uri_request& load : unanswered) answer_load_not_sent(load.browser_id, load.url);
      hold.lock();
    }
    if (loads_.waiting.empty()) break;
  }
  loads_.retrying = false;
}

void provider_browsers::set_position_and_size(const plugin_api::browser_rect& rect, bool repaint, int id) {
  std::shared_ptr<IpEmbeddingWindow> window = embedding_window_of(id);
  if (window) {
    // The socket fills its container; the host places its own window inside
    // it from request set_position_and_size.
    gtk_thread::run_or_post([window, repaint] {
      GtkWidget* socket = window->widget();
      if (socket == nullptr) return;
      GtkWidget* parent = gtk_widget_get_parent(socket);
      if (parent != nullptr) {
        gtk_widget_set_size_request(socket, gtk_widget_get_allocated_width(parent),
                                    gtk_widget_get_allocated_height(parent));
        // A size asked for while GTK was laying the container out may have
        // been dropped, and the same size asked again changes nothing: a
        // socket laid out at less than it now asks for (the container's
        // size, or its plug's where that is larger) is laid out anew, the
        // socket and its container both (neither alone was always enough).
        GtkRequisition wanted;
        gtk_widget_get_preferred_size(socket, &wanted, nullptr);
        if (gtk_widget_get_allocated_width(socket) != wanted.width ||
            gtk_widget_get_allocated_height(socket) != wanted.height) {
          gtk_widget_queue_resize(socket);
          gtk_widget_queue_resize(parent);
        }
      }
      if (repaint) gtk_widget_queue_draw(socket);
    });
  }
  set_position_and_size_request request;
  request.browser_id = id;
  request.x = rect.x;
  request.y = rect.y;
  request.width = rect.width;
  request.height = rect.height;
  request.repaint = repaint;
  if (channel_open()) channel_->send(make_message(request));
}

void provider_browsers::set_document_size_limits(int width, int height, int id) {
  set_document_size_limits_request request;
  request.browser_id = id;
  request.first = width;
  request.second = height;
  if (channel_open()) channel_->send(make_message(request));
}

void provider_browsers::set_base_browser_offset(int x, int y, int id) {
  set_base_browser_offset_request request;
  request.browser_id = id;
  request.first = x;
  request.second = y;
  if (channel_open()) channel_->send(make_message(request));
}

void provider_browsers::force_repaint(int id) {
  {
    std::lock_guard<std::recursive_mutex> guard(browsers_lock_);
    auto it = browsers_.find(id);
    if (it == browsers_.end()) return;
    if (it->second->repaint_in_flight) {
      it->second->repaint_again = true;
      return;
    }
    it->second->repaint_in_flight = true;
    it->second->repaint_again = false;
  }
  if (channel_open())
    channel_->send_request(make_message(force_repaint_request{id}),
                           tools::ipc::make_cancellable_response_handler(
                               [this, id](tools::ipc::imessage) { on_force_repaint_reply(id); }));
}

void provider_browsers::on_force_repaint_reply(int id) {
  {
    std::lock_guard<std::recursive_mutex> guard(browsers_lock_);
    auto it = browsers_.find(id);
    if (it == browsers_.end()) return;
    if (!it->second->repaint_again) {
      it->second->repaint_in_flight = false;
      return;
    }
    it->second->repaint_again = false;
  }
  if (channel_open())
    channel_->send_request(make_message(force_repaint_request{id}),
                           tools::ipc::make_cancellable_response_handler(
                               [this, id](tools::ipc::imessage) { on_force_repaint_reply(id); }));
}

void provider_browsers::repaint_embedder(int id) {
  std::shared_ptr<IpEmbeddingWindow> window = embedding_window_of(id);
  if (!window) return;
  gtk_thread::run_or_post([window] {
    if (window->widget() != nullptr) gtk_widget_queue_draw(window->widget());
  });
}

void provider_browsers::run_javascript(const tools::module_wstring& script, int id) {
  run_javascript_request request;
  request.browser_id = id;
  request.script = script;
  if (channel_open()) channel_->send(make_message(request));
}

void provider_browsers::run_javascript(const tools::module_wstring& script,
                                       tools::ipc::cancellable_response_handler handler, int id) {
  run_javascript_request request;
  request.browser_id = id;
  request.script = script;
  if (channel_open() && channel_->send_request(make_message(request), handler)) return;
  // Exactly one answer, always: an empty text.
  tools::ipc::raw_message_callback callback;
  if (handler) callback = handler.callback();
  if (callback) {
    static const unsigned char empty_text[2] = {0, 0};
    callback(empty_text, sizeof empty_text, nullptr, 0);
  }
}

void provider_browsers::refresh(bool flag, int id) {
  refresh_request request;
  request.browser_id = id;
  request.flag = flag;
  if (channel_open()) channel_->send(make_message(request));
}

void provider_browsers::stop(int id) {
  {
    // Stopped before it could go out: it never will.
    std::lock_guard<std::mutex> hold(loads_.lock);
    loads_.waiting.erase(id);
  }
  if (channel_open()) channel_->send(make_message(stop_request{id}));
}

void provider_browsers::set_zoom_level(float zoom, int id) {
  set_zoom_level_request request;
  request.browser_id = id;
  request.zoom = zoom;
  if (channel_open()) channel_->send(make_message(request));
}

void provider_browsers::clipboard_action(plugin_api::clipboard_action::E action, int id) {
  clipboard_action_request request;
  request.browser_id = id;
  request.command = static_cast<std::int32_t>(action);
  if (channel_open()) channel_->send(make_message(request));
}

void provider_browsers::set_2d_scrolling_state(bool on, int id) {
  set_2d_scrolling_state_request request;
  request.browser_id = id;
  request.on = on;
  if (channel_open()) channel_->send(make_message(request));
}

bool provider_browsers::query_page_size(tools::ipc::cancellable_response_handler handler, int id) {
  return channel_open() && channel_->send_request(make_message(query_page_size_request{id}), handler);
}

void provider_browsers::set_state(detail::BrowserState::E state, int id) {
  std::lock_guard<std::recursive_mutex> guard(browsers_lock_);
  auto it = browsers_.find(id);
  if (it != browsers_.end()) it->second->state = state;
}

// ---------------------------------------------------------------------------
// Host events

void provider_browsers::drain_events() {
  if (notification_queue_ == nullptr) return;
  tools::detail::task_handler drained = notification_queue_->post([] {}, 0);
  drained.wait_for(boost::chrono::seconds(kDrainWaitSeconds));
}

void provider_browsers::post_event(int id, std::function<void(PluginListener&)> call) {
  if (notification_queue_ == nullptr) return;
  // The listener is read when the task runs and held by the task until the
  // call returned.
  notification_queue_->post(
      [gate = gate_, this, id, call] {
        std::shared_ptr<PluginListener> listener;
        {
          std::lock_guard<std::recursive_mutex> guard(gate->lock);
          if (!gate->open) return;
          listener = listener_of(id);
        }
        if (listener) call(*listener);
      },
      0);
}

void provider_browsers::on_host_message(const tools::ipc::imessage& message) {
  const std::int32_t kind = message.read<std::int32_t>();
  switch (kind) {
    case plugin_event::browser_ready: {
      browser_ready_event event;
      read_fields(message, event);
      void* handle = reinterpret_cast<void*>(static_cast<std::intptr_t>(event.window));
      post_event(event.browser_id, [handle](PluginListener& l) { l.XOnBrowserReady(handle); });
      break;
    }
    case plugin_event::browser_destroyed: {
      browser_destroyed_event event;
      read_fields(message, event);
      const int id = event.browser_id;
      if (notification_queue_ != nullptr)
        notification_queue_->post(
            [gate = gate_, this, id] {
              std::lock_guard<std::recursive_mutex> guard(gate->lock);
              if (gate->open) on_browser_destroyed(id);
            },
            0);
      break;
    }
    case plugin_event::navigate: {
      navigate_event event;
      read_fields(message, event);
      const tools::module_wstring url = event.text;
      const std::uint32_t load = event.load;
      // A browser's content tells its loads apart by their numbers.
      post_event(event.browser_id, [url, load](PluginListener& l) {
        if (auto* content = dynamic_cast<detail2::ServicePluginListener*>(&l)) {
          content->OnNavigateOfLoad(url.c_str(), load);
        } else {
          l.OnNavigate(url.c_str(), false);
        }
      });
      break;
    }
    case plugin_event::document_complete: {
      document_complete_event event;
      read_fields(message, event);
      const std::uint32_t load = event.load;
      post_event(event.browser_id, [load](PluginListener& l) {
        if (auto* content = dynamic_cast<detail2::ServicePluginListener*>(&l)) {
          content->OnDocumentCompleteOfLoad(load);
        } else {
          l.OnDocumentComplete();
        }
      });
      break;
    }
    case plugin_event::console_message: {
      console_message_event event;
      read_fields(message, event);
      const tools::module_wstring text = event.text;
      post_event(event.browser_id, [text](PluginListener& l) { l.OnConsoleMessage(text.c_str()); });
      break;
    }
    case plugin_event::mouse_wheel: {
      mouse_wheel_event event;
      read_fields(message, event);
      const int notches = event.notches;
      post_event(event.browser_id, [notches](PluginListener& l) { l.OnMouseWheel(notches); });
      repaint_embedder(event.browser_id);
      break;
    }
    case plugin_event::pan_origin: {
      pan_origin_event event;
      read_fields(message, event);
      const int id = event.browser_id, x = event.first, y = event.second;
      // The host sends its pan origins as requests and waits for the answer
      // before its next pan report; a plain message (no responder) gets none.
      const tools::ipc::responder responder = message.get_responder();
      auto answer = [responder] {
        if (responder) responder.respond(tools::ipc::omessage());
      };
      if (notification_queue_ != nullptr) {
        notification_queue_->post(
            [gate = gate_, this, id, x, y, answer] {
              try {
                std::shared_ptr<PluginListener> listener;
                {
                  std::lock_guard<std::recursive_mutex> guard(gate->lock);
                  if (gate->open) listener = listener_of(id);
                }
                if (listener) listener->OnPan(x, y);
              } catch (...) {
                answer();
                throw;
              }
              answer();
            },
            0);
      } else {
        answer();
      }
      repaint_embedder(id);
      break;
    }
    case plugin_event::key: {
      key_event event;
      read_fields(message, event);
      const std::uint32_t key = event.virtual_key, flags = event.flags;
      post_event(event.browser_id, [key, flags](PluginListener& l) { l.OnKeyEvent(key, flags); });
      break;
    }
    case plugin_event::mouse_button: {
      mouse_button_event event;
      read_fields(message, event);
      const int button = event.button, action = event.action, x = event.x, y = event.y;
      post_event(event.browser_id,
                 [button, action, x, y](PluginListener& l) { l.OnMouseButton(button, action, x, y); });
      break;
    }
    default:
      break;
  }
}

}  // namespace qvengine
