/*
 * Puts each GDK event through the key hand-over, the hook's filter and the plugin, and gives it to
 * GTK if none of them took it. The chain object is the handler's user data, so it must outlive its
 * installation.
 */
#include <gtk/gtk.h>

#include "pluginhost/gdk_event_chain.h"
#include "pluginhost/host_focus.h"

namespace pluginhost {

namespace {

void on_gdk_event(GdkEvent* event, gpointer chain) {
  static_cast<gdk_event_chain*>(chain)->dispatch(event);
}

void gtk_only(GdkEvent* event, gpointer) {
  gtk_main_do_event(event);
}

}  // namespace

gdk_event_chain::gdk_event_chain(const plugin_loader& loader) : loader_(loader) {
  gdk_event_handler_set(on_gdk_event, this, nullptr);
}

gdk_event_chain::~gdk_event_chain() {
  gdk_event_handler_set(gtk_only, nullptr, nullptr);
}

void gdk_event_chain::dispatch(_GdkEvent* event) {
  try {
    if (hand_key_to_owner(event)) return;
    const hook_library& hook = loader_.hook();
    // The two results read oppositely: 0 from the filter swallows the event, nonzero from
    // PreTranslateMessage does.
    if (hook.filter_input_event && hook.filter_input_event(event) == 0) return;
    plugin_api::PreTranslateMessage_fn preTranslate = loader_.pre_translate();
    if (preTranslate && preTranslate(event)) return;
  } catch (...) {
    if (!failure_) failure_ = std::current_exception();
    return;
  }
  gtk_main_do_event(event);
}

}  // namespace pluginhost
