#pragma once

// The watchdog of one plugin host process: once per round of the registry's
// fiber host it pings the host and decides whether the host is alive,
// not responding, hung (then kills it) or gone.
//
// A round, with the default settings:
//   - The host has ended (its pid, seen with waitpid and reaped): the status
//     becomes crashed, unless it is already crashed or hung terminated; the
//     channel is closed both ways; the crash is counted once.
//   - A debugger holds the host: the miss counters go back to 0, nothing else.
//   - Otherwise a ping request is queued without waiting for queue
//     space. misses = pings that could not be queued + pings queued since the
//     host was last heard from that have gone unanswered for a whole round
//     (the ping queued in this round is not counted before the next round: a
//     ping is missed only once the host has had a full period to answer). Below 5 a not responding host
//     recovers. At 5 or more a running host (a starting one above 20) becomes not responding and its
//     channel's send side is closed, so every later send fails at once instead of waiting for queue space. A
//     not responding host is killed (SIGKILL to its pid) once misses pass the ping miss limit (1.5 times the
//     limit while the provider has not marked it ready; the plugin's limit of a ready host times the
//     settings' factor for quicker rounds); the status becomes hung terminated and the crash is counted.
// Any message from the host (the channel's message_arrived notification on
// the receiving thread) resets both counters and brings a not responding
// host back to running (or starting, when not ready), opening the channel
// again.
//
// Threads: rounds run on the fiber host's thread; the notification on the
// channel's receiving thread (and send notifications on the sending thread);
// the provider marks the process ready and sets the statistics name from its
// own threads. All of them take the checker's recursive lock (a ping raises
// send notifications on the same thread, which take it again). The status
// can be read without the lock.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include <boost/thread/recursive_mutex.hpp>

#include "engine/process_status.h"
#include "engine/process_watch_settings.h"
#include "tools/fiber_host.h"
#include "tools/ipc/channel_manager.h"
#include "tools/module_string.h"

namespace qvengine {

class plugin_process;

class process_checker {
 public:
  // process: the process this checker belongs to (its owner once started).
  process_checker(std::shared_ptr<const process_watch_settings> settings, const plugin_process& process);
  process_checker(const process_checker&) = delete;
  process_checker& operator=(const process_checker&) = delete;
  ~process_checker();

  // Starts watching the owner's host: status starting, the notification
  // handler on the owner's channel, a round per cycle of host. Returns true.
  bool start(plugin_process* owner, pid_t pid, tools::fiber_host& host);
  // Ends the rounds (waits until a running round is over) and removes the
  // notification handler. Safe to call more than once and when never started.
  void stop();

  // One round (see above).
  void run();
  void on_notification(tools::ipc::channel_manager& channel, tools::ipc::notification::E code);
  // Queues one ping; true when it was queued.
  bool ping();
  // Not responding -> running or starting, channel opened; true when the
  // status changed.
  bool recover();
  // Kills a not responding host; true when it was killed.
  bool kill_hung();
  // Adds 1 to the usage value "plugin_" + statistics name + "_crashes_n".
  void count_crash();

  // Read without the lock.
  process_status::E status() const { return status_.load(); }
  // Sets the status under the lock and tells the settings' observer.
  void set_status(process_status::E status);

  // The provider's start-up has completed: the plugin's ping miss limit
  // replaces the initial one, and a starting host becomes running. The
  // plugin's limit is counted in rounds of one second: a ready host is
  // killed once its misses pass it times the settings' factor.
  void mark_ready(std::int32_t ping_miss_limit);
  bool ready() const;
  // The initial limit, or the plugin's own once ready (without the factor).
  std::int32_t ping_miss_limit() const;
  // Whether a round saw the host end and reaped it: its pid may belong to
  // another process by now and must be neither signalled nor waited for.
  bool reaped() const;

  tools::module_wstring statistics_name() const;
  void set_statistics_name(const tools::module_wstring& name);

  // Both miss counters, for diagnostics: {failed, unanswered} (the ping of
  // the latest round is not among the unanswered ones yet).
  std::pair<std::int32_t, std::int32_t> misses() const;

 private:
  void set_status_locked(process_status::E status);
  void set_closed_flags(std::uint32_t flags);

  // Shared with the registry, which a process may outlive.
  const std::shared_ptr<const process_watch_settings> settings_;
  const plugin_process& process_;
  std::int32_t ping_miss_limit_;
  std::int32_t failed_pings_ = 0;
  // Queued pings left unanswered for a whole round.
  std::int32_t unanswered_pings_ = 0;
  // This round's ping was queued and has not been answered yet.
  bool ping_pending_ = false;
  plugin_process* owner_ = nullptr;
  pid_t pid_ = -1;
  // The host was seen to end and was reaped: its pid is nobody's now.
  bool reaped_ = false;
  tools::fiber_handle fiber_;
  std::atomic<process_status::E> status_{process_status::created};
  tools::module_wstring statistics_name_;
  mutable boost::recursive_mutex lock_;
  bool ready_ = false;
};

}  // namespace qvengine
