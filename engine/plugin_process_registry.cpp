#include "engine/plugin_process_registry.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>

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
  // process's; the counter wraps within this process's 1024 values, so a
  // name always tells its maker.
  static std::atomic<std::uint32_t> counter{0};
  const std::uint32_t base = static_cast<std::uint32_t>(::getpid()) << 10;
  std::string name;
  // Every value of this process's range is tried at most once per call.
  for (int attempt = 0; attempt < 1024; ++attempt) {
    name = channel_name_of(base | (counter.fetch_add(1) & 1023u));
    if (!channel_queue_exists(tools::ipc::binary_message_queue::owner_to_user_name(name)) &&
        !channel_queue_exists(tools::ipc::binary_message_queue::user_to_owner_name(name)))
      break;
  }
  return name;
}

pid_t channel_queue_maker(const std::string& file_name) {
  // The channel goes where the names of a marker channel hold the marker.
  std::string channel;
  for (const std::string& marked : {tools::ipc::binary_message_queue::owner_to_user_name("*"),
                                    tools::ipc::binary_message_queue::user_to_owner_name("*")}) {
    const std::size_t at = marked.find('*');
    const std::size_t tail = marked.size() - at - 1;
    if (file_name.size() > marked.size() - 1 && file_name.compare(0, at, marked, 0, at) == 0 &&
        file_name.compare(file_name.size() - tail, tail, marked, at + 1, tail) == 0)
      channel = file_name.substr(at, file_name.size() - at - tail);
  }
  if (channel.empty() || channel.size() > 10) return 0;
  std::uint64_t value = 0;
  for (char digit : channel) {
    if (digit < '0' || digit > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  if (value > std::numeric_limits<std::uint32_t>::max() ||
      channel_name_of(static_cast<std::uint32_t>(value)) != channel)
    return 0;
  return static_cast<pid_t>(value >> 10);
}

bool process_runs(pid_t pid) {
  if (pid <= 0) return false;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(pid));
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return errno != ENOENT;  // unreadable: taken as running
  char line[512];
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  if (!read) return true;
  // "pid (name) S ...": the state follows the last ')'.
  const char* close = std::strrchr(line, ')');
  return close == nullptr || close[1] == '\0' || close[2] != 'Z';
}

std::vector<std::string> remove_stale_channel_queues(const std::string& folder, uid_t user,
                                                     const std::function<bool(pid_t)>& running) {
  std::vector<std::string> removed;
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return removed;
  std::vector<std::pair<std::string, pid_t>> candidates;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    const pid_t maker = channel_queue_maker(name);
    if (maker != 0) candidates.emplace_back(name, maker);
  }
  ::closedir(directory);
  for (const auto& [name, maker] : candidates) {
    const std::string path = folder + "/" + name;
    struct stat status {};
    // Not followed: only a plain file of this user is a queue of its own.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != user) continue;
    if (running(maker)) continue;
    if (::unlink(path.c_str()) == 0) removed.push_back(name);
  }
  return removed;
}

tools::sleep_function first_sleep_ends_at(std::shared_ptr<tools::thread_gate> registered) {
  auto first = std::make_shared<std::atomic<bool>>(true);
  return [registered, first](boost::posix_time::time_duration period) {
    if (!first->exchange(false)) return tools::interruptible_sleep(period);
    registered->wait_for(boost::chrono::milliseconds(period.total_milliseconds()));
  };
}

}  // namespace detail

void remove_stale_channel_queues() {
  detail::remove_stale_channel_queues("/dev/shm", ::geteuid(), detail::process_runs);
}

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
