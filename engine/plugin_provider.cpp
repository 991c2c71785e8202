/*
 * Runs one browser engine from the user-interface side: the constructor starts a host process,
 * wires its channel to the query and browser parts, starts the receiver and holds the start-up
 * conversation. Afterwards the object is mostly a facade: names, icons and flags come from
 * startup_, typed settings go through queries_, and calls about one browser go to browsers_ with
 * its id. These parts share the channel that belongs to process_; channel_ only points at it and
 * stays null when no host was made. The destructor takes the parts down in a fixed order.
 */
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
  // T is deduced from both the field and the value, so a float cannot land in the int field.
  // Nothing ties the type tag to the field, though: each caller has to name a matching pair.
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
  // No exception of the start leaves the constructor, so the object always counts as built and its
  // destructor runs, even after a start that stopped half-way. Callers learn the outcome from
  // ready().
  try {
    process_ = startup_.start_host(*registry_);
    if (!process_) return;
    channel_ = &process_->channel();
    queries_.attach(channel_);
    browsers_.attach(channel_, process_);
    // The handler is in place before the receiver starts, so the first message received already
    // finds it. It captures this, which is why the destructor replaces it.
    channel_->set_message_handler(
        [this](tools::ipc::imessage message) { browsers_.on_host_message(message); });
    receiver_.start(*channel_);
    if (!startup_.converse(*registry_, *channel_)) return;
    condition_target_.register_target();
  } catch (...) {
    startup_.release();
  }
}

