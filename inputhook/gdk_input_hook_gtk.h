#pragma once

// The toolkit side of the input hook: turns GDK events into hook messages
// for the process-wide hook core, and watches widget focus changes.
//
// Runs on the GTK thread only (GDK events and focus signals arrive there).

#include <gtk/gtk.h>

#include "inputhook/hook_core.h"

namespace hook_core {

// The process-wide core of the library.
input_hook_core& process_hook();

// Classifies event into message. Returns false for events that the hook
// never routes (they pass unchanged).
bool translate_event(GdkEvent* event, hook_message& message);

// Installs the focus emission hooks once (idempotent).
void install_focus_hooks();

// Passes event through the core: true to pass it on, false when swallowed.
bool filter_event(GdkEvent* event);

}  // namespace hook_core
