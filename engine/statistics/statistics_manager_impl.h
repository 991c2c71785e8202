#pragma once

// The state of a started statistics manager. Every field is read and written
// under lock only; the value handles hold it as well. The statistics thread
// holds a shared reference, so the state lives until both the manager and
// that thread have let it go.

#include <cstdint>

#include <boost/container/map.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <boost/thread/thread.hpp>

#include "engine/statistics/statistics_manager.h"

namespace qvengine {

// The store's scrambling key. It obscures the file, it does not protect it;
// a different key would make every stored file fail its next load.
constexpr std::uint32_t kStatisticsStoreKey = 0x5A17C3E9u;

// The time value that means "never uploaded": 1400-Jan-01 00:00:00.
boost::posix_time::ptime never_sent();

struct statistics_manager::impl {
  explicit impl(const statistics_environment& environment);
  ~impl();
  impl(const impl&) = delete;
  impl& operator=(const impl&) = delete;

  // Loads the store; true when the state now comes from the file, false when
  // it is the first-run state and should be saved at once.
  bool load();
  // Writes the store whole; throws std::runtime_error "Failed to write
  // statistics data to the file" when the file cannot be made, or the error of
  // a write that did not reach the disk (the previous file is then kept).
  void save();
  // Puts the state into the first-run state: a new identifier, never sent,
  // "installed_on_s" and "first_run_p" set to today.
  void first_run();
  tools::module_wstring machine_id() const;
  // Uploads the table; true when the answer had status 200.
  bool send();
  // Uploads when the first run was today or yesterday and, unless force,
  // the last upload is at least the resend interval ago.
  bool send_in_first_run_window(bool force);
  // Body of the statistics thread; ends only through an interruption.
  void run();

  // The upload body before its conversion to UTF-8, with the final "&".
  std::u16string upload_text() const;
  // The handle of key's value, inserted empty when new.
  detail::statistics_value value(const tools::module_wstring& key);
  // The local time, whole seconds.
  boost::posix_time::ptime now() const;
  // Path of the store file.
  tools::module_wstring store_path() const;

  mutable boost::recursive_mutex lock;
  tools::module_map<tools::module_wstring, tools::module_wstring> values;
  tools::module_wstring identifier;
  boost::posix_time::ptime last_send;
  tools::module_wstring folder;
  tools::module_wstring url;
  boost::thread thread;
  const statistics_environment environment;
};

}  // namespace qvengine
