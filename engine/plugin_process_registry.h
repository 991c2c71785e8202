#pragma once

// The plugin manager's list of plugin host processes, the names of their
// channels and the one fiber host that runs every watchdog.
//
//   qvengine::plugin_process_registry registry;   // starts the watchdog thread
//   auto process = registry.start(host_path);
//   ...
//   registry.release_all();   // drops the list; no watchdog runs afterwards
//
// Channel names are the decimal digits of an unsigned 32-bit value made
// unique by construction: (pid << 10) | a counter of this process that wraps
// within its 1024 values, so two programs never draw the same name, even when
// started in the same second, and a name tells the process that made its
// queues (value >> 10). A name whose queues already exist (left by an ended
// program that had the same pid) is passed over for the next value.
//
// Queues of a program killed or crashed stay in /dev/shm (two of ~400 KiB
// per engine) until remove_stale_channel_queues, run at the program's start,
// removes those of this user whose maker no longer runs.
//
// Threads: start and release_all run on the user-interface thread; the list
// has no lock of its own. The fiber host's thread runs the watchdog rounds.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_export.h"
#include "engine/plugin_process.h"
#include "engine/process_watch_settings.h"
#include "tools/fiber_host.h"
#include "tools/module_string.h"
#include "tools/sleeper.h"
#include "tools/thread_gate.h"

namespace qvengine {

class plugin_process_registry {
 public:
  // Starts the fiber host and returns once its thread runs.
  explicit plugin_process_registry(process_watch_settings settings = process_watch_settings());
  plugin_process_registry(const plugin_process_registry&) = delete;
  plugin_process_registry& operator=(const plugin_process_registry&) = delete;
  // release_all.
  ~plugin_process_registry();

  // A new process for the host program at host_path, appended to the list.
  // Never empty; the caller checks for process_status::start_failed.
  std::shared_ptr<plugin_process> start(const tools::module_wstring& host_path);

  // Drops every process of the list (a process that a provider still holds
  // lives on until the provider lets go) and ends the watchdog thread: it is
  // asked to stop and handed to the document engine's thread sink (or the
  // settings' own sink), which joins it later. No watchdog round runs
  // afterwards.
  void release_all();

  tools::fiber_host& fiber_host() { return fiber_host_; }
  const tools::module_vector<std::shared_ptr<plugin_process>>& processes() const { return processes_; }
  const process_watch_settings& settings() const { return *settings_; }

 private:
  std::shared_ptr<const process_watch_settings> settings_;
  tools::module_vector<std::shared_ptr<plugin_process>> processes_;
  // Opened once the constructor's first fiber is registered: the host
  // thread's first sleep ends there (see the constructor).
  std::shared_ptr<tools::thread_gate> first_fiber_registered_;
  tools::fiber_host fiber_host_;
};

// Removes the channel queues in /dev/shm (see above) that belong to the
// calling process's effective user and whose making process no longer runs.
// Queues of a running process, of another user, and names this library did
// not make are left alone. Failures are ignored (another program's start may
// remove the same queues at the same time). Any thread.
QVENGINE_API void remove_stale_channel_queues();

namespace detail {

// The process that made a channel's queues, from the file name of one of
// them ("qv_tools_<channel>_owner_to_user" or "..._user_to_owner", the
// channel's name one of channel_name_of's); 0 for any other name.
pid_t channel_queue_maker(const std::string& file_name);

// remove_stale_channel_queues on a folder, a user and a test of whether a
// process runs; returns the file names it removed.
std::vector<std::string> remove_stale_channel_queues(const std::string& folder, uid_t user,
                                                     const std::function<bool(pid_t)>& running);

// Whether a process of that id exists (a zombie counts as ended), of any user.
bool process_runs(pid_t pid);

// The decimal digits of value, with no sign and no separators.
std::string channel_name_of(std::uint32_t value);

// The next channel name of this process whose queues do not exist yet.
std::string next_channel_name();

// Whether a named queue of the message layer exists (whoever made it).
bool channel_queue_exists(const std::string& queue_name);

// The registry's fiber-host sleep: the first call ends when registered opens
// (or after its period), every later call sleeps its period. Both are
// interruption points.
tools::sleep_function first_sleep_ends_at(std::shared_ptr<tools::thread_gate> registered);

}  // namespace detail
}  // namespace qvengine
