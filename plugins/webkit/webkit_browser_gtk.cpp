#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "plugins/webkit/asked_load.h"
#include "plugins/webkit/first_load_gate.h"
#include "plugins/webkit/layout_child.h"
#include "plugins/webkit/page_band.h"
#include "plugins/webkit/script_protocol.h"
#include "plugins/webkit/typed_address.h"
#include "plugins/webkit/webkit_browser.h"

namespace webkit_plugin {

struct webkit_browser::parts {
  plugin_api::IPluginListenerApi* listener = nullptr;
  GtkWidget* window = nullptr;  // own window, when there is no embedder
  GtkWidget* layout = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  GCancellable* cancellable = nullptr;
  guint readySource = 0;
  guint paneSource = 0;
  bool ending = false;
  // The zoom last set; the page is told it (page_zoom_script).
  float zoom = 1.0f;
  // Loads numbered: each begun, and each address the gate dropped. WebKit
  // ends one load before it begins the next.
  unsigned loads = 0;
  // The number of the load under way (or ended last); an address the gate
  // dropped takes a number of its own without becoming this one.
  unsigned current = 0;
  unsigned nextRequest = 1;
  // Addresses asked for before the view's first load has begun wait
  // (first_load_gate.h), for held_load_wait_ms at most.
  first_load_gate gate;
  guint heldSource = 0;
  // The load the program asked for holds the page's own navigations until
  // it has its document (asked_load.h).
  asked_load asked;
  std::map<unsigned, plugin_api::ScriptResultCallback> scripts;
  std::map<unsigned, plugin_api::PageSizeCallback> sizes;

  // The browser's rectangle as last asked, relative to the embedder, and
  // the embedder's size (the pane that shows it) the bands were placed for.
  plugin_api::browser_rect rect{0, 0, 1, 1};
  int paneWidth = 0, paneHeight = 0;
  // Bands (page_band.h), in the browser's pixels: the page's offsets last
  // asked for, and those the page reported it shows, by which the view is
  // placed. Held: the latest request holds the axis. Moved: an offset was
  // asked of this document on the axis, so that going back to an unbanded
  // browser scrolls it back to 0.
  int askedX = 0, askedY = 0, shownX = 0, shownY = 0;
  bool heldX = false, heldY = false, movedX = false, movedY = false;
  // The latest request's serial: reports of earlier ones are stale.
  unsigned bandSerial = 0;
  // Ask again although the offsets stay (a new document, a new zoom).
  bool bandAskAgain = false;

  // The address held goes to WebKit from the main loop (not from within
  // one of WebKit's reports).
  void send_held_load_soon();
  void forget_held_load();
  // Gives WebKit an address of the program's, the page shown holding its
  // own navigations until the load has its document.
  void begin_load(const std::string& address);
  // Ends the hold of the page shown (in the plugin's world).
  void release_navigations();
  // Addresses the gate dropped end as loads of their own that ended
  // without a page: the host counts the end of every load it asked for.
  void end_dropped_loads();

