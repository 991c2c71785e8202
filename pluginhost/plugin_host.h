#pragma once

// plugin_host: the plugin host process's central object. It opens the
// channel (user side) named on the command line, owns the parts that serve
// the engine library, runs the main loop, and tears everything down in order.
//
//   std::atomic<bool> quit{false};
//   pluginhost::self_terminator terminator(quit, 5 s, [] { _exit(1); });
//   pluginhost::plugin_host host("4711", quit, terminator, getppid(), display);
//   host.run();                         // returns once the host is to end
//
// Its parts, each with one job:
//   request_dispatcher     one request of the engine library (request_dispatcher.h)
//   plugin_loader          the hook library and the plugin (plugin_loader.h)
//   host_browsers          creating, moving and destroying browsers (host_browsers.h)
//   destruction_scheduler  the thread that makes waiting browsers due (destruction_scheduler.h)
//   gdk_event_chain        the process's GDK event handler (gdk_event_chain.h)
//   host_test_commands     the tests' commands (host_test_commands.h)
//   parent_watchdog        the parent's life (parent_watchdog.h)
//   channel_inbox          the thread that waits for the engine library's messages (channel_inbox.h)
//   loop_wakeup            the main loop's wait and what ends it (loop_wakeup.h)
//
// The main loop blocks while it has nothing to do, and wakes on the event
// itself: a GTK source that became ready (with a display the loop's wait is
// GTK's own poll), a message of the engine library (the inbox wakes it), a
// browser that became due or the scheduler's end (the scheduler wakes it),
// or a shut-down (wake). A tick of 200 ms bounds every wait, so the focus
// check and a quit flag set by a signal are seen within one tick. GTK and
// the channel take turns of at most one slice each; a GTK turn also ends as
// soon as a message of the engine library waits, so a request (a load, a
// script) never queues behind the engine's own work.
//
// Threads: the main thread (the GTK thread when there is a display) runs
// run(), every request and every plugin call a request causes. The
// watchdog, the scheduler and the channel inbox are threads of their own;
// the plugin's threads call the browsers' listeners, which send events. Sending on the channel is allowed
// from any thread. PluginData is reached only through the accessor of its
// recursive lock, which the dispatcher holds for a whole request.
//
// Failures: a failure while a request is handled (the hook library missing,
// an exception of the plugin) leaves run() and ends the process with exit
// code 1, without event host_exiting.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>

#include <boost/thread/recursive_mutex.hpp>

#include "engine/catalogue/catalogue_messages.h"
#include "pluginhost/channel_inbox.h"
#include "pluginhost/destruction_scheduler.h"
#include "pluginhost/gdk_event_chain.h"
#include "pluginhost/host_browsers.h"
#include "pluginhost/host_test_commands.h"
#include "pluginhost/loop_wakeup.h"
#include "pluginhost/parent_watchdog.h"
#include "pluginhost/plugin_data.h"
#include "pluginhost/plugin_loader.h"
#include "pluginhost/request_dispatcher.h"
#include "tools/ipc/channel_manager.h"
#include "tools/shared_resource.h"

union _GdkEvent;

namespace pluginhost {

// The channel named on the command line cannot be opened.
class invalid_channel_exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Periods of the host.
struct host_timing {
  std::chrono::milliseconds watchdog{5000};
  std::chrono::milliseconds scheduler{500};
  std::chrono::milliseconds slice{100};
  // The loop's tick: the longest an idle main loop waits without a wake-up.
  std::chrono::milliseconds tick{200};
  // How long a plugin keeps a focus it was given before the focus check may
  // take it (host_focus.h, drop_browser_focus).
  std::chrono::milliseconds focus_settle{500};
};

class plugin_host {
 public:
  using timing = host_timing;

  // Opens the channel (invalid_channel_exception with the reason when it
  // cannot), sends event host_started and starts the watchdog and the
  // scheduler.
  plugin_host(const char* channelName, std::atomic<bool>& quit, self_terminator& terminator, pid_t parent,
              bool hasDisplay, timing times = timing());
  ~plugin_host();
  plugin_host(const plugin_host&) = delete;
  plugin_host& operator=(const plugin_host&) = delete;

  // The main loop; returns after the final teardown.
  void run();

  // One message of the engine library, handed over by the inbox: one request.
  void on_message(const tools::ipc::imessage& message) { dispatcher_.dispatch(message); }

  // Ends the main loop's wait (or the next one) at once; any thread.
  void wake() noexcept { wakeup_.wake(); }

  // Request load_plugin (its fields already stored): false with the reply's
  // text when the plugin cannot be used. Throws when the hook library cannot
  // be loaded.
  bool load_plugin(tools::module_wstring& errorText);

  // Request shutdown and a gone parent: quit, and the self-termination timer.
  void shutdown();

  // Sends an event (a catalogue record with a kind) as a plain message.
  template <class Record>
  bool send_event(const Record& record) {
    return channel_.send(qvengine::make_message(record));
  }

  // One GDK event through the chain: hook filter, the plugin's
  // PreTranslateMessage, then GTK.
  void dispatch_gdk_event(_GdkEvent* event) {
    if (events_) events_->dispatch(event);
  }

  bool quitting() const { return quit_; }

  // The main loop's focus check, one pass of it: when no window of the host
  // holds the keyboard focus (host_focus.h), the browsers whose plugin still
  // believes it has the focus are told they lost it.
  void check_focus();
  // A test stands in for a window of the host that holds the focus (test
  // command "focus_window"), so that input it injects keeps the focus it
  // gives. Off at start; the host's own windows count as well.
  void set_focus_stand_in(bool held) { focusStandIn_ = held; }

  // The channel, for requests sent from input handling (pan origins).
  const tools::ipc::channel_manager& channel() const { return channel_; }
  // Locked access to the plugin data, for input handling on any thread.
  tools::exclusive_accessor<PluginData> plugin_data() const { return data_.access(); }

 private:
  tools::ipc::channel_manager channel_;
  std::atomic<bool>& quit_;
  self_terminator& terminator_;
  const bool hasDisplay_;
  std::atomic<bool> focusStandIn_{false};
  const timing times_;
  loop_wakeup wakeup_;
  tools::shared_resource<PluginData, boost::recursive_mutex> data_;
  plugin_loader loader_;
  host_browsers browsers_;
  host_test_commands testCommands_;
  request_dispatcher dispatcher_;
  channel_inbox inbox_;
  // Made in the constructor, in this order; gone in the destructor, in the
  // reverse order.
  std::unique_ptr<parent_watchdog> watchdog_;
  std::unique_ptr<destruction_scheduler> scheduler_;
  std::unique_ptr<gdk_event_chain> events_;
};

}  // namespace pluginhost
