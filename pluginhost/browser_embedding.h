#pragma once

// The embedder of a browser in the host: a GtkPlug made from the engine
// library's embedding socket (XEMBED), so that the plugin's browser shows
// inside the main program's window.
//
//   GtkWidget* plug = pluginhost::make_embedder(socket_id, width, height);   // null: no socket
//   api.CreateBrowser(plug, rect, listener, listener);
//   ...
//   pluginhost::release_embedder(browser, hook);   // unregistered, then destroyed
//
// A plug that did not embed (the socket is gone or was never made) is never
// shown: it shows itself only when it gets embedded. Without a display there
// is no embedder and the plugin gets a null widget.
//
// Threads: make_embedder on the host's main thread (the GTK thread);
// release_embedder on any thread: the hook listener is unregistered at once,
// the widget is destroyed on the main thread.

struct _GtkWidget;

namespace pluginhost {

struct PluginBrowser;
struct hook_library;

_GtkWidget* make_embedder(unsigned long socket_id, int width, int height);

// Registers the browser's embedder with the input hook library when it has a
// hook listener.
void register_embedder(PluginBrowser& browser, const hook_library& hook);

// Takes the browser out of the main program's window: hides the embedder
// and unregisters it.
void park_embedder(PluginBrowser& browser, const hook_library& hook);

// Unregisters the embedder (when still registered) and destroys it; the
// record then has none.
void release_embedder(PluginBrowser& browser, const hook_library& hook);

}  // namespace pluginhost
