#include "pluginhost/plugin_host.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include "pluginhost/host_focus.h"

namespace pluginhost {

namespace {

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
      times_(times),
      wakeup_(hasDisplay),
      browsers_(*this, loader_, hasDisplay),
      testCommands_(*this),
      dispatcher_(*this, browsers_, testCommands_),
      inbox_(channel_, [this] { wake(); }) {
  inbox_.start();
  send_event(qvengine::host_started_event());
  watchdog_ = std::make_unique<parent_watchdog>(
      parent, [] { return getppid(); }, times_.watchdog, [this] { shutdown(); });
  scheduler_ = std::make_unique<destruction_scheduler>(*this, browsers_, quit_, times_.scheduler);
  if (hasDisplay_) events_ = std::make_unique<gdk_event_chain>(loader_);
}

plugin_host::~plugin_host() {
  inbox_.stop();
  events_.reset();
  watchdog_.reset();
  {
    auto data = data_.access();
    browsers_.release_all(*data);
  }
  scheduler_.reset();
}

void plugin_host::shutdown() {
  quit_ = true;
  terminator_.start();
  wake();
}

bool plugin_host::load_plugin(tools::module_wstring& errorText) {
  auto data = data_.access();
  return loader_.load(*data, errorText);
}

void plugin_host::run() {
  using clock = std::chrono::steady_clock;
  guint timer = hasDisplay_ ? g_timeout_add(
                                  static_cast<guint>(times_.tick.count()),
                                  [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr)
                            : 0;
  const auto handle = [this](const tools::ipc::imessage& message) { on_message(message); };
  for (;;) {
    if (quit_ && scheduler_->done()) break;
    bool idle = true;

    if (hasDisplay_) {
      const auto start = clock::now();
      while (g_main_context_iteration(nullptr, FALSE)) {
        idle = false;
        if (events_) events_->rethrow_failure();
        if (clock::now() - start > times_.slice) break;
        // A request that waits ends the GTK turn: it is handled now, not
        // once the engine's own work (a load's drawing and messages) has run
        // dry or the slice is over; GTK has its next turn right after it.
        if (inbox_.ready()) break;
      }
    }

    const auto start = clock::now();
    while (inbox_.handle_one(handle)) {
      idle = false;
      if (clock::now() - start > times_.slice) break;
    }

    {
      auto data = data_.access();
      browsers_.destroy_due(*data);
    }
    check_focus();

    // Nothing to do: wait for the next event, at most one tick. A message
    // handed over meanwhile, and every other wake-up, ends the wait at once.
    if (idle && !inbox_.ready() && !(quit_ && scheduler_->done())) {
      if (wakeup_.wait(times_.tick) && events_) events_->rethrow_failure();
    }
  }
  if (timer) g_source_remove(timer);
  inbox_.stop();

  {
    auto data = data_.access();
    browsers_.destroy_due(*data);
    if (data->loaded && data->api.DeinitializePlugin) data->api.DeinitializePlugin();
  }
  send_event(qvengine::host_exiting_event());
}

void plugin_host::check_focus() {
  // Without a display the host has no windows: only a stand-in holds it.
  if (focusStandIn_ || (hasDisplay_ && host_holds_focus())) return;
  auto data = data_.access();
  drop_browser_focus(*data, std::chrono::steady_clock::now(), times_.focus_settle);
}

}  // namespace pluginhost
