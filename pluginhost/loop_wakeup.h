#pragma once

// The main loop's wait when a pass found nothing to do, and the wake-up that
// ends it as soon as there is something.
//
//   pluginhost::loop_wakeup wakeup(hasDisplay);
//   // any thread, or a signal handler:
//   wakeup.wake();
//   // the main loop, after an idle pass:
//   wakeup.wait(std::chrono::milliseconds(200));
//
// With a display the loop's wait is GTK's own: the GLib default context
// polls every source it has (the X connection, the engine's sockets and
// timers) and wake() interrupts that poll (g_main_context_wakeup). wait()
// then runs one iteration of the context that may block, so what became
// ready is dispatched at once; it returns when it dispatched something or
// was woken, and the bound is the context's own timers (the loop keeps a
// 200 ms tick there). Without a display nothing else is polled: wait()
// blocks on an eventfd until wake() or the bound.
//
// A wake() that comes before the wait is not lost: the next wait returns at
// once.
//
// Threads: wait on the main thread only (the GTK thread with a display);
// wake from any thread. wake is async-signal-safe.

#include <chrono>

struct _GMainContext;

namespace pluginhost {

class loop_wakeup {
 public:
  explicit loop_wakeup(bool gtk);
  ~loop_wakeup();
  loop_wakeup(const loop_wakeup&) = delete;
  loop_wakeup& operator=(const loop_wakeup&) = delete;

  void wake() noexcept;

  // Blocks as described above; true when a GLib source was dispatched.
  bool wait(std::chrono::milliseconds bound);

 private:
  _GMainContext* context_ = nullptr;
  int eventFd_ = -1;
};

}  // namespace pluginhost
