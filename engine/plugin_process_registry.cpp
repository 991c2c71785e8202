#include "engine/plugin_process_registry.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

#include "engine/child_process.h"
#include "halcyne/core.h"
#include "tools/ipc/binary_message_queue.h"
#include "tools/sleeper.h"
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

tools::sleep_function first_sleep_ends_at(std::shared_ptr<tools::thread_gate> registered) {
  auto first = std::make_shared<std::atomic<bool>>(true);
  return [registered, first](boost::posix_time::time_duration period) {
    if (!first->exchange(false)) return tools::interruptible_sleep(period);
    registered->wait_for(boost::chrono::milliseconds(period.total_milliseconds()));
  };
}

}  // namespace detail

plugin_process_registry::plugin_process_registry(process_watch_settings settings)
    : settings_(std::make_shared<const process_watch_settings>(std::move(settings))),
      first_fiber_registered_(std::make_shared<tools::thread_gate>()),
      fiber_host_(settings_->period, tools::fiber_host::default_wait_slice(),
                  detail::first_sleep_ends_at(first_fiber_registered_)) {
  // One round that ends itself: once it has run, the host thread is known to
  // be running. The host may have run its first (empty) cycle before the
  // fiber was there; its sleep then ends here instead of a period later.
  tools::fiber_handle first = fiber_host_.start_fiber([] { tools::this_fiber::finish(); });
  first_fiber_registered_->open();
  tools::fiber_host::wait(first);
}

plugin_process_registry::~plugin_process_registry() {
  release_all();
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
