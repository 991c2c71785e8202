/*
 * Creates the owner end of a channel, launches the host program with the channel's name as its
 * argument and puts the new pid under the watchdog; a channel or launch that fails leaves
 * start_failed as the status.
 */
#include "engine/plugin_process.h"

#include <exception>
#include <vector>

#include "engine/child_process.h"
#include "tools/utf_conversion.h"

namespace qvengine {

plugin_process::plugin_process(const std::string& channel_name,
                               std::shared_ptr<const process_watch_settings> settings,
                               plugin_process_registry& registry, tools::fiber_host& fiber_host,
                               const tools::module_wstring& host_path)
    : channel_name_(channel_name),
      host_path_(host_path),
      registry_(&registry),
      checker_(std::move(settings), *this) {
  try {
    channel_ = tools::ipc::channel_manager(channel_name_.c_str(), tools::ipc::queue_side::owner);
  } catch (const std::exception&) {
    checker_.set_status(process_status::start_failed);
    return;
  }

  const tools::module_string path = tools::windows::utf16_to_utf8(host_path_);
  const std::string program(path.c_str(), path.size());
  std::string why;
  pid_ = detail::spawn_process(program, {program, channel_name_}, &why);
  if (pid_ < 0) {
    // The reason reaches no one: the status says enough.
    checker_.set_status(process_status::start_failed);
    return;
  }
  checker_.start(this, pid_, fiber_host);
}

// The watchdog is stopped first because it was given this object. After a failed start pid_ is
// negative and the checker was never started, so both calls have to cope with that.
plugin_process::~plugin_process() {
  checker_.stop();
  detail::reap_later(pid_);
}

}  // namespace qvengine
