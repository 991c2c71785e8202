#include "pluginhost/plugin_host.h"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <sstream>

#include "pluginhost/answer_sinks.h"
#include "pluginhost/browser_embedding.h"
#include "pluginhost/host_focus.h"
#include "pluginhost/plugrun_listener.h"
#include "tools/utf_conversion.h"

namespace pluginhost {

namespace {

void on_gdk_event(GdkEvent* event, gpointer host) {
  static_cast<plugin_host*>(host)->dispatch_gdk_event(event);
}
void gtk_only(GdkEvent* event, gpointer) {
  gtk_main_do_event(event);
}

tools::ipc::channel_manager open_channel(const char* name) {
  try {
    return tools::ipc::channel_manager(name, tools::ipc::queue_side::user);
  } catch (const std::exception& e) {
    throw invalid_channel_exception(e.what());
  }
}

}  // namespace

plugin_host::plugin_host(const char* channelName, std::atomic<bool>& quit, self_terminator& terminator,
                         pid_t parent, bool hasDisplay, timing times)
    : channel_(open_channel(channelName)),
      quit_(quit),
      terminator_(terminator),
      hasDisplay_(hasDisplay),
      times_(times) {
  channel_.set_message_handler([this](tools::ipc::imessage message) { on_message(message); });
  send_event(qvengine::host_started_event());
  watchdog_ = std::make_unique<parent_watchdog>(
      parent, [] { return getppid(); }, times_.watchdog, [this] { shutdown(); });
  scheduler_ = std::thread([this] { schedule_destruction(); });
  if (hasDisplay_) gdk_event_handler_set(on_gdk_event, this, nullptr);
}

plugin_host::~plugin_host() {
  if (hasDisplay_) gdk_event_handler_set(gtk_only, nullptr, nullptr);
  watchdog_.reset();
  {
    // Browsers still held go without further calls into the plugin.
    auto data = data_.access();
    // Unregistered before release: the hook must never call a freed
    // listener.
    for (auto& entry : data->browsers) release_embedder(*entry.second, hook_);
    for (auto& browser : data->waiting) release_embedder(*browser, hook_);
    for (auto& browser : data->due) release_embedder(*browser, hook_);
    data->browsers.clear();
    data->waiting.clear();
    data->due.clear();
  }
  {
    std::lock_guard<std::mutex> guard(schedulerLock_);
    schedulerStop_ = true;
    schedulerWake_.notify_all();
  }
  if (scheduler_.joinable()) scheduler_.join();
}

void plugin_host::shutdown() {
  quit_ = true;
  terminator_.start();
}

void plugin_host::dispatch_gdk_event(_GdkEvent* event) {
  // Nothing may cross GDK's C frames: a failure is kept and raised again by
  // the main loop.
  try {
    // A key the X server gave a plug that does not hold the focus is the
    // owner's: neither the hook nor the plugin sees it.
    if (hand_key_to_owner(event)) return;
    if (hook_.filter_input_event && hook_.filter_input_event(event) == 0) return;
    if (preTranslate_ && preTranslate_(event)) return;
  } catch (...) {
    if (!eventFailure_) eventFailure_ = std::current_exception();
    return;
  }
  gtk_main_do_event(event);
}

bool plugin_host::load_plugin(tools::module_wstring& errorText) {
  auto data = data_.access();
  data->loaded = false;
  // The plugin finds its own libraries through its run path; the hook
  // library comes from the installation folder.
  hook_ = load_hook_library(data->settings.install_folder, 0);

  const std::string path = tools::windows::utf16_to_utf8(data->pluginPath).c_str();
  dlerror();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    errorText = load_failure_text(reason ? reason : "");
    return false;
  }
  data->pluginModule = module;
  bind_plugin_api(module, data->api);
  preTranslate_ = data->api.PreTranslateMessage;
  if (!has_required_entries(data->api)) {
    errorText = missing_entries_text;
    return false;
  }
  if (data->api.SetEnvironmentVariables) data->api.SetEnvironmentVariables(&data->settings);
  std::istringstream parameters(std::string(data->initParameters.data(), data->initParameters.size()));
  tools::module_wstring pluginError;
  if (data->api.InitializePlugin(parameters, pluginError)) {
    data->loaded = true;
    return true;
  }
  errorText = pluginError.empty() ? tools::module_wstring(unknown_init_error_text) : pluginError;
  return false;
}

void plugin_host::run() {
  using clock = std::chrono::steady_clock;
  guint timer = hasDisplay_ ? g_timeout_add(
                                  200, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr)
                            : 0;
  for (;;) {
    if (quit_ && schedulerDone_) break;
    bool idle = true;

    if (hasDisplay_) {
      const auto start = clock::now();
      while (g_main_context_iteration(nullptr, FALSE)) {
        idle = false;
        if (eventFailure_) std::rethrow_exception(eventFailure_);
        if (clock::now() - start > times_.slice) break;
      }
    }

    const auto start = clock::now();
    while (channel_.receive(boost::posix_time::microsec_clock::universal_time())) {
      idle = false;
      if (clock::now() - start > times_.slice) break;
    }

    destroy_due_browsers();
    check_focus();

    if (idle) std::this_thread::sleep_for(times_.idle_sleep);
  }
  if (timer) g_source_remove(timer);

  destroy_due_browsers();
  {
    auto data = data_.access();
    if (data->loaded && data->api.DeinitializePlugin) data->api.DeinitializePlugin();
  }
  send_event(qvengine::host_exiting_event());
}

void plugin_host::destroy_due_browsers() {
  auto data = data_.access();
  for (const browser_ptr& browser : data->due) {
    if (data->loaded) data->api.DestroyBrowser(browser->handle);
    release_embedder(*browser, hook_);
    finish_browser(*browser);
  }
  data->due.clear();
}

void plugin_host::check_focus() {
  // Without a display the host has no windows: only a stand-in holds it.
  if (focusStandIn_ || (hasDisplay_ && host_holds_focus())) return;
  auto data = data_.access();
  drop_browser_focus(*data, std::chrono::steady_clock::now(), times_.focus_settle);
}

void plugin_host::finish_browser(PluginBrowser& browser) {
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

void plugin_host::schedule_destruction() {
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(schedulerLock_);
      if (schedulerWake_.wait_for(guard, times_.scheduler, [this] { return schedulerStop_; })) break;
    }
    auto data = data_.access();
    if (quit_) {
      if (!data->browsers.empty()) {
        for (auto& entry : data->browsers) {
          park_embedder(*entry.second, hook_);
          data->waiting.push_back(entry.second);
        }
        data->browsers.clear();
      } else if (data->waiting.empty()) {
        break;
      }
    }
    for (auto it = data->waiting.begin(); it != data->waiting.end();) {
      PluginBrowser& browser = **it;
      if (browser.move_state(state_ready, state_closing)) {
        data->due.push_back(*it);
        it = data->waiting.erase(it);
      } else if (browser.state == state_created || browser.state == state_closing) {
        ++it;
      } else {
        // Destroyed by the plugin already, or never created: it leaves
        // without DestroyBrowser, but its request 10 is still answered.
        release_embedder(browser, hook_);
        finish_browser(browser);
        it = data->waiting.erase(it);
      }
    }
  }
  schedulerDone_ = true;
}

}  // namespace pluginhost
