#pragma once

// The engine side of one plugin host process: the owner side of its channel,
// the host's pid, and its watchdog.
//
//   auto process = registry.start(u"/opt/quenvar/plugrun");   // never empty
//   if (process->status() == qvengine::process_status::start_failed) give_up();
//   process->channel().set_message_handler(on_host_message);
//
// Construction creates the channel (both named queues, before the host
// exists) and starts the host program with posix_spawn: argv is the host path
// and the channel name, nothing else, and the host inherits no descriptor but
// standard input, output and error. When either step fails the status is
// start_failed and no host runs. Otherwise the watchdog runs on the
// registry's fiber host from then on.
//
// Destruction stops the watchdog and closes the channel (the owner removes
// both queue names). It does not end the host: its provider has sent the
// shut-down request, and the host also ends when the engine's process ends.
// A host still running then is adopted and reaped as soon as it has ended,
// by the library's reaper (child_process.h), whether or not its registry
// and manager still exist.
//
// Threads: made and released on the user-interface thread; the channel is
// used by any thread (see tools/ipc/channel_manager.h); the status is read
// by any thread without a lock.

#include <sys/types.h>

#include <memory>
#include <string>

#include "engine/process_checker.h"
#include "engine/process_status.h"
#include "engine/process_watch_settings.h"
#include "tools/ipc/channel_manager.h"
#include "tools/module_string.h"

namespace qvengine {

class plugin_process_registry;

class plugin_process {
 public:
  plugin_process(const std::string& channel_name, std::shared_ptr<const process_watch_settings> settings,
                 plugin_process_registry& registry, tools::fiber_host& fiber_host,
                 const tools::module_wstring& host_path);
  plugin_process(const plugin_process&) = delete;
  plugin_process& operator=(const plugin_process&) = delete;
  ~plugin_process();

  // Empty when creating it failed.
  tools::ipc::channel_manager& channel() { return channel_; }
  const std::string& channel_name() const { return channel_name_; }
  const tools::module_wstring& host_path() const { return host_path_; }
  // The host's pid; -1 when it never started.
  pid_t pid() const { return pid_; }
  // The registry that made it; valid only while that registry exists.
  plugin_process_registry* registry() const { return registry_; }

  process_status::E status() const { return checker_.status(); }
  process_checker& checker() { return checker_; }

  // The plugin's statistics name, used in the crash statistic's key. Guarded
  // by the watchdog's lock.
  tools::module_wstring statistics_name() const { return checker_.statistics_name(); }
  void set_statistics_name(const tools::module_wstring& name) { checker_.set_statistics_name(name); }

 private:
  tools::ipc::channel_manager channel_;
  std::string channel_name_;
  pid_t pid_ = -1;
  tools::module_wstring host_path_;
  plugin_process_registry* registry_;
  process_checker checker_;
};

}  // namespace qvengine
