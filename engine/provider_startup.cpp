/*
 * Brings a plugin host from program file to ready provider. start_host launches the process and
 * must succeed before converse, which sends the settings and the load request. The rest is driven
 * by replies: plugin loaded, then version summary, then a separate thread that asks for the flags
 * and marks the provider ready. Whoever waits for the start-up is let go by release, which success
 * and each handled failure both reach, so ready_ tells the two apart.
 */
#include "engine/provider_startup.h"

#include <unistd.h>

#include <sstream>

#include "engine/application_settings.h"
#include "engine/path_text.h"
#include "engine/plugin_process.h"
#include "engine/plugin_process_registry.h"
#include "tools/utf_conversion.h"

namespace qvengine {

namespace {

// Diagnostic texts of the start-up reach nobody: they are formatted into
// this stream and dropped.
void discard(const tools::module_wstring& text) {
  std::ostringstream sink;
  sink << tools::windows::narrow(text);
}

}  // namespace

namespace detail {

tools::module_wstring host_program_path(const tools::module_wstring& host_folder,
                                        const tools::module_wstring& host_suffix) {
  // Folder "/opt/q" gives "/opt/q/plugrun", and with suffix "x" it gives "/opt/q/plugrun.x".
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
      // "/q/plugins/testengine.so" gives "/q/plugins"; a bare file name has no folder and gives an
      // empty string.
      const std::ptrdiff_t separator = find_last_separator(plugin_path);
      if (separator < 0) return tools::module_wstring();
      return module_wstring_substr(plugin_path, 0, static_cast<std::size_t>(separator));
    }
    default:
      return tools::module_wstring();
  }
}

}  // namespace detail

// Moves the plugin and both callbacks out of start, so the caller cannot use them from there
// afterwards. The debug name begins as the plugin name and is replaced when the version summary
// arrives.
provider_startup::provider_startup(provider_start& start, const provider_queries& queries)
    : queries_(queries),
      entry_(start.entry),
      plugin_path_(start.plugin_path),
      plugin_name_(start.plugin_name),
      folder_mode_(start.folder_mode),
      gui_thread_id_(start.gui_thread_id),
      host_path_(detail::host_program_path(start.host_folder, start.entry.host_suffix)),
      plugin_(std::move(start.plugin)),
      after_version_summary_(std::move(start.after_version_summary)),
      on_startup_send_(std::move(start.on_startup_send)),
      startup_work_(start.startup_work),
      debug_name_(start.plugin_name) {}

// The query thread is joined first because it uses the watch handle that stop_watch then clears.
// The release comes last and frees anyone still waiting if the start-up never finished.
provider_startup::~provider_startup() {
  stop_queries();
  stop_watch();
  release();
}

std::shared_ptr<plugin_process> provider_startup::start_host(plugin_process_registry& registry) {
  // No host program: never ready.
  if (::access(tools::windows::narrow(host_path_).c_str(), F_OK) != 0) {
    tools::module_wstring text = u"Plugrun at \"";
    text += host_path_;
    text += u"\" is missing.";
    discard(text);
    release();
    return nullptr;
  }
  std::shared_ptr<plugin_process> process = registry.start(host_path_);
  if (process->status() == process_status::start_failed) {
    release();
    return nullptr;
  }
  process_ = process;
  return process;
}

bool provider_startup::converse(plugin_process_registry& registry, tools::ipc::channel_manager& channel) {
  // Stored before anything is sent, since the reply handler for the load request sends the next
  // request through it.
  channel_ = &channel;

  // The start-up watch gives up as soon as the host is gone.
  std::shared_ptr<plugin_process> process = process_;
  // Started ahead of the first send, so a host that dies without answering still ends the
  // start-up. The fiber holds its own reference to the process.
  startup_watch_ = registry.fiber_host().start_fiber([this, process] {
    if (process_status::is_process_gone(process->status())) {
      release();
      tools::this_fiber::finish();
    }
  });

  sent(plugin_request::set_application_settings);
  if (!channel.send(write_application_settings(get_global_application_settings()))) {
    release();
    return false;
  }

  load_plugin_record load;
  load.plugin_path = plugin_path_;
  load.init_parameters = entry_.init_parameters;
  load.plugin_name = plugin_name_;
  load.plugin_folder = detail::plugin_library_folder(folder_mode_, plugin_path_,
                                                     get_global_application_settings().install_folder);
  load.gui_thread_id = static_cast<std::int32_t>(gui_thread_id_);
  sent(plugin_request::load_plugin);
  if (!channel.send_request(make_message(load),
                            tools::ipc::make_cancellable_response_handler(
                                [this](tools::ipc::imessage reply) { on_plugin_loaded(reply); }))) {
    release();
    return false;
  }
  return true;
}

