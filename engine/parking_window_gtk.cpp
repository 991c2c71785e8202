/*
 * Makes and destroys the GTK pop-up behind a provider's parking. Provider calls from other threads
 * pass through the window queue, then the GTK thread.
 */
#include <gtk/gtk.h>

#include "engine/gtk_thread.h"
#include "engine/parking_window.h"

namespace qvengine {

parking_window::~parking_window() {
  destroy();
}

void parking_window::create() {
  if (destroyed_ || window_ != nullptr) return;
  window_ = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_set_default_size(GTK_WINDOW(window_), 1, 1);
  gtk_window_move(GTK_WINDOW(window_), 0, 0);
}

void parking_window::destroy() {
  // Set even with no window yet, so a create() that runs later returns at once.
  destroyed_ = true;
  if (window_ != nullptr) {
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
}

provider_parking::provider_parking(tools::windows::windows_task_queue* window_queue)
    : window_queue_(window_queue), window_(std::make_shared<parking_window>()) {
  if (window_queue_ != nullptr && gtk_thread::windows_available()) {
    // The tasks hold their own share of the window, not this, so they may run after the
    // provider_parking is gone.
    std::shared_ptr<parking_window> window = window_;
    window_queue_->post([window] { gtk_thread::post([window] { window->create(); }); });
  }
}

void provider_parking::destroy() {
  std::shared_ptr<parking_window> window = window_;
  if (gtk_thread::on_gtk_thread()) {
    if (gtk_thread::windows_available()) window->destroy();
  } else if (window_queue_ != nullptr) {
    tools::detail::task_handler done =
        window_queue_->post([window] { gtk_thread::post([window] { window->destroy(); }); });
    // A timeout ends the wait; the posted task keeps its share.
    done.wait_for(boost::chrono::seconds(kDestroyWaitSeconds));
  }
}

}  // namespace qvengine
