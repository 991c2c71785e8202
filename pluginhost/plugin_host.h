#pragma once

// plugin_host: the plugin host process's central object. It opens the
// channel (user side) named on the command line, serves the engine
// library's requests by calling the plugin on the main thread, runs the main
// loop, and tears everything down in order.
//
//   std::atomic<bool> quit{false};
//   pluginhost::self_terminator terminator(quit, 5 s, [] { _exit(1); });
//   pluginhost::plugin_host host("4711", quit, terminator, getppid(), display);
//   host.run();                         // returns once the host is to end
//
// Threads: the main thread (the GTK thread when there is a display) runs
// run(), every request and every plugin call a request causes. The watchdog
// and the scheduler are threads of their own; the plugin's threads call the
// browsers' listeners, which send events. Sending on the channel is allowed
// from any thread. PluginData is reached only through the accessor of its
// recursive lock, which the dispatcher holds for a whole request.
//
// Failures: a failure while a request is handled (the hook library missing,
// an exception of the plugin) leaves run() and ends the process with exit
// code 1, without event 2.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>

#include <boost/thread/recursive_mutex.hpp>

#include "engine/catalogue/catalogue_messages.h"
#include "pluginhost/parent_watchdog.h"
#include "pluginhost/plugin_binding.h"
#include "pluginhost/plugin_data.h"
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
  std::chrono::milliseconds idle_sleep{5};
  // How long a plugin keeps a focus it was given before the focus check may
  // take it (host_focus.h, drop_browser_focus).
  std::chrono::milliseconds focus_settle{500};
};

class plugin_host {
 public:
  using timing = host_timing;

  // Opens the channel (invalid_channel_exception with the reason when it
  // cannot), sends event 1 and starts the watchdog and the scheduler.
  plugin_host(const char* channelName, std::atomic<bool>& quit, self_terminator& terminator, pid_t parent,
              bool hasDisplay, timing times = timing());
  ~plugin_host();
  plugin_host(const plugin_host&) = delete;
  plugin_host& operator=(const plugin_host&) = delete;

  // The main loop; returns after the final teardown.
  void run();

  // The channel's message handler: one request (request_dispatcher.cpp).
  void on_message(const tools::ipc::imessage& message);

  // Request 6 (its fields already stored): false with the reply's text when
  // the plugin cannot be used. Throws when the hook library cannot be loaded.
  bool load_plugin(tools::module_wstring& errorText);

  // Request 7 and a gone parent: quit, and the self-termination timer.
  void shutdown();

  // Sends an event (a catalogue record with a kind) as a plain message.
  template <class Record>
  bool send_event(const Record& record) {
    return channel_.send(qvengine::make_message(record));
  }

  // One GDK event through the chain: hook filter, the plugin's
  // PreTranslateMessage, then GTK.
  void dispatch_gdk_event(_GdkEvent* event);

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
  using data_access = tools::exclusive_accessor<PluginData>;

  // Request handlers (request_dispatcher.cpp).
  void version_summary(const tools::ipc::imessage& message, data_access& data);
  bool create_browser(const qvengine::create_browser_record& request, data_access& data);
  void destroy_browser(int id, const tools::ipc::responder& reply, data_access& data);
  void query_get(const tools::ipc::imessage& message, data_access& data);
  void query_set(const tools::ipc::imessage& message, data_access& data);
  void test_command(const tools::ipc::imessage& message, data_access& data);
  void spam_console(const std::u16string& mode, int count, bool threaded);
  static browser_ptr find_browser(data_access& data, int id);
  static void reposition_browser(PluginBrowser& browser, plugin_api::browser_rect rect, bool relative,
                                 bool force);

  // Main loop steps.
  void destroy_due_browsers();
  void schedule_destruction();
  // Sends what a browser still owes: empty answers and request 10 replies.
  static void finish_browser(PluginBrowser& browser);

  tools::ipc::channel_manager channel_;
  std::atomic<bool>& quit_;
  self_terminator& terminator_;
  bool hasDisplay_;
  std::atomic<bool> focusStandIn_{false};
  timing times_;
  hook_library hook_;
  plugin_api::PreTranslateMessage_fn preTranslate_ = nullptr;
  tools::shared_resource<PluginData, boost::recursive_mutex> data_;
  std::exception_ptr eventFailure_;

  std::unique_ptr<parent_watchdog> watchdog_;
  std::thread scheduler_;
  std::atomic<bool> schedulerDone_{false};
  std::mutex schedulerLock_;
  std::condition_variable schedulerWake_;
  bool schedulerStop_ = false;
};

}  // namespace pluginhost
