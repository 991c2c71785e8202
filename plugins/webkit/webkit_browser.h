#pragma once

// One browser of the WebKit plugin: a WebKit web view inside the host's
// embedder widget, with its console capture and its owed answers.
//
// Layout: embedder (the host's GtkPlug) > GtkLayout > web view. The layout
// asks for no size of its own, so a browser larger than the embedder never
// makes the plug (and through XEMBED the owner's socket) grow; the view sits
// at the rectangle's position inside it with the rectangle's size. A
// rectangle longer than WebKit can draw (page_band.h) is shown through a
// view of the band's length over the band of the page the page is
// scrolled to, placed where that band of the rectangle lies; the page
// reports when it shows a band it was asked for, and the view moves then.
// Without an embedder the layout lives in a borderless window of the
// browser's own, placed on the screen at the rectangle (its first band).
//
// Reports: navigation when a load is committed (the new document exists,
// so a script sent after the report runs in it), with that document's
// address; completion when a load finishes, also when it failed or was
// stopped; both with the load's number, counted at each load's beginning;
// console lines as the page
// writes them, once each, in order. Same-document navigations (fragments,
// history.pushState) are not reported: no completion would follow them.
// A load the program asks for holds the page's own navigations until it
// has its document or ends (asked_load.h): WebKit gives up a load waiting
// for its document whenever the page shown navigates itself.
// Mouse buttons are never reported here (the host's input hook does it).
//
// Zoom: after every zoom change and every committed document the page is
// told the zoom (page_zoom_script), so that an element asked for at a pixel
// of the engine is the one shown there.
//
// Answers: every script and page-size callback that wants an answer is kept
// until WebKit answers it. When the document is replaced (the next commit)
// or the browser ends, what is still owed is answered empty; a late WebKit
// answer then finds its callback already used, so each request gets exactly
// one answer.
//
// Dialogs: alert is dismissed, confirm answers false (Cancel), prompt
// answers null, and leaving a page that asks (beforeunload) is allowed, so a
// page never waits for a person. HTTP authentication, file choosers and
// permission requests are refused, printing does nothing, and a link or
// script that opens a new window loads its address in this browser. WebKit
// shows no context menu of its own (the program shows its own).
//
// Threads: GTK thread only (the plugin marshals calls from other threads).
// The listener is called on the GTK thread and never after the destructor
// has begun.

#include <memory>
#include <string>

#include "plugin_api/answer_callbacks.h"
#include "plugin_api/plugin_listener.h"
#include "plugin_api/plugin_types.h"

struct _GtkWidget;
struct _WebKitWebContext;

namespace webkit_plugin {

class webkit_browser {
 public:
  webkit_browser(_GtkWidget* embedder, plugin_api::browser_rect rect,
                 plugin_api::IPluginListenerApi* listener, _WebKitWebContext* context);
  // Answers what is owed empty and destroys the widgets; never calls the
  // listener.
  ~webkit_browser();
  webkit_browser(const webkit_browser&) = delete;
  webkit_browser& operator=(const webkit_browser&) = delete;

  // Reports OnBrowserReady from the main loop, once.
  void report_ready_soon();

  void load_uri(const std::u16string& url);
  // useCache false: reload bypassing the cache.
  void reload(bool useCache);
  void stop();
  void set_position_and_size(plugin_api::browser_rect rect);
  void redraw();
  void set_zoom(float zoom);
  void run_script(const std::u16string& text, const plugin_api::ScriptResultCallback& callback);
  void clipboard(int action);
  int load_progress() const;
  void query_page_size(const plugin_api::PageSizeCallback& callback);
  // Cheap when nothing changes: acts only when the view's focus differs.
  void enable_focus(bool enable);
  // X11 window id of the view's window; 0 when not realised.
  int window_id() const;
  plugin_api::IPluginListenerApi* listener() const;

  struct parts;

 private:
  std::shared_ptr<parts> parts_;
};

}  // namespace webkit_plugin
