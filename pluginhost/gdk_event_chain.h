#pragma once

// The host's one GDK event handler: every event passes the input hook
// library's filter, then the plugin's PreTranslateMessage, then GTK; a link
// that swallows an event ends its road. A key the X server gave a plug that
// does not hold the focus is the owner's: neither the hook nor the plugin
// sees it.
//
//   pluginhost::gdk_event_chain events(loader);   // installed
//   ... g_main_context_iteration(...); events.rethrow_failure(); ...
//   // destroyed: GTK alone handles events again
//
// Nothing may cross GDK's C frames: a failure inside the chain is kept (the
// first one) and raised again by rethrow_failure on the main loop.
//
// Threads: the main thread (the GTK thread) only. Made only with a display.

#include <exception>

#include "pluginhost/plugin_loader.h"

union _GdkEvent;

namespace pluginhost {

class gdk_event_chain {
 public:
  explicit gdk_event_chain(const plugin_loader& loader);
  gdk_event_chain(const gdk_event_chain&) = delete;
  gdk_event_chain& operator=(const gdk_event_chain&) = delete;
  ~gdk_event_chain();

  // One event through the chain.
  void dispatch(_GdkEvent* event);

  // Raises the first failure the chain kept, if any.
  void rethrow_failure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  const plugin_loader& loader_;
  std::exception_ptr failure_;
};

}  // namespace pluginhost