  // What is owed is answered empty (document replaced or browser ending).
  void answer_owed_empty() {
    std::map<unsigned, plugin_api::ScriptResultCallback> owedScripts;
    std::map<unsigned, plugin_api::PageSizeCallback> owedSizes;
    owedScripts.swap(scripts);
    owedSizes.swap(sizes);
    for (auto& entry : owedScripts) entry.second(u"");
    for (auto& entry : owedSizes) entry.second(0, 0);
  }
};

namespace {

using parts = webkit_browser::parts;

// How long an address asked for before the view's first load has begun is
// held at most (a web process starts in well under a second).
constexpr guint held_load_wait_ms = 2000;

// One asynchronous WebKit call that owes an answer. Holds its own copy of
// the callback, so it can answer even after the browser is gone (the host's
// answer object lets only the first answer through).
template <class Callback>
struct pending_call {
  std::weak_ptr<parts> owner;
  unsigned id;
  Callback callback;
};

std::u16string value_text(JSCValue* value) {
  if (value == nullptr || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return std::u16string();
  gchar* text = jsc_value_to_string(value);
  std::u16string out = to_utf16(text);
  g_free(text);
  return out;
}

// A statement being run: its text, to word a failure's position.
struct script_call : pending_call<plugin_api::ScriptResultCallback> {
  std::u16string statement;
  int bodyOffset = 0;
};

void on_script_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<script_call> call(static_cast<script_call*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  // Only a statement that threw or did not parse failed; one cancelled
  // with its browser, or whose value cannot be handed back, answers empty.
  const bool failed = error != nullptr && error->domain == WEBKIT_JAVASCRIPT_ERROR &&
                      error->code == WEBKIT_JAVASCRIPT_ERROR_SCRIPT_FAILED;
  const std::u16string answer = failed  ? failure_message(call->statement, call->bodyOffset, error->message)
                                : error ? std::u16string()
                                        : value_text(value);
  if (error) g_error_free(error);
  if (value) g_object_unref(value);
  if (auto owner = call->owner.lock()) owner->scripts.erase(call->id);
  if (failed) {
    call->callback.fail(answer.c_str());
  } else {
    call->callback(answer.c_str());
  }
}

void on_page_measured(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<pending_call<plugin_api::PageSizeCallback>> call(
      static_cast<pending_call<plugin_api::PageSizeCallback>*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  int width = 0, height = 0;
  if (!error && value && jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    parse_page_size(text ? text : "", width, height);
    g_free(text);
  }
  if (error) g_error_free(error);
  if (value) g_object_unref(value);
  if (auto owner = call->owner.lock()) owner->sizes.erase(call->id);
  call->callback(width, height);
}

// Tells the current document the zoom; no answer is wanted. Scripts run in
// the order they are sent, so one sent later finds it.
void tell_page_zoom(parts& p) {
  const std::string script = page_zoom_script(p.zoom);
  webkit_web_view_evaluate_javascript(p.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

void place(parts& p, plugin_api::browser_rect rect);

// A new document shows its top, holds nothing yet, and owes no report: the
// band is asked of it afresh.
void start_document_band(parts& p) {
  p.shownX = p.shownY = 0;
  p.movedX = p.movedY = false;
  ++p.bandSerial;
  p.bandAskAgain = true;
  place(p, p.rect);
}

// The address of the document a load committed. The view's own address is
// that of the latest load asked for, which is not always the one that
// committed: a load the page began about when another was asked for may
// commit in its place. The engine's own page for an address it could not
// load is a blank document that stands for that address.
std::u16string committed_address(WebKitWebView* view) {
  const gchar* asked = webkit_web_view_get_uri(view);
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  const gchar* document = resource != nullptr ? webkit_web_resource_get_uri(resource) : nullptr;
  if (document == nullptr || *document == '\0' || g_strcmp0(document, "about:blank") == 0) document = asked;
  return to_utf16(document != nullptr ? document : "");
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* p = static_cast<parts*>(data);
  if (p->ending) return;
  // A load whose beginning was not seen (none should be) gets a number too.
  if (event == WEBKIT_LOAD_STARTED || p->current == 0) p->current = ++p->loads;
  p->gate.load_reported();
  if (p->gate.holding()) p->send_held_load_soon();
  if (event == WEBKIT_LOAD_COMMITTED) {
    p->asked.committed(p->current);
    // Whatever the old document still owed can no longer be answered by it.
    p->answer_owed_empty();
    // The new document learns the zoom before any script of the program
    // asks it for an element at a point.
    tell_page_zoom(*p);
    start_document_band(*p);
    const std::u16string url = committed_address(view);
    p->listener->OnNavigateOfLoad(url.c_str(), p->current);
  } else if (event == WEBKIT_LOAD_FINISHED) {
    // A band the document was too short for while it loaded.
    if ((p->heldX && p->shownX != p->askedX) || (p->heldY && p->shownY != p->askedY)) {
      p->bandAskAgain = true;
      place(*p, p->rect);
    }
    // The load asked for ended without a document: the page shown stays.
    if (p->asked.finished(p->current)) p->release_navigations();
    p->listener->OnDocumentCompleteOfLoad(p->current);
  }
}

void on_console_line(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* p = static_cast<parts*>(data);
  if (p->ending) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  const std::u16string line = to_utf16(text);
  g_free(text);
  p->listener->OnConsoleMessage(line.c_str());
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    default:  // alert: dismissed; prompt: no text set, so it answers null
      break;
  }
  return TRUE;  // handled; the dialog closes when this returns
}

gboolean on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
  webkit_authentication_request_cancel(request);
  return TRUE;
}

gboolean on_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer) {
  webkit_file_chooser_request_cancel(request);
  return TRUE;
}

gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean on_print(WebKitWebView*, WebKitPrintOperation*, gpointer) {
  return TRUE;
}

// The program shows its own context menu for the page; WebKit's would take
// the pointer and the keyboard from it. The input hook keeps right presses
// from WebKit, but the toolkit's double-click press and the keyboard's menu
// keys still reach it.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (uri && *uri) webkit_web_view_load_uri(view, uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // new windows are loaded in this browser (on_decide_policy)
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  // Nothing of the page can answer any more.
  auto* p = static_cast<parts*>(data);
  if (!p->ending) p->answer_owed_empty();
}

// Turns on a feature of WebKit's by its name; nothing when this WebKit has
// none of that name.
void enable_feature(WebKitSettings* settings, const char* name) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), name) == 0)
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
  }
  webkit_feature_list_unref(features);
}

