#pragma once

// The C exports of libqvinputhook.so, which plugrun loads with dlopen before
// it loads a plugin.
//
// GDK has one event handler per process and plugrun owns it. For every event
// plugrun first calls filter_input_event; when it answers 0 the event is
// swallowed. Then the plugin's PreTranslateMessage, then gtk_main_do_event.
// Focus changes of widgets are seen by the library itself (signal emission
// hooks installed with the first register_embedder).

#include <cstdint>

#include "plugin_api/hook_listener.h"

namespace plugin_api {

extern "C" {
// Routes input of embedder and of every widget below it to listener;
// replaces an earlier listener of the same embedder.
using register_embedder_fn = void (*)(_GtkWidget* embedder, HookListener* listener);
// Forgets the embedder and every widget that resolved to it. After it
// returns the library never calls that embedder's listener again.
using unregister_embedder_fn = void (*)(_GtkWidget* embedder);
// Stored only; plugrun calls it once with 0.
using set_input_thread_id_fn = void (*)(std::uint32_t threadId);
// 1: pass the event on; 0: swallow it.
using filter_input_event_fn = int (*)(_GdkEvent* event);
}

constexpr const char* register_embedder_name = "register_embedder";
constexpr const char* unregister_embedder_name = "unregister_embedder";
constexpr const char* set_input_thread_id_name = "set_input_thread_id";
constexpr const char* filter_input_event_name = "filter_input_event";

}  // namespace plugin_api