// Called from the watch, the reply handlers, the query thread and the destructor, often more than
// once: a successful start releases in query_flags and again on destruction. The lock keeps these
// calls apart, and the work object has to accept repeats.
void provider_startup::release() {
  std::lock_guard<std::mutex> guard(startup_lock_);
  startup_work_.release();
}

void provider_startup::on_plugin_loaded(const tools::ipc::imessage& reply) {
  load_plugin_reply loaded;
  read_load_plugin_reply(reply, loaded);
  // A refused load ends the start-up here: the work is released while ready_ stays unset.
  if (!loaded.ok) {
    discard(loaded.error_text);
    release();
    return;
  }
  sent(plugin_request::get_version_summary);
  if (!channel_->send_request(make_message(get_version_summary_request()),
                              tools::ipc::make_cancellable_response_handler(
                                  [this](tools::ipc::imessage summary) { on_version_summary(summary); }))) {
    release();
  }
}

void provider_startup::on_version_summary(const tools::ipc::imessage& reply) {
  PluginVersionSummary summary;
  read_fields(reply, summary);
  {
    // debug_name can be called from another thread, so the names change together under this lock.
    std::lock_guard<std::mutex> guard(names_lock_);
    browser_name_ = summary.browser_name;
    short_browser_name_ = summary.short_browser_name;
    third_name_ = summary.third_name;
    statistics_name_ = summary.statistics_name;
    debug_name_ = summary.short_browser_name;
    icons_.load(plugin_path_, summary.icon_id_16, summary.icon_id_32);
    mobile_ = summary.mobile;
    process_->set_statistics_name(summary.statistics_name);
  }
  // Called after the lock is dropped, so the callback may ask for debug_name without deadlocking.
  if (after_version_summary_) after_version_summary_(process_->pid());
  // The queries wait for replies that only this (the receive) thread
  // delivers, so they run on a thread of their own.
  try {
    flags_thread_ = boost::thread([this] { query_flags(); });
  } catch (...) {
    // Without the thread no flags would ever arrive, so the waiters are released with the provider
    // not ready.
    release();
  }
}

// Asks six queries one after another, so a silent host can cost six full waits. An unanswered
// query does not fail the start-up; its flag takes the fallback, such as 0.0 or
// kDefaultPingMissLimit.
void provider_startup::query_flags() {
  try {
    provider_flags flags;
    flags.ie_version = queries_.get_float(plugin_query_key::ie_version, 0.0f, nullptr);
    flags.ie_conditional_comments =
        queries_.get_bool(plugin_query_key::ie_conditional_comments, false, nullptr);
    flags.script_wait_for_document =
        queries_.get_bool(plugin_query_key::script_wait_for_document, false, nullptr);
    flags.page_size_query = queries_.get_bool(plugin_query_key::page_size_query, false, nullptr);
    flags.reserved_1004 = queries_.get_bool(plugin_query_key::reserved_1004, false, nullptr);
    flags.ping_miss_limit =
        queries_.get_int(plugin_query_key::ping_miss_limit, kDefaultPingMissLimit, nullptr);
    // Copied only once all the answers are in, so an interruption halfway leaves flags_ as it was.
    flags_ = flags;

    process_->checker().mark_ready(flags_.ping_miss_limit);
    plugin_.reset();
    tools::fiber_host::cancel(startup_watch_);
    // Set after the flags and before the release below, so a thread woken by that release finds
    // both in place.
    ready_ = true;
  } catch (...) {
    // Interrupted by the destruction, or out of memory: not ready.
  }
  release();
}

void provider_startup::stop_queries() {
  // A waiting query notices this at its next slice, within about 50 ms, and throws, which
  // query_flags catches. If the thread was never started, both calls do nothing.
  flags_thread_.interrupt();
  if (flags_thread_.joinable()) flags_thread_.join();
}

void provider_startup::stop_watch() {
  if (startup_watch_) {
    tools::fiber_host::cancel(startup_watch_);
    // The fiber's body uses this object, so cancelling is not enough: it must have ended before
    // destruction goes on. Clearing the handle makes a second call do nothing.
    tools::fiber_host::wait(startup_watch_);
    startup_watch_ = tools::fiber_handle();
  }
}

tools::module_wstring provider_startup::debug_name() const {
  // The copy is made under the lock, as the receive thread may be replacing the name.
  std::lock_guard<std::mutex> guard(names_lock_);
  return debug_name_;
}

}  // namespace qvengine