// Asks the page to show the bands x and y: sets the axes the world's guard
// holds and scrolls; the view follows the page's report (on_band_report).
void ask_band(parts& p, const band_axis& x, const band_axis& y, bool holdX, bool holdY) {
  p.askedX = x.offset;
  p.askedY = y.offset;
  p.heldX = holdX;
  p.heldY = holdY;
  p.bandAskAgain = false;
  band_scroll scroll;
  scroll.serial = ++p.bandSerial;
  scroll.holdX = holdX;
  scroll.holdY = holdY;
  scroll.moveX = holdX || p.movedX;
  scroll.moveY = holdY || p.movedY;
  p.movedX = scroll.moveX;
  p.movedY = scroll.moveY;
  const double zoom = p.zoom > 0.0f ? p.zoom : 1.0;
  scroll.xMilli = std::lround(x.offset * 1000.0 / zoom);
  scroll.yMilli = std::lround(y.offset * 1000.0 / zoom);
  const std::string script = band_scroll_script(scroll);
  webkit_web_view_evaluate_javascript(p.view, script.c_str(), -1, plugin_world_name, nullptr, nullptr,
                                      nullptr, nullptr);
}

// The pane around a browser shorter or narrower than it shows white, as the
// program's own views do around a page, not the theme's window colour that
// the layout leaves (drawn before the view, which covers its part).
gboolean paint_pane_white(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  return FALSE;
}

// Places the view for the browser's rectangle: the whole browser when WebKit
// can draw it, else the band of it the page shows (page_band.h).
void place(parts& p, plugin_api::browser_rect rect) {
  p.rect = rect;
  if (p.window) {
    // A window of its own shows the browser's first band only.
    const int width = std::clamp(rect.width, 1, kBandLength),
              height = std::clamp(rect.height, 1, kBandLength);
    gtk_window_move(GTK_WINDOW(p.window), rect.x, rect.y);
    gtk_window_resize(GTK_WINDOW(p.window), width, height);
    gtk_layout_move(GTK_LAYOUT(p.layout), GTK_WIDGET(p.view), 0, 0);
    gtk_widget_set_size_request(GTK_WIDGET(p.view), width, height);
    return;
  }
  const band_axis x = place_band(rect.x, rect.width, p.paneWidth, p.askedX);
  const band_axis y = place_band(rect.y, rect.height, p.paneHeight, p.askedY);
  const bool holdX = rect.width > kBandLength, holdY = rect.height > kBandLength;
  if (x.offset != p.askedX || y.offset != p.askedY || holdX != p.heldX || holdY != p.heldY ||
      (p.bandAskAgain && (holdX || holdY)))
    ask_band(p, x, y, holdX, holdY);
  move_child(GTK_LAYOUT(p.layout), GTK_WIDGET(p.view), rect.x + p.shownX, rect.y + p.shownY);
  gtk_widget_set_size_request(GTK_WIDGET(p.view), std::max(x.length, 1), std::max(y.length, 1));
}

// The page shows the band asked for last: the view goes where it lies.
void on_band_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* p = static_cast<parts*>(data);
  if (p->ending) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  unsigned serial = 0;
  long xMilli = 0, yMilli = 0;
  const bool read = parse_band_report(text ? text : "", serial, xMilli, yMilli);
  g_free(text);
  if (!read || serial != p->bandSerial) return;
  const double zoom = p->zoom > 0.0f ? p->zoom : 1.0;
  // An axis not held scrolls inside the view, which stays in place.
  p->shownX = p->heldX ? static_cast<int>(std::lround(xMilli * zoom / 1000.0)) : 0;
  p->shownY = p->heldY ? static_cast<int>(std::lround(yMilli * zoom / 1000.0)) : 0;
  place(*p, p->rect);
}

