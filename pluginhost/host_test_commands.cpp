/*
 * Reads a command name from the message and then that command's arguments, in the order the sender
 * wrote them, and acts on them at once. The exception is a threaded console spam, which goes on
 * after run has returned.
 */
#include "pluginhost/host_test_commands.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "pluginhost/host_browsers.h"
#include "pluginhost/input_test_command.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/plugrun_listener.h"

namespace pluginhost {

using tools::ipc::imessage;

void host_test_commands::run(const imessage& in, PluginData& data) {
  tools::module_wstring command;
  in.read_wstring(command);
  if (command == u"crash") {
    tools::module_wstring mode;
    in.read_wstring(mode);
    const auto seconds = in.read<std::int32_t>();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    if (mode == u"deadlock") {
      // Blocks on a lock this thread already holds, for the given time.
      std::timed_mutex held;
      held.lock();
      while (!held.try_lock_until(until) && std::chrono::steady_clock::now() < until) {
      }
      held.unlock();
    } else if (mode == u"livelock") {
      // Spins on the clock, so the main thread stays busy and the caller's plugin data lock stays
      // held until the time is up.
      while (std::chrono::steady_clock::now() < until) {
      }
    } else if (mode == u"error") {
      // The core limit must drop to zero before abort, which would otherwise be free to write a
      // core file.
      rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      std::abort();
    }
  } else if (command == u"spam_console") {
    tools::module_wstring mode;
    in.read_wstring(mode);
    const auto count = in.read<std::int32_t>();
    const bool threaded = in.read<bool>();
    spam_console(std::u16string(mode.begin(), mode.end()), count, threaded);
  } else if (command == u"focus") {
    const auto id = in.read<std::int32_t>();
    const bool focus = in.read<bool>();
    browser_ptr b = host_browsers::find(data, id);
    if (b && data.api.EnableBrowserFocus) data.api.EnableBrowserFocus(b->handle, focus);
  } else if (command == u"focus_window") {
    // A stand-in for a host window that holds the focus (u8 1), or none.
    host_.set_focus_stand_in(in.read<bool>());
    if (in.get_responder()) in.get_responder().respond(tools::ipc::omessage());
  } else if (command == u"input") {
    // The id is read while the arguments are evaluated, so input_test_command starts reading at
    // the operation.
    input_test_command(in, host_browsers::find(data, in.read<std::int32_t>()));
  }
}

void host_test_commands::spam_console(const std::u16string& mode, int count, bool threaded) {
  // mode and count are copied because a detached thread outlives this call and the caller's
  // string. An amount of 3 sends lines for sent 0, 1 and 2; a time of 3 sends for 3 ms from when
  // the work starts. Either ends early once the map has no browser.
  auto work = [this, mode, count] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(count);
    for (int sent = 0;; ++sent) {
      if (mode == u"time" ? std::chrono::steady_clock::now() >= until : sent >= count) break;
      auto data = host_.plugin_data();
      if (data->browsers.empty()) break;
      data->browsers.begin()->second->listener->OnConsoleMessage(u"spam message......");
    }
  };
  // The loop treats every mode but "time" as an amount, so unknown modes must be turned away here.
  if (mode != u"time" && mode != u"amount") return;
  if (threaded) {
    std::thread(work).detach();
  } else {
    work();
  }
}

}  // namespace pluginhost
