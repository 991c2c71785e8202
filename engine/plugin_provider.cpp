#include "engine/plugin_provider.h"

#include <stdexcept>
#include <string>

#include "engine/browser.h"
#include "engine/browser_content.h"
#include "engine/plugin_process.h"
#include "engine/plugin_process_registry.h"

namespace qvengine {

namespace {

// A set query's value of one type.
template <class T>
query_value make_query_value(query_value_type::E type, T query_value::*field, T value) {
  query_value v;
  v.type = type;
  v.*field = std::move(value);
  return v;
}

}  // namespace

PluginProvider::PluginProvider(provider_start start)
    : notification_queue_(start.notification_queue),
      registry_(start.registry),
      content_timing_(start.content),
      parking_(start.window_queue),
      queries_(start.query_wait_microseconds, start.on_startup_send),
      startup_(start, queries_),
      condition_target_(queries_),
      browsers_(start.window_queue, start.notification_queue, *this) {
  try {
    process_ = startup_.start_host(*registry_);
    if (!process_) return;
    channel_ = &process_->channel();
    queries_.attach(channel_);
    browsers_.attach(channel_, process_);
    channel_->set_message_handler(
        [this](tools::ipc::imessage message) { browsers_.on_host_message(message); });
    receiver_.start(*channel_);
    if (!startup_.converse(*registry_, *channel_)) return;
    condition_target_.register_target();
  } catch (...) {
    startup_.release();
  }
}

PluginProvider::~PluginProvider() {
  parking_.destroy();
  // The host's own handles belong to the process record, which closes them.
  if (channel_ != nullptr) channel_->send(make_message(shutdown_request()));
  std::shared_ptr<plugin_process> process = process_;
  receiver_.stop(
      [process] { return process != nullptr && process_status::is_process_gone(process->status()); });
  startup_.stop_queries();
  // Event tasks already posted for this provider's browsers run before it goes.
  browsers_.drain_events();
  startup_.stop_watch();
  condition_target_.unregister_target();
  startup_.release();
  // Handlers bound to this provider must not outlive it.
  if (channel_ != nullptr) channel_->set_message_handler(tools::ipc::message_callback());
}

process_status::E PluginProvider::process_status() const {
  return process_ ? process_->status() : process_status::created;
}

bool PluginProvider::is_process_running() const {
  return process_status::is_process_running(process_status());
}

tools::fiber_host& PluginProvider::fiber_host() const {
  return registry_->fiber_host();
}

tools::ipc::channel_manager& PluginProvider::ipc_channel() const {
  if (channel_ == nullptr || !*channel_) throw std::runtime_error("IPC channel is not available");
  return *channel_;
}

pid_t PluginProvider::host_pid() const {
  return process_ ? process_->pid() : -1;
}

tools::module_wstring PluginProvider::plugin_summary(int browser_id) const {
  tools::module_wstring text = u"[";
  text += startup_.browser_name();
  text += u"-";
  const std::string digits = std::to_string(browser_id);
  text.append(digits.begin(), digits.end());
  text += u"]";
  return text;
}

void PluginProvider::q_set_bool(unsigned key, bool value, bool* ok) const {
  q_set(key, make_query_value(query_value_type::bool_value, &query_value::bool_value, value), ok);
}

void PluginProvider::q_set_int(unsigned key, int value, bool* ok) const {
  q_set(key, make_query_value(query_value_type::int_value, &query_value::int_value, value), ok);
}

void PluginProvider::q_set_float(unsigned key, float value, bool* ok) const {
  q_set(key, make_query_value(query_value_type::float_value, &query_value::float_value, value), ok);
}

void PluginProvider::q_set_string(unsigned key, tools::module_wstring value, bool* ok) const {
  q_set(key, make_query_value(query_value_type::string_value, &query_value::string_value, std::move(value)),
        ok);
}

void PluginProvider::GlobalLoseFocus(boost::function<void()> done) {
  if (channel_ == nullptr || !*channel_) {
    done();
    return;
  }
  auto handler = tools::ipc::make_cancellable_response_handler([done](tools::ipc::imessage) { done(); });
  if (!channel_->send_request(make_message(global_lose_focus_request()), handler)) done();
}

tools::detail::task_handler PluginProvider::dispatch_asynchronously(const std::function<void()>& fn) {
  return notification_queue_->post(fn, 0);
}

void PluginProvider::create_browser(_GtkWidget* parent, const plugin_api::browser_rect& rect,
                                    std::shared_ptr<PluginListener> listener, Browser& out) {
  auto content = std::make_shared<detail2::BrowserContent>(this, std::move(listener), content_timing_);
  out = Browser(content);
  const int id = browsers_.reserve_id();
  content->set_instance_id(id);
  provider_browsers::count_created(startup_.statistics_name());
  browsers_.create(id, parent, rect, content->service_listener());
}

int PluginProvider::create_browser_for(_GtkWidget* parent, const plugin_api::browser_rect& rect,
                                       std::shared_ptr<PluginListener> listener) {
  const int id = browsers_.reserve_id();
  browsers_.create(id, parent, rect, std::move(listener));
  return id;
}

}  // namespace qvengine