// The pane changed its size: the bands follow what it shows, from the main
// loop (a size asked for while the pane is being laid out would be lost).
void on_pane_allocated(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* p = static_cast<parts*>(data);
  if (p->ending || p->window || (allocation->width == p->paneWidth && allocation->height == p->paneHeight))
    return;
  p->paneWidth = allocation->width;
  p->paneHeight = allocation->height;
  if (p->paneSource != 0) return;
  p->paneSource = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* p = static_cast<parts*>(data);
        p->paneSource = 0;
        place(*p, p->rect);
        return G_SOURCE_REMOVE;
      },
      p);
}

}  // namespace

webkit_browser::webkit_browser(_GtkWidget* embedder, plugin_api::browser_rect rect,
                               plugin_api::IPluginListenerApi* listener, _WebKitWebContext* context)
    : parts_(std::make_shared<parts>()) {
  parts& p = *parts_;
  p.listener = listener;
  p.cancellable = g_cancellable_new();
  p.content = webkit_user_content_manager_new();
  g_signal_connect(p.content, "script-message-received::qvConsole", G_CALLBACK(on_console_line), &p);
  webkit_user_content_manager_register_script_message_handler(p.content, console_handler_name);
  WebKitUserScript* capture =
      webkit_user_script_new(console_capture_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(p.content, capture);
  webkit_user_script_unref(capture);
  g_signal_connect(p.content, "script-message-received::qvBand", G_CALLBACK(on_band_report), &p);
  webkit_user_content_manager_register_script_message_handler_in_world(p.content, band_handler_name,
                                                                       plugin_world_name);
  WebKitUserScript* guard = webkit_user_script_new_for_world(
      band_guard_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      plugin_world_name, nullptr, nullptr);
  webkit_user_content_manager_add_script(p.content, guard);
  webkit_user_script_unref(guard);
  WebKitUserScript* navigations = webkit_user_script_new_for_world(
      navigation_guard_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, plugin_world_name, nullptr, nullptr);
  webkit_user_content_manager_add_script(p.content, navigations);
  webkit_user_script_unref(navigations);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Our browsers are as large as their pages, far taller than the pane that
  // shows them. WebKit's compositing hands its frames to this process in
  // memory buffers and draws them shifted by the height the view exceeds its
  // window: the first rows are lost, and a browser sized to its page (1280 x
  // 3000 in a pane of 400 rows) shows nothing at all (seen with software
  // rendering, where every frame comes that way). Painting without
  // compositing, as WEBKIT_DISABLE_COMPOSITING_MODE makes WebKit do, shows
  // every part of the view.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The page tells of its navigations before they happen, so that the
  // plugin's world can hold them for a load the program asked for.
  enable_feature(settings, "NavigationAPI");
  p.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                        p.content, "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_ref_sink(p.view);

  g_signal_connect(p.view, "load-changed", G_CALLBACK(on_load_changed), &p);
  g_signal_connect(p.view, "script-dialog", G_CALLBACK(on_script_dialog), &p);
  g_signal_connect(p.view, "authenticate", G_CALLBACK(on_authenticate), &p);
  g_signal_connect(p.view, "run-file-chooser", G_CALLBACK(on_file_chooser), &p);
  g_signal_connect(p.view, "permission-request", G_CALLBACK(on_permission), &p);
  g_signal_connect(p.view, "print", G_CALLBACK(on_print), &p);
  g_signal_connect(p.view, "context-menu", G_CALLBACK(on_context_menu), &p);
  g_signal_connect(p.view, "decide-policy", G_CALLBACK(on_decide_policy), &p);
  g_signal_connect(p.view, "create", G_CALLBACK(on_create), &p);
  g_signal_connect(p.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &p);

  p.layout = gtk_layout_new(nullptr, nullptr);
  g_object_ref_sink(p.layout);
  g_signal_connect(p.layout, "draw", G_CALLBACK(paint_pane_white), nullptr);
  gtk_layout_put(GTK_LAYOUT(p.layout), GTK_WIDGET(p.view), 0, 0);
  if (embedder && GTK_IS_CONTAINER(embedder)) {
    gtk_container_add(GTK_CONTAINER(embedder), p.layout);
  } else {
    p.window = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_decorated(GTK_WINDOW(p.window), FALSE);
    gtk_container_add(GTK_CONTAINER(p.window), p.layout);
  }
  g_signal_connect(p.layout, "size-allocate", G_CALLBACK(on_pane_allocated), &p);
  place(p, rect);
  gtk_widget_show_all(p.layout);
  if (p.window) gtk_widget_show_all(p.window);
}

webkit_browser::~webkit_browser() {
  parts& p = *parts_;
  p.ending = true;
  if (p.readySource) g_source_remove(p.readySource);
  if (p.paneSource) g_source_remove(p.paneSource);
  p.forget_held_load();
  g_cancellable_cancel(p.cancellable);
  p.answer_owed_empty();
  g_signal_handlers_disconnect_by_data(p.view, &p);
  g_signal_handlers_disconnect_by_data(p.content, &p);
  g_signal_handlers_disconnect_by_data(p.layout, &p);
  webkit_user_content_manager_unregister_script_message_handler(p.content, console_handler_name);
  webkit_user_content_manager_unregister_script_message_handler_in_world(p.content, band_handler_name,
                                                                         plugin_world_name);
  if (p.window) {
    gtk_widget_destroy(p.window);
  } else {
    gtk_widget_destroy(p.layout);
  }
  g_object_unref(p.layout);
  g_object_unref(p.view);
  g_object_unref(p.content);
  g_object_unref(p.cancellable);
}

namespace {

gboolean send_held_load(gpointer data) {
  auto* p = static_cast<parts*>(data);
  p->heldSource = 0;
  const std::string address = p->gate.take_held();
  if (!address.empty()) p->begin_load(address);
  return G_SOURCE_REMOVE;
}

}  // namespace

void parts::send_held_load_soon() {
  if (heldSource != 0) g_source_remove(heldSource);
  heldSource = g_idle_add(send_held_load, this);
}

void parts::forget_held_load() {
  if (heldSource != 0) g_source_remove(heldSource);
  heldSource = 0;
}

void parts::begin_load(const std::string& address) {
  // Sent before the load: WebKit runs it in the page shown first.
  if (asked.ask(address, loads)) {
    const std::string hold = navigation_hold_script(address);
    webkit_web_view_evaluate_javascript(view, hold.c_str(), -1, plugin_world_name, nullptr, nullptr, nullptr,
                                        nullptr);
  }
  webkit_web_view_load_uri(view, address.c_str());
}

void parts::end_dropped_loads() {
  for (unsigned dropped = gate.take_dropped(); dropped > 0; --dropped)
    listener->OnDocumentCompleteOfLoad(++loads);
}

void parts::release_navigations() {
  webkit_web_view_evaluate_javascript(view, navigation_release_script(), -1, plugin_world_name, nullptr,
                                      nullptr, nullptr, nullptr);
}

void webkit_browser::report_ready_soon() {
  parts& p = *parts_;
  if (p.readySource) return;
  p.readySource = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* self = static_cast<webkit_browser*>(data);
        self->parts_->readySource = 0;
        self->parts_->listener->OnBrowserReady(self->window_id());
        return G_SOURCE_REMOVE;
      },
      this);
}

