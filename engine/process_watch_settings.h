#pragma once

// The intervals, limits and outside services of the plugin host watchdogs.
// The defaults are the system's: one round per second, a host that misses 5
// pings in a row is not responding, a host still starting gets 20, and a
// host is killed once its misses pass its ping miss limit (120 until the
// provider sets the plugin's own, 1.5 times the limit while it is not ready).

#include <sys/types.h>

#include <cstdint>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>

#include "engine/process_status.h"

namespace tools {
class thread_sink;
}

namespace qvengine {

class plugin_process;

struct process_watch_settings {
  // Period of the fiber host that runs every watchdog round.
  boost::posix_time::time_duration period = boost::posix_time::seconds(1);
  // Misses at which a running host becomes not responding (and below which a
  // not responding host recovers).
  std::int32_t not_responding_misses = 5;
  // Misses above which a host that is still starting becomes not responding.
  std::int32_t starting_misses = 20;
  // The ping miss limit of a new process, until the provider sets its own.
  std::int32_t initial_ping_miss_limit = 120;
  // The limit a plugin gives is counted in the system's rounds of one
  // second: a ready host is killed once its misses pass the plugin's limit
  // times this factor. A watchdog with quicker rounds (a test's) sets the
  // rounds it runs per second here, so that the plugin's limit keeps its
  // length in time and never falls below the misses that make a host not
  // responding.
  std::int32_t ping_miss_limit_factor = 1;
  // A host that is not ready is killed when its misses pass this factor
  // times the limit.
  double not_ready_limit_factor = 1.5;

  // Whether a debugger holds the host; such a host is never counted as
  // missing pings. Empty: the real test (TracerPid of /proc/<pid>/status).
  boost::function<bool(pid_t)> is_being_debugged;

  // Called under the watchdog's lock after every change of a process's
  // status, on the thread that changed it. It must not call back into the
  // process. Empty: nobody is told.
  boost::function<void(const plugin_process&, process_status::E)> on_status;

  // Where release_all hands the watchdog thread (asked to stop, joined later
  // by the sink's owner). Null: the document engine's thread sink, which its
  // shut-down joins.
  tools::thread_sink* release_sink = nullptr;
};

}  // namespace qvengine
