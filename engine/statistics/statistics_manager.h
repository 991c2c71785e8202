#pragma once

// The usage statistics of one process: the table of values, the machine
// identifier, the time of the last successful upload, the store file
// "stats.dat" and a thread that saves, counts running minutes and uploads.
//
//   auto& statistics = qvengine::statistics_manager::instance();
//   statistics.start(user_folder, url);          // engine start-up
//   qvengine::get_statistics_value(u"zoom_n")++;  // anywhere
//   statistics.stop();                           // engine shut-down
//
// The thread saves the table, waits one cycle (63 s), adds 1 to
// "minutes_running_n" and uploads: on the day of the first run and the next
// day whenever 5 minutes have passed since the last successful upload, and
// otherwise once a day. An upload posts "id=" + identifier and every value
// whose key does not end in "p" to url; an empty url keeps everything but
// sends nothing. A failed upload is tried again in the next cycle.
//
// Threads: start and stop run on the engine's start-up and shut-down thread;
// every other state is reached under the manager's recursive lock, which the
// value handles hold too. Waits, intervals and the clock are injectable
// through statistics_environment; the defaults are the real ones.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "engine/statistics/http_client.h"
#include "engine/statistics/statistics_value.h"
#include "tools/module_string.h"

namespace qvengine {

struct statistics_environment {
  // The defaults: local wall-clock time, an interruptible sleep, the machine's
  // identity, 63-second cycles, a day between uploads, 5 minutes between
  // uploads in the first-run window.
  statistics_environment();

  // The current local time; only whole seconds are kept.
  std::function<boost::posix_time::ptime()> now;
  // Waits one cycle; must be an interruption point of boost.thread, which
  // is how stop ends the thread.
  std::function<void(boost::posix_time::time_duration)> wait;
  boost::posix_time::time_duration cycle;
  boost::posix_time::time_duration daily_interval;
  boost::posix_time::time_duration window_resend;
  http_time_limits http_limits;
  // Where the machine part of the identifier comes from, and the user part.
  std::string machine_id_file;
  std::uint32_t user_id;
};

class statistics_manager {
 public:
  struct impl;

  explicit statistics_manager(statistics_environment environment = statistics_environment());
  // Stops (see stop) when started.
  ~statistics_manager();
  statistics_manager(const statistics_manager&) = delete;
  statistics_manager& operator=(const statistics_manager&) = delete;

  // The process-wide manager, made on first use and stopped and destroyed at
  // process exit. Throws std::logic_error "Dead Reference Detected" after that.
  static statistics_manager& instance();

  // Loads folder + "/stats.dat" (or makes and saves the first-run state) and
  // starts the thread. A manager started before is stopped first, without its
  // final upload and save.
  void start(const tools::module_wstring& folder, const tools::module_wstring& url);

  // Ends the thread (waiting for an upload in progress), uploads once more
  // when inside the first-run window, and saves. Never throws. Only the first
  // call after a start does this; later calls (the exit-time destruction
  // after the engine's shut-down) do nothing, so nothing runs once the
  // process has begun destroying the statics an upload or a save would use.
  // Values changed after the stop are kept in memory only.
  void stop();

  // The handle of key's value (inserted empty when new). Throws
  // std::logic_error "statistics system is not yet initialized!" before start.
  detail::statistics_value get_value(const tools::module_wstring& key);

  // The state, for the engine's own parts and tests; null before start.
  std::shared_ptr<impl> state() const { return impl_; }

 private:
  friend void send_statistics_if_due(statistics_manager& manager);

  statistics_environment environment_;
  std::shared_ptr<impl> impl_;
  // Between a start and the stop that ends it.
  std::atomic<bool> running_{false};
};

// The one-shot upload check of engine start-up: uploads, and saves after a
// successful upload, when more than a day passed since the last one. Does
// nothing before start.
void send_statistics_if_due(statistics_manager& manager);

}  // namespace qvengine
