#include "engine/plugin_provider.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <sstream>
#include <stdexcept>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/thread_time.hpp>

#include "engine/application_settings.h"
#include "engine/embedding_window.h"
#include "engine/gtk_thread.h"
#include "engine/path_text.h"
#include "engine/plugin_process.h"
#include "engine/plugin_process_registry.h"
#include "tools/windows_helpers.h"

namespace qvengine {

namespace {

std::string narrow_path(const tools::module_wstring& path) {
  const tools::module_string bytes = tools::windows::utf16_to_utf8(path);
  return std::string(bytes.c_str(), bytes.size());
}

// Diagnostic texts of the start-up reach nobody: they are formatted into
// this stream and dropped.
void discard(const tools::module_wstring& text) {
  std::ostringstream sink;
  sink << narrow_path(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Icons

provider_icon::provider_icon(const tools::module_wstring& path) {
  pixbuf_ = gdk_pixbuf_new_from_file(narrow_path(path).c_str(), nullptr);
}

provider_icon::~provider_icon() {
  if (pixbuf_ != nullptr) g_object_unref(pixbuf_);
}

int provider_icon::width() const {
  return pixbuf_ ? gdk_pixbuf_get_width(pixbuf_) : 0;
}

int provider_icon::height() const {
  return pixbuf_ ? gdk_pixbuf_get_height(pixbuf_) : 0;
}

namespace detail {

tools::module_wstring host_program_path(const tools::module_wstring& host_folder,
                                        const tools::module_wstring& host_suffix) {
  tools::module_wstring path = host_folder;
  path += u"/plugrun";
  if (!host_suffix.empty()) {
    path += u".";
    path += host_suffix;
  }
  return path;
}

tools::module_wstring plugin_library_folder(std::int32_t folder_mode,
                                            const tools::module_wstring& plugin_path,
                                            const tools::module_wstring& install_folder) {
  switch (folder_mode) {
    case 0:
    case 2:
      return install_folder;
    case 1: {
      const std::ptrdiff_t separator = qvengine::detail::find_last_separator(plugin_path);
      if (separator < 0) return tools::module_wstring();
      return qvengine::detail::module_wstring_substr(plugin_path, 0, static_cast<std::size_t>(separator));
    }
    default:
      return tools::module_wstring();
  }
}

tools::module_wstring icon_file_path(const tools::module_wstring& plugin_path, std::int32_t id) {
  tools::module_wstring path = plugin_path;
  const std::ptrdiff_t separator = qvengine::detail::find_last_separator(path);
  for (std::size_t i = path.size(); i > static_cast<std::size_t>(separator + 1); --i) {
    if (path[i - 1] == u'.') {
      qvengine::detail::erase_from(path, i - 1);
      break;
    }
  }
  path += u".";
  const std::string digits = std::to_string(id);
  path.append(digits.begin(), digits.end());
  path += u".png";
  return path;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Start-up

PluginProvider::PluginProvider(provider_start start)
    : query_wait_microseconds_(start.query_wait_microseconds),
      after_version_summary_(std::move(start.after_version_summary)),
      on_startup_send_(std::move(start.on_startup_send)) {
  // 1. The parking window, made on the window task queue's thread, which
  // carries the window work to the GTK thread. Not waited for.
  window_queue_ = start.window_queue;
  notification_queue_ = start.notification_queue;
  parking_ = std::make_shared<parking_window>();
  if (window_queue_ != nullptr && gtk_thread::windows_available()) {
    std::shared_ptr<parking_window> parking = parking_;
    window_queue_->post([parking] { gtk_thread::post([parking] { parking->create(); }); });
  }

  // 2.
  debug_name_ = start.plugin_name;
  startup_work_ = start.startup_work;
  plugin_ = std::move(start.plugin);
  plugin_path_ = start.plugin_path;

  registry_ = start.registry;
  // 3.
  host_path_ = detail::host_program_path(start.host_folder, start.entry.host_suffix);

  try {
    start_up(start);
  } catch (...) {
    release_startup_work();
  }
}

void PluginProvider::start_up(provider_start& start) {
  // 4. No host program: never ready.
  if (::access(narrow_path(host_path_).c_str(), F_OK) != 0) {
    tools::module_wstring text = u"Plugrun at \"";
    text += host_path_;
    text += u"\" is missing.";
    discard(text);
    release_startup_work();
    return;
  }

  // 5.
  process_ = start.registry->start(host_path_);
  if (process_->status() == process_status::start_failed) {
    release_startup_work();
    return;
  }
  channel_ = &process_->channel();

  // 6.
  channel_->set_message_handler([this](tools::ipc::imessage message) { on_host_message(message); });
  receive_thread_ = boost::thread([this] { receive_loop(); });

  // 7. The start-up watch: gives up as soon as the host is gone.
  std::shared_ptr<plugin_process> process = process_;
  startup_watch_ = start.registry->fiber_host().start_fiber([this, process] {
    if (process_status::is_process_gone(process->status())) {
      release_startup_work();
      tools::this_fiber::finish();
    }
  });

  // 8.
  sent(plugin_request::set_application_settings);
  if (!channel_->send(write_application_settings(get_global_application_settings()))) {
    release_startup_work();
    return;
  }

  // 9.
  load_plugin_record load;
  load.plugin_path = start.plugin_path;
  load.init_parameters = start.entry.init_parameters;
  load.plugin_name = start.plugin_name;
  load.plugin_folder = detail::plugin_library_folder(start.folder_mode, start.plugin_path,
                                                     get_global_application_settings().install_folder);
  load.gui_thread_id = static_cast<std::int32_t>(start.gui_thread_id);
  sent(plugin_request::load_plugin);
  if (!channel_->send_request(make_message(load),
                              tools::ipc::make_cancellable_response_handler(
                                  [this](tools::ipc::imessage reply) { on_plugin_loaded(reply); }))) {
    release_startup_work();
    return;
  }

  // 10.
  condition_target_ = document_engine::register_condition_target(
      [this](const tools::module_wstring& name, float* value) { return evaluate_condition(name, value); });
}

void PluginProvider::release_startup_work() {
  std::lock_guard<std::mutex> guard(startup_lock_);
  startup_work_.release();
}

void PluginProvider::on_plugin_loaded(const tools::ipc::imessage& reply) {
  load_plugin_reply loaded;
  read_load_plugin_reply(reply, loaded);
  if (!loaded.ok) {
    discard(loaded.error_text);
    release_startup_work();
    return;
  }
  sent(plugin_request::get_version_summary);
  if (!channel_->send_request(make_message(get_version_summary_request()),
                              tools::ipc::make_cancellable_response_handler(
                                  [this](tools::ipc::imessage summary) { on_version_summary(summary); }))) {
    release_startup_work();
    return;
  }
}

void PluginProvider::on_version_summary(const tools::ipc::imessage& reply) {
  PluginVersionSummary summary;
  read_fields(reply, summary);
  {
    std::lock_guard<std::mutex> guard(names_lock_);
    browser_name_ = summary.browser_name;
    short_browser_name_ = summary.short_browser_name;
    third_name_ = summary.third_name;
    statistics_name_ = summary.statistics_name;
    debug_name_ = summary.short_browser_name;
    // Resource ids are 16-bit.
    icon_16_.reset(new provider_icon(detail::icon_file_path(plugin_path_, summary.icon_id_16 & 0xffff)));
    icon_32_.reset(new provider_icon(detail::icon_file_path(plugin_path_, summary.icon_id_32 & 0xffff)));
    if (!icon_16_->valid()) icon_16_.reset();
    if (!icon_32_->valid()) icon_32_.reset();
    mobile_ = summary.mobile;
    process_->set_statistics_name(summary.statistics_name);
  }
  if (after_version_summary_) after_version_summary_(process_->pid());
  // The queries wait for replies that only this (the receive) thread
  // delivers, so they run on a thread of their own.
  try {
    flags_thread_ = boost::thread([this] { query_flags(); });
  } catch (...) {
    release_startup_work();
  }
}

void PluginProvider::query_flags() {
  try {
    flags_t flags;
    flags.ie_version = q_get_float(plugin_query_key::ie_version, 0.0f, nullptr);
    flags.ie_conditional_comments = q_get_bool(plugin_query_key::ie_conditional_comments, false, nullptr);
    flags.script_wait_for_document = q_get_bool(plugin_query_key::script_wait_for_document, false, nullptr);
    flags.page_size_query = q_get_bool(plugin_query_key::page_size_query, false, nullptr);
    flags.reserved_1004 = q_get_bool(plugin_query_key::reserved_1004, false, nullptr);
    flags.ping_miss_limit = q_get_int(plugin_query_key::ping_miss_limit, kDefaultPingMissLimit, nullptr);
    qflags_ = flags;

    process_->checker().mark_ready(qflags_.ping_miss_limit);
    plugin_.reset();
    tools::fiber_host::cancel(startup_watch_);
    ready_ = true;
  } catch (...) {
    // Interrupted by the destruction, or out of memory: not ready.
  }
  release_startup_work();
}

void PluginProvider::receive_loop() {
  try {
    for (;;) {
      boost::this_thread::interruption_point();
      bool received = false;
      try {
        received = channel_->receive(boost::get_system_time() + boost::posix_time::hours(48));
      } catch (const boost::thread_interrupted&) {
        throw;
      } catch (...) {
        // A handler let an error escape: the message is lost, the loop goes on.
      }
      if (!received) boost::this_thread::sleep_for(boost::chrono::milliseconds(500));
    }
  } catch (const boost::thread_interrupted&) {
    // The provider ends.
  }
}

void PluginProvider::join_receive_thread() {
  // A host killed while it held a queue's lock leaves that lock held for
  // good, and a receive waiting to take it back never returns. Once the
  // host is known gone and the thread still has not ended, it is left
  // behind: it sleeps on a lock nobody will ever release, so it runs none
  // of this provider's code again.
  if (!receive_thread_.joinable()) return;
  const auto slice = boost::chrono::milliseconds(100);
  while (!receive_thread_.try_join_for(slice)) {
    if (process_ == nullptr || !process_status::is_process_gone(process_->status())) continue;
    if (!receive_thread_.try_join_for(kDeadHostJoinLimit)) receive_thread_.detach();
    return;
  }
}

void PluginProvider::on_host_message(const tools::ipc::imessage& message) {
  // Host events are decoded by the browser half of the provider; the host's
  // announcement (event 1) and unknown kinds are ignored there.
  const std::int32_t kind = message.read<std::int32_t>();
  on_browser_event(kind, message);
}

// ---------------------------------------------------------------------------
// Destruction

PluginProvider::~PluginProvider() {
  // 1. The parking window goes on the GTK thread: at once when this is the
  // GTK thread, otherwise through the window task queue, waited for at most
  // 2 seconds.
  std::shared_ptr<parking_window> parking = parking_;
  if (gtk_thread::on_gtk_thread()) {
    if (gtk_thread::windows_available()) parking->destroy();
  } else if (window_queue_ != nullptr) {
    tools::detail::task_handler done =
        window_queue_->post([parking] { gtk_thread::post([parking] { parking->destroy(); }); });
    done.wait_for(boost::chrono::seconds(2));
  }

  // 3. (2: the host's handles are the process record's own.)
  if (channel_ != nullptr) channel_->send(make_message(shutdown_request()));

  // 4.
  receive_thread_.interrupt();
  join_receive_thread();
  flags_thread_.interrupt();
  flags_thread_.join();

  // Event tasks already posted for this provider's browsers run before it
  // goes (the notification queue runs equal priorities in posting order).
  if (notification_queue_ != nullptr) {
    tools::detail::task_handler drained = notification_queue_->post([] {}, 0);
    drained.wait_for(boost::chrono::seconds(2));
  }

  // 5.
  if (startup_watch_) {
    tools::fiber_host::cancel(startup_watch_);
    tools::fiber_host::wait(startup_watch_);
  }

  // 6.
  if (condition_target_) document_engine::unregister_condition_target(condition_target_);

  // 7.
  release_startup_work();
  if (channel_ != nullptr) {
    // Handlers bound to this provider must not outlive it.
    channel_->set_message_handler(tools::ipc::message_callback());
  }
}

// ---------------------------------------------------------------------------
// Getters

tools::module_wstring PluginProvider::browser_name() const {
  return browser_name_;
}

tools::module_wstring PluginProvider::short_browser_name() const {
  return short_browser_name_;
}

const provider_icon* PluginProvider::browser_icon(int size) const {
  if (size == 16) return icon_16_.get();
  if (size == 32) return icon_32_.get();
  return nullptr;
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

tools::module_wstring PluginProvider::debug_name() const {
  std::lock_guard<std::mutex> guard(names_lock_);
  return debug_name_;
}

pid_t PluginProvider::host_pid() const {
  return process_ ? process_->pid() : -1;
}

tools::module_wstring PluginProvider::plugin_summary(int browser_id) const {
  tools::module_wstring text = u"[";
  text += browser_name_;
  text += u"-";
  const std::string digits = std::to_string(browser_id);
  text.append(digits.begin(), digits.end());
  text += u"]";
  return text;
}

bool PluginProvider::evaluate_condition(const tools::module_wstring& name, float* value) const {
  unsigned key;
  if (name == u"IE") {
    key = plugin_query_key::ie_version;
  } else if (name == u"supports_ie_conditional_comments") {
    key = plugin_query_key::ie_conditional_comments;
  } else {
    return false;
  }
  bool found = false;
  const float answer = q_get_float(key, 0.0f, &found);
  if (value != nullptr) *value = answer;
  return found;
}

// ---------------------------------------------------------------------------
// Queries

struct PluginProvider::query_result {
  std::mutex lock;
  std::condition_variable answered;
  bool done = false;
  bool found = false;
  query_value value;
};

std::shared_ptr<PluginProvider::query_result> PluginProvider::query(std::int32_t kind_value, unsigned key,
                                                                    std::int32_t type,
                                                                    const query_value* value) const {
  auto result = std::make_shared<query_result>();
  if (channel_ == nullptr || !*channel_) return result;
  tools::ipc::omessage request;
  if (kind_value == plugin_request::query_get) {
    query_get_request get;
    get.key = key;
    get.type = type;
    request = make_message(get);
  } else {
    query_set_request set;
    set.key = key;
    set.value = *value;
    request = make_message(set);
  }
  // The reply writes only into the shared result, never into the caller's
  // variables, so one that comes after the wait changes nothing.
  auto handler =
      tools::ipc::make_cancellable_response_handler([result, kind_value, type](tools::ipc::imessage reply) {
        std::lock_guard<std::mutex> guard(result->lock);
        if (result->done) return;
        if (kind_value == plugin_request::query_get) {
          query_get_reply answer;
          answer.value.type = type;
          read_query_get_reply(reply, answer);
          result->found = answer.found;
          result->value = answer.value;
        } else {
          ok_reply answer;
          read_fields(reply, answer);
          result->found = answer.ok;
        }
        result->done = true;
        result->answered.notify_all();
      });
  sent(kind_value, key);
  if (!channel_->send_request(request, handler)) return result;

  std::unique_lock<std::mutex> guard(result->lock);
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(query_wait_microseconds_);
  // Waited in slices, so an interrupted provider stops waiting.
  while (!result->done) {
    boost::this_thread::interruption_point();
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) break;
    result->answered.wait_for(
        guard, std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(50)));
  }
  if (!result->done) {
    // Too late: a reply from now on is dropped.
    result->done = true;
    result->found = false;
  }
  return result;
}

bool PluginProvider::q_get_bool(unsigned key, bool fallback, bool* found) const {
  auto result = query(plugin_request::query_get, key, query_value_type::bool_value, nullptr);
  if (found != nullptr) *found = result->found;
  return result->found ? result->value.bool_value : fallback;
}

int PluginProvider::q_get_int(unsigned key, int fallback, bool* found) const {
  auto result = query(plugin_request::query_get, key, query_value_type::int_value, nullptr);
  if (found != nullptr) *found = result->found;
  return result->found ? result->value.int_value : fallback;
}

float PluginProvider::q_get_float(unsigned key, float fallback, bool* found) const {
  auto result = query(plugin_request::query_get, key, query_value_type::float_value, nullptr);
  if (found != nullptr) *found = result->found;
  return result->found ? result->value.float_value : fallback;
}

tools::module_wstring PluginProvider::q_get_string(unsigned key, tools::module_wstring fallback,
                                                   bool* found) const {
  auto result = query(plugin_request::query_get, key, query_value_type::string_value, nullptr);
  if (found != nullptr) *found = result->found;
  return result->found ? result->value.string_value : fallback;
}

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

void PluginProvider::q_set(unsigned key, const query_value& value, bool* ok) const {
  auto result = query(plugin_request::query_set, key, value.type, &value);
  if (ok != nullptr) *ok = result->found;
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

// ---------------------------------------------------------------------------
// Focus and notifications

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

}  // namespace qvengine
