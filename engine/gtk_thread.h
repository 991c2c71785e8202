#pragma once

// Window work of the engine library on the process's GTK thread.
//
//   qvengine::gtk_thread::adopt_current_thread();   // the UI thread, after GTK started
//   qvengine::gtk_thread::post([socket] { gtk_widget_hide(socket); });
//
// GTK is used from one thread per process: the user-interface thread, which
// iterates the default main context. Other threads never block on it: they
// post window work, fire and forget, and the posted pieces run on the GTK
// thread in posting order. A piece is queued as an idle source of the
// default context (never run inline by the poster, even when no thread
// iterates the context at that moment).
//
// Without a display (DISPLAY unset, or GTK not started on the adopting
// thread) window operations do nothing: post drops the work and
// windows_available is false, so the message protocol runs unchanged.

#include <functional>

#include "engine/engine_export.h"

namespace qvengine {
namespace gtk_thread {

// Records the calling thread as the GTK thread and whether a display is
// open. Called on the user-interface thread (the plugin manager's
// constructor calls it); a later call from another thread changes nothing.
QVENGINE_API void adopt_current_thread();

// Whether a display is open in this process (known once a thread adopted).
QVENGINE_API bool windows_available();

// Whether the caller is the adopted GTK thread.
QVENGINE_API bool on_gtk_thread();

// Queues work for the GTK thread; drops it when windows are not available.
// Any thread.
QVENGINE_API void post(std::function<void()> work);

// Runs work now when the caller is the GTK thread, otherwise posts it.
QVENGINE_API void run_or_post(std::function<void()> work);

// How many posted pieces are queued and not yet done (run or dropped with
// their source): what a caller waits on to know that window work was
// handed to the GTK thread, whatever else the main context has pending.
// Any thread.
QVENGINE_API int pieces_waiting();

}  // namespace gtk_thread
}  // namespace qvengine
