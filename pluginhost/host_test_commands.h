#pragma once

// The test commands of the plugin host (request test_command): what the
// engine library's tests ask of a host beyond the plugin's interface.
//   "crash" mode seconds     "deadlock" or "livelock" blocks the main thread
//                            for the given time; "error" ends the process at
//                            once, abnormally, without a core file
//   "spam_console" mode count threaded
//                            console lines through the first browser's
//                            listener, for count milliseconds ("time") or
//                            count times ("amount"), on a thread of its own
//                            when threaded
//   "focus" id focus         EnableBrowserFocus, when the plugin has it
//   "focus_window" held      stands in for a window of the host that holds
//                            the keyboard focus (the main loop's focus
//                            check), so that a test's injected input keeps
//                            the focus it gives; answered with an empty reply
//                            when sent as a request
//   "input" id ...           injected input (input_test_command.h)
// Unknown commands do nothing.
//
// Threads: the main thread, with the plugin data lock held; a threaded
// "spam_console" takes the lock for each line on its own detached thread.

#include <string>

#include "pluginhost/plugin_data.h"
#include "tools/ipc/imessage.h"

namespace pluginhost {

class plugin_host;

class host_test_commands {
 public:
  explicit host_test_commands(plugin_host& host) : host_(host) {}

  void run(const tools::ipc::imessage& in, PluginData& data);

 private:
  void spam_console(const std::u16string& mode, int count, bool threaded);

  plugin_host& host_;
};

}  // namespace pluginhost