void webkit_browser::load_uri(const std::u16string& url) {
  // The address as typed: WebKit is given the whole URL it stands for.
  const std::string address = load_address(to_utf8(url));
  parts& p = *parts_;
  if (p.gate.ask(address)) {
    if (!p.gate.holding()) p.forget_held_load();
    p.begin_load(address);
  } else if (p.heldSource == 0) {
    p.heldSource = g_timeout_add(held_load_wait_ms, send_held_load, &p);
  }
  p.end_dropped_loads();
}

void webkit_browser::reload(bool useCache) {
  if (useCache) {
    webkit_web_view_reload(parts_->view);
  } else {
    webkit_web_view_reload_bypass_cache(parts_->view);
  }
}

void webkit_browser::stop() {
  parts_->gate.stop();
  parts_->forget_held_load();
  if (parts_->asked.stop()) parts_->release_navigations();
  parts_->end_dropped_loads();
  webkit_web_view_stop_loading(parts_->view);
}

void webkit_browser::set_position_and_size(plugin_api::browser_rect rect) {
  place(*parts_, rect);
}

void webkit_browser::redraw() {
  gtk_widget_queue_draw(GTK_WIDGET(parts_->view));
}

void webkit_browser::set_zoom(float zoom) {
  if (!std::isfinite(zoom) || zoom <= 0.0f) return;
  parts& p = *parts_;
  webkit_web_view_set_zoom_level(p.view, zoom);
  p.zoom = zoom;
  tell_page_zoom(p);
  // The page keeps its offsets in its own pixels, which a zoom resizes.
  p.bandAskAgain = true;
  place(p, p.rect);
}