// The shut-down request goes out while the channel is still fully attached, and only then is the
// receiver stopped. Queries, pending event tasks, the watch and the condition target follow, each
// before startup_ is released. Moving drain_events behind the end of this body would let posted
// tasks reach a provider that is already gone.
PluginProvider::~PluginProvider() {
  parking_.destroy();
  // The host's own handles belong to the process record, which closes them.
  if (channel_ != nullptr) channel_->send(make_message(shutdown_request()));
  // The test below holds its own reference, so it can read the status whatever happens to
  // process_. Without a process it answers false.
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

// Without a process the answer is created, not start_failed, so this value alone does not tell a
// start that gave up early from one that has yet to begin.
process_status::E PluginProvider::process_status() const {
  return process_ ? process_->status() : process_status::created;
}

bool PluginProvider::is_process_running() const {
  return process_status::is_process_running(process_status());
}

// The host belongs to the registry and is shared by its processes' watchdogs, so the reference
// must not be kept beyond the registry.
tools::fiber_host& PluginProvider::fiber_host() const {
  return registry_->fiber_host();
}

// Two cases throw: no process was made, or its channel is empty because creating the queues
// failed.
tools::ipc::channel_manager& PluginProvider::ipc_channel() const {
  if (channel_ == nullptr || !*channel_) throw std::runtime_error("IPC channel is not available");
  return *channel_;
}

pid_t PluginProvider::host_pid() const {
  return process_ ? process_->pid() : -1;
}

// Browser 3 of an engine named Foo gives "[Foo-3]". The digits are appended through iterators
// because they are char and the text is char16_t; digits and a minus sign widen unchanged.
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

// done runs here when there is no usable channel or the request cannot be sent, otherwise from the
// response handler. The manager counts on one call per provider, so a new return path must keep to
// that.
void PluginProvider::GlobalLoseFocus(boost::function<void()> done) {
  if (channel_ == nullptr || !*channel_) {
    done();
    return;
  }
  auto handler = tools::ipc::make_cancellable_response_handler([done](tools::ipc::imessage) { done(); });
  if (!channel_->send_request(make_message(global_lose_focus_request()), handler)) done();
}

// This is the queue browsers_ also uses for its events, so an fn that blocks holds up the listener
// calls behind it.
tools::detail::task_handler PluginProvider::dispatch_asynchronously(const std::function<void()>& fn) {
  return notification_queue_->post(fn, 0);
}

// The content gets its id, and out its content, before the host is asked for the browser, so an
// event that arrives early finds both set.
void PluginProvider::create_browser(_GtkWidget* parent, const plugin_api::browser_rect& rect,
                                    std::shared_ptr<PluginListener> listener, Browser& out) {
  auto content = std::make_shared<detail2::BrowserContent>(this, std::move(listener), content_timing_);
  out = Browser(content);
  const int id = browsers_.reserve_id();
  content->set_instance_id(id);
  provider_browsers::count_created(startup_.statistics_name());
  browsers_.create(id, parent, rect, content->service_listener());
}

// Unlike create_browser, this makes no content and counts no statistic: events go straight to the
// caller's listener. The id is returned whatever became of the creation.
int PluginProvider::create_browser_for(_GtkWidget* parent, const plugin_api::browser_rect& rect,
                                       std::shared_ptr<PluginListener> listener) {
  const int id = browsers_.reserve_id();
  browsers_.create(id, parent, rect, std::move(listener));
  return id;
}

// Delegations, out of line so that the exported class exports them.

bool PluginProvider::ready() const {
  return startup_.ready();
}

tools::module_wstring PluginProvider::browser_name() const {
  return startup_.browser_name();
}

tools::module_wstring PluginProvider::short_browser_name() const {
  return startup_.short_browser_name();
}

bool PluginProvider::is_mobile_browser() const {
  return startup_.mobile();
}

const provider_icon* PluginProvider::browser_icon(int size) const {
  return startup_.icons().at(size);
}

const PluginProvider::flags_t& PluginProvider::flags() const {
  return startup_.flags();
}

tools::module_wstring PluginProvider::debug_name() const {
  return startup_.debug_name();
}

const tools::module_wstring& PluginProvider::host_path() const {
  return startup_.host_path();
}

// Asks through queries_ directly, so it does not depend on the condition target being registered.
bool PluginProvider::evaluate_condition(const tools::module_wstring& name, float* value) const {
  return detail::evaluate_condition(queries_, name, value);
}

// Registration is the constructor's last step, so a provider that gave up earlier has never
// registered its target.
bool PluginProvider::has_condition_target() const {
  return condition_target_.valid();
}

const html::ConditionTarget* PluginProvider::condition_target() const {
  return condition_target_.get();
}

bool PluginProvider::q_get_bool(unsigned key, bool fallback, bool* found) const {
  return queries_.get_bool(key, fallback, found);
}

int PluginProvider::q_get_int(unsigned key, int fallback, bool* found) const {
  return queries_.get_int(key, fallback, found);
}

float PluginProvider::q_get_float(unsigned key, float fallback, bool* found) const {
  return queries_.get_float(key, fallback, found);
}

tools::module_wstring PluginProvider::q_get_string(unsigned key, tools::module_wstring fallback,
                                                   bool* found) const {
  return queries_.get_string(key, std::move(fallback), found);
}

// The typed setters above all end here; a caller that builds its own query_value must set the type
// that matches the filled field.
void PluginProvider::q_set(unsigned key, const query_value& value, bool* ok) const {
  queries_.set(key, value, ok);
}

parking_window* PluginProvider::parking() const {
  return parking_.window();
}

// Here and in the calls below, id is the number reserved when the browser was created. It is
// passed on unchecked, so handling an unknown id is up to browsers_.
void PluginProvider::destroy_browser(int id) {
  browsers_.destroy_browser(id);
}

void PluginProvider::load_uri(const char16_t* url, int id) {
  browsers_.load_uri(url, id);
}

void PluginProvider::set_position_and_size(const plugin_api::browser_rect& rect, bool repaint, int id) {
  browsers_.set_position_and_size(rect, repaint, id);
}

void PluginProvider::set_document_size_limits(int width, int height, int id) {
  browsers_.set_document_size_limits(width, height, id);
}

void PluginProvider::set_base_browser_offset(int x, int y, int id) {
  browsers_.set_base_browser_offset(x, y, id);
}

void PluginProvider::force_repaint(int id) {
  browsers_.force_repaint(id);
}

void PluginProvider::repaint_embedder(int id) {
  browsers_.repaint_embedder(id);
}

// The unnamed bool is ignored in both overloads: the script is passed on the same way for true and
// false.
void PluginProvider::run_javascript(const tools::module_wstring& script, int id, bool) {
  browsers_.run_javascript(script, id);
}

void PluginProvider::run_javascript(const tools::module_wstring& script,
                                    tools::ipc::cancellable_response_handler handler, int id, bool) {
  browsers_.run_javascript(script, std::move(handler), id);
}

void PluginProvider::refresh(bool flag, int id) {
  browsers_.refresh(flag, id);
}

void PluginProvider::stop(int id) {
  browsers_.stop(id);
}

void PluginProvider::set_zoom_level(float zoom, int id) {
  browsers_.set_zoom_level(zoom, id);
}

void PluginProvider::clipboard_action(plugin_api::clipboard_action::E action, int id) {
  browsers_.clipboard_action(action, id);
}

void PluginProvider::set_2d_scrolling_state(bool on, int id) {
  browsers_.set_2d_scrolling_state(on, id);
}

bool PluginProvider::query_page_size(tools::ipc::cancellable_response_handler handler, int id) {
  return browsers_.query_page_size(std::move(handler), id);
}

void PluginProvider::set_state(detail::BrowserState::E state, int id) {
  browsers_.set_state(state, id);
}

bool PluginProvider::has_browser(int id) const {
  return browsers_.has_browser(id);
}

// The caller shares ownership, so the window object stays alive while the pointer is held, even if
// the browser is destroyed meanwhile.
std::shared_ptr<IpEmbeddingWindow> PluginProvider::embedding_window_of(int id) const {
  return browsers_.embedding_window_of(id);
}

}  // namespace qvengine
