/*
 * Wakes and waits through one of two means fixed at construction: the GLib default context, or an
 * eventfd whose counter remembers wakes until a wait reads it.
 */
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <glib.h>

#include <cstdint>
#include <system_error>

#include "pluginhost/loop_wakeup.h"

namespace pluginhost {

loop_wakeup::loop_wakeup(bool gtk) {
  if (gtk) {
    context_ = g_main_context_ref(g_main_context_default());
    return;
  }
  // EFD_NONBLOCK makes a write to a full counter fail at once; a blocking one could hang a signal
  // handler that calls wake().
  eventFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (eventFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

loop_wakeup::~loop_wakeup() {
  if (context_ != nullptr) g_main_context_unref(context_);
  if (eventFd_ >= 0) ::close(eventFd_);
}

void loop_wakeup::wake() noexcept {
  if (context_ != nullptr) {
    g_main_context_wakeup(context_);
    return;
  }
  const std::uint64_t one = 1;
  // A full counter is still a wake-up; nothing else can fail here.
  const ssize_t written = ::write(eventFd_, &one, sizeof one);
  (void)written;
}

bool loop_wakeup::wait(std::chrono::milliseconds bound) {
  if (context_ != nullptr) return g_main_context_iteration(context_, TRUE) != FALSE;
  pollfd entry{};
  entry.fd = eventFd_;
  entry.events = POLLIN;
  if (::poll(&entry, 1, static_cast<int>(bound.count())) > 0) {
    std::uint64_t count = 0;
    // One read resets the counter to zero, so three earlier wakes (counter 3) end one wait, not
    // three.
    const ssize_t read = ::read(eventFd_, &count, sizeof count);
    (void)read;
  }
  return false;
}

}  // namespace pluginhost