void webkit_browser::run_script(const std::u16string& text,
                                const plugin_api::ScriptResultCallback& callback) {
  parts& p = *parts_;
  auto* call = new script_call;
  call->owner = parts_;
  call->id = 0;
  call->callback = callback;
  if (callback.wantResult) {
    call->id = p.nextRequest++;
    p.scripts.emplace(call->id, callback);
    call->statement = text;
  }
  const bool body = classify(text).as_function_body;
  call->bodyOffset = body ? function_body_line_offset : 0;
  const std::string source = to_utf8(body ? function_call_text(text) : text);
  webkit_web_view_evaluate_javascript(p.view, source.c_str(), -1, nullptr, statement_source_uri,
                                      p.cancellable, on_script_evaluated, call);
}

void webkit_browser::clipboard(int action) {
  const char* command = nullptr;
  switch (action) {
    case plugin_api::clipboard_action::copy:
      command = WEBKIT_EDITING_COMMAND_COPY;
      break;
    case plugin_api::clipboard_action::paste:
      command = WEBKIT_EDITING_COMMAND_PASTE;
      break;
    case plugin_api::clipboard_action::cut:
      command = WEBKIT_EDITING_COMMAND_CUT;
      break;
    default:
      return;
  }
  webkit_web_view_execute_editing_command(parts_->view, command);
}

int webkit_browser::load_progress() const {
  return static_cast<int>(std::lround(webkit_web_view_get_estimated_load_progress(parts_->view) * 100.0));
}

void webkit_browser::query_page_size(const plugin_api::PageSizeCallback& callback) {
  parts& p = *parts_;
  auto* call = new pending_call<plugin_api::PageSizeCallback>{parts_, p.nextRequest++, callback};
  p.sizes.emplace(call->id, callback);
  // The view's size as last asked for (a band long at most).
  int width = 1, height = 1;
  gtk_widget_get_size_request(GTK_WIDGET(p.view), &width, &height);
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "viewWidth", g_variant_new_int32(width));
  g_variant_builder_add(&arguments, "{sv}", "viewHeight", g_variant_new_int32(height));
  g_variant_builder_add(&arguments, "{sv}", "zoom", g_variant_new_double(p.zoom > 0.0f ? p.zoom : 1.0));
  webkit_web_view_call_async_javascript_function(p.view, page_size_script(), -1,
                                                 g_variant_builder_end(&arguments), plugin_world_name,
                                                 nullptr, p.cancellable, on_page_measured, call);
}

void webkit_browser::enable_focus(bool enable) {
  GtkWidget* view = GTK_WIDGET(parts_->view);
  const bool focused = gtk_widget_is_focus(view);
  if (enable == focused) return;
  if (enable) {
    gtk_widget_grab_focus(view);
  } else if (GtkWidget* top = gtk_widget_get_toplevel(view); GTK_IS_WINDOW(top)) {
    gtk_window_set_focus(GTK_WINDOW(top), nullptr);
  }
}

int webkit_browser::window_id() const {
  // The toplevel's window (the host's plug, or the browser's own window):
  // asking GDK for the X id of the view's own window would make that window
  // native, and WebKit would no longer paint into it.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(parts_->view));
  if (top == nullptr || !gtk_widget_is_toplevel(top)) return 0;
  GdkWindow* window = gtk_widget_get_window(top);
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return 0;
  return static_cast<int>(gdk_x11_window_get_xid(window));
}

plugin_api::IPluginListenerApi* webkit_browser::listener() const {
  return parts_->listener;
}

}  // namespace webkit_plugin
