/*
 * Creates the plug that shows a browser inside another window, ties it to the input hook and takes
 * it down again. Unregistering happens at once on the calling thread, while hiding and destroying
 * are queued as idle callbacks for the main loop. The registered flag keeps a parked embedder from
 * being unregistered twice.
 */
#include "pluginhost/browser_embedding.h"

#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include "pluginhost/plugin_binding.h"
#include "pluginhost/plugin_data.h"

namespace pluginhost {

namespace {

void show_when_embedded(GtkPlug* plug, gpointer) {
  gtk_widget_show_all(GTK_WIDGET(plug));
}

gboolean destroy_widget(gpointer widget) {
  gtk_widget_destroy(GTK_WIDGET(widget));
  // Drops the reference that make_embedder took, after destroy has used the widget.
  g_object_unref(widget);
  return G_SOURCE_REMOVE;
}

}  // namespace

GtkWidget* make_embedder(unsigned long socket_id, int width, int height) {
  if (socket_id == 0) return nullptr;
  GtkWidget* plug = gtk_plug_new(static_cast<Window>(socket_id));
  g_object_ref_sink(plug);
  if (width > 0 && height > 0) gtk_widget_set_size_request(plug, width, height);
  // An already embedded plug may have sent its signal before a handler could be connected, so it
  // is shown directly.
  if (gtk_plug_get_embedded(GTK_PLUG(plug))) {
    gtk_widget_show_all(plug);
  } else {
    g_signal_connect(plug, "embedded", G_CALLBACK(show_when_embedded), nullptr);
  }
  return plug;
}

void register_embedder(PluginBrowser& browser, const hook_library& hook) {
  if (browser.embedder == nullptr || !browser.hookListener || hook.register_embedder == nullptr) return;
  hook.register_embedder(browser.embedder, browser.hookListener.get());
  browser.registered = true;
}

void park_embedder(PluginBrowser& browser, const hook_library& hook) {
  if (browser.registered && hook.unregister_embedder != nullptr) hook.unregister_embedder(browser.embedder);
  browser.registered = false;
  if (browser.embedder != nullptr) {
    // Keeps the widget alive until the idle callback has run; browser.embedder stays set, so
    // release_embedder can still destroy it.
    g_object_ref(browser.embedder);
    g_idle_add(
        [](gpointer widget) -> gboolean {
          gtk_widget_hide(GTK_WIDGET(widget));
          g_object_unref(widget);
          return G_SOURCE_REMOVE;
        },
        browser.embedder);
  }
}

void release_embedder(PluginBrowser& browser, const hook_library& hook) {
  if (browser.registered && hook.unregister_embedder != nullptr) hook.unregister_embedder(browser.embedder);
  browser.registered = false;
  GtkWidget* embedder = browser.embedder;
  browser.embedder = nullptr;
  // Our reference goes with the widget, on the main thread.
  if (embedder != nullptr) g_idle_add(destroy_widget, embedder);
}

}  // namespace pluginhost
