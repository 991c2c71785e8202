#pragma once

// The parking window of a provider: a hidden 1 x 1 pop-up window of the
// engine library, where embedding windows go while their browser ends.
//
//   qvengine::provider_parking parking(window_queue);   // made later, on the GTK thread
//   ...
//   parking.destroy();           // the provider ends: waits at most 2 seconds
//
// Threads: parking_window is made and destroyed on the GTK thread only.
// provider_parking is made and destroyed on the provider's thread (the
// user-interface thread); it carries the window work to the GTK thread
// through the window task queue's thread, which owns every window of the
// provider.

#include <memory>

#include "engine/engine_export.h"
#include "tools/windows_task_queue.h"

struct _GtkWidget;

namespace qvengine {

// The window itself. destroy() before create() has run keeps create() from
// making anything.
class QVENGINE_API parking_window {
 public:
  parking_window() = default;
  parking_window(const parking_window&) = delete;
  parking_window& operator=(const parking_window&) = delete;
  ~parking_window();

  void create();
  void destroy();
  _GtkWidget* widget() const { return window_; }
  bool destroyed() const { return destroyed_; }

 private:
  _GtkWidget* window_ = nullptr;
  bool destroyed_ = false;
};

// One provider's parking window through its life: creation posted at
// construction and not waited for; destruction at once on the GTK thread,
// otherwise through the window task queue, waited for with a bound.
class provider_parking {
 public:
  // Posts the creation when there is a queue and a display.
  explicit provider_parking(tools::windows::windows_task_queue* window_queue);
  provider_parking(const provider_parking&) = delete;
  provider_parking& operator=(const provider_parking&) = delete;

  // Destroys the window (see above); at most kDestroyWait on another thread.
  void destroy();
  // The window (GTK thread only); null before it was made or without a display.
  parking_window* window() const { return window_.get(); }

  static constexpr int kDestroyWaitSeconds = 2;

 private:
  tools::windows::windows_task_queue* window_queue_;
  std::shared_ptr<parking_window> window_;
};

}  // namespace qvengine
