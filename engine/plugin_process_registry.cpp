#include "engine/plugin_process_registry.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

#include "engine/child_process.h"
#include "halcyne/core.h"
#include "tools/ipc/binary_message_queue.h"
#include "tools/thread_sink.h"

namespace qvengine {

namespace detail {

std::string channel_name_of(std::uint32_t value) {
  return std::to_string(value);
}

bool channel_queue_exists(const std::string& queue_name) {
  const std::string shared_name = "/" + queue_name;
  const int fd = ::shm_open(shared_name.c_str(), O_RDONLY, 0);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  // A queue of another user exists too, even though it cannot be opened.
  return errno != ENOENT;
}

std::string next_channel_name() {
  // Process ids stay below 2^22, so the pid's part never overlaps another
  // process's.
  static std::atomic<std::uint32_t> counter{static_cast<std::uint32_t>(::getpid()) << 10};
  std::string name;
  // Every value of this process's range is tried at most once per call.
  for (int attempt = 0; attempt < 1024; ++attempt) {
    name = channel_name_of(counter.fetch_add(1));
    if (!channel_queue_exists(tools::ipc::binary_message_queue::owner_to_user_name(name)) &&
        !channel_queue_exists(tools::ipc::binary_message_queue::user_to_owner_name(name)))
      break;
  }
  return name;
}

}  // namespace detail

plugin_process_registry::plugin_process_registry(process_watch_settings settings)
    : settings_(std::make_shared<const process_watch_settings>(std::move(settings))),
      fiber_host_(settings_->period) {
  // One round that ends itself: once it has run, the host thread is known to
  // be running.
  tools::fiber_handle first = fiber_host_.start_fiber([] { tools::this_fiber::finish(); });
  tools::fiber_host::wait(first);
  // Hosts whose processes were released while they still ran are reaped here.
  reaper_ = fiber_host_.start_fiber([] { detail::reap_adopted(); });
}

plugin_process_registry::~plugin_process_registry() {
  release_all();
  tools::fiber_host::cancel(reaper_);
  tools::fiber_host::wait(reaper_);
}

std::shared_ptr<plugin_process> plugin_process_registry::start(const tools::module_wstring& host_path) {
  auto process =
      std::make_shared<plugin_process>(detail::next_channel_name(), settings_, *this, fiber_host_, host_path);
  processes_.push_back(process);
  return process;
}

void plugin_process_registry::release_all() {
  processes_.clear();
  if (fiber_host_.has_thread()) {
    fiber_host_.detach_to(settings_->release_sink != nullptr ? *settings_->release_sink
                                                             : halcyne::core::halcyne_thread_sink());
  }
  detail::reap_adopted();
}

}  // namespace qvengine
