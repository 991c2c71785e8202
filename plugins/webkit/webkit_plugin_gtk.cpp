// The WebKit plugin: every entry point of the plugin interface over WebKit
// web views (webkit_browser.h), one shared web context for all browsers of
// the host.
//
// Threads: WebKit and GTK are used on the GTK thread only, the thread that
// called InitializePlugin. The entries the host may call from input
// handling (ClipboardAction, SetPositionAndSize, EnableBrowserFocus) are
// posted to the GTK main context when they arrive on another thread; all
// other entries come on the GTK thread. The browser map is touched only on
// that thread.
//
// Helper processes: WebKit's web and network processes are children of the
// host. Destroying a browser ends its web process; DeinitializePlugin drops
// the web context, and a helper whose host ended (also when it was killed)
// sees its connection close and exits.
//
// Website data: kept under the user folder of the settings ("webkit"
// below it) when one was given, otherwise only in memory.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "plugin_api/plugin_interface.h"
#include "plugins/webkit/plugin_export.h"
#include "plugins/webkit/script_protocol.h"
#include "plugins/webkit/webkit_browser.h"

namespace webkit_plugin {
namespace {

struct plugin_state {
  std::thread::id gtkThread;
  plugin_api::ApplicationSettings settings;
  WebKitWebContext* context = nullptr;
  std::map<int, std::unique_ptr<webkit_browser>> browsers;
  int nextHandle = 1;
};

plugin_state& state() {
  static plugin_state instance;
  return instance;
}

webkit_browser* find(int handle) {
  auto found = state().browsers.find(handle);
  return found == state().browsers.end() ? nullptr : found->second.get();
}

// Runs work on the GTK thread: at once when called there, otherwise from the
// GTK main context's next iteration, in the order posted.
void on_gtk_thread(std::function<void()> work) {
  if (std::this_thread::get_id() == state().gtkThread) {
    work();
    return;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(work)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

WebKitWebContext* make_context(const plugin_api::ApplicationSettings& settings) {
  if (settings.user_folder.empty()) return webkit_web_context_new_ephemeral();
  const std::string base = to_utf8(std::u16string(settings.user_folder.begin(), settings.user_folder.end()));
  gchar* data = g_build_filename(base.c_str(), "webkit", "data", nullptr);
  gchar* cache = g_build_filename(base.c_str(), "webkit", "cache", nullptr);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr);
  g_free(data);
  g_free(cache);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  return context;
}

std::u16string version_text() {
  const std::string text = std::to_string(webkit_get_major_version()) + "." +
                           std::to_string(webkit_get_minor_version()) + "." +
                           std::to_string(webkit_get_micro_version());
  return std::u16string(text.begin(), text.end());
}

}  // namespace
}  // namespace webkit_plugin

using namespace webkit_plugin;
using plugin_api::browser_rect;

WEBKIT_PLUGIN_API void SetEnvironmentVariables(const plugin_api::ApplicationSettings* settings) {
  if (settings) state().settings = *settings;
}

WEBKIT_PLUGIN_API bool InitializePlugin(std::istream&, tools::module_wstring& errorText) {
  if (gdk_display_get_default() == nullptr && !gtk_init_check(nullptr, nullptr)) {
    errorText = u"WebKit needs an X display";
    return false;
  }
  state().gtkThread = std::this_thread::get_id();
  if (state().context == nullptr) state().context = make_context(state().settings);
  return true;
}

WEBKIT_PLUGIN_API void DeinitializePlugin() {
  // Browsers the host never destroyed go without reports.
  state().browsers.clear();
  if (state().context) {
    g_object_unref(state().context);
    state().context = nullptr;
  }
}

WEBKIT_PLUGIN_API void LoadPluginVersionSummary(plugin_api::PluginVersionSummary* summary) {
  const std::u16string version = version_text();
  const std::u16string name = u"WebKit " + version, third = u"WebKitGTK " + version;
  summary->browser_name.assign(name.begin(), name.end());
  summary->short_browser_name = u"WebKit";
  summary->third_name.assign(third.begin(), third.end());
  summary->statistics_name = u"webkit";
  summary->mobile = false;
  summary->icon_id_16 = icon_id_16;
  summary->icon_id_32 = icon_id_32;
}

WEBKIT_PLUGIN_API bool CreateBrowser(_GtkWidget* embedder, browser_rect rect,
                                     plugin_api::IPluginListenerApi* listener,
                                     plugin_api::IBrowserIdListener* idListener) {
  if (state().context == nullptr || listener == nullptr || idListener == nullptr) return false;
  const int handle = state().nextHandle++;
  idListener->set_instance_id(handle);
  auto browser = std::make_unique<webkit_browser>(embedder, rect, listener, state().context);
  browser->report_ready_soon();
  state().browsers.emplace(handle, std::move(browser));
  return true;
}

WEBKIT_PLUGIN_API void DestroyBrowser(int handle) {
  auto found = state().browsers.find(handle);
  if (found == state().browsers.end()) return;
  std::unique_ptr<webkit_browser> browser = std::move(found->second);
  state().browsers.erase(found);
  plugin_api::IPluginListenerApi* listener = browser->listener();
  browser.reset();
  listener->OnBrowserDestroyed();
}

WEBKIT_PLUGIN_API void LoadUri(int handle, const char16_t* url) {
  if (webkit_browser* b = find(handle)) b->load_uri(url ? url : u"");
}

WEBKIT_PLUGIN_API void Reload(int handle, bool flag) {
  if (webkit_browser* b = find(handle)) b->reload(flag);
}

WEBKIT_PLUGIN_API void Stop(int handle) {
  if (webkit_browser* b = find(handle)) b->stop();
}

WEBKIT_PLUGIN_API void SetPositionAndSize(int handle, browser_rect rect, int) {
  on_gtk_thread([handle, rect] {
    if (webkit_browser* b = find(handle)) b->set_position_and_size(rect);
  });
}

WEBKIT_PLUGIN_API void Redraw(int handle) {
  if (webkit_browser* b = find(handle)) b->redraw();
}

WEBKIT_PLUGIN_API void SetZoomLevel(int handle, float zoom) {
  if (webkit_browser* b = find(handle)) b->set_zoom(zoom);
}

WEBKIT_PLUGIN_API void RunJavaScript(int handle, const char16_t* script,
                                     plugin_api::ScriptResultCallback* callback) {
  webkit_browser* b = find(handle);
  if (!b) return;  // unanswered: the host answers empty
  b->run_script(script ? script : u"", callback ? *callback : plugin_api::ScriptResultCallback());
}

WEBKIT_PLUGIN_API void ClipboardAction(int handle, int action) {
  on_gtk_thread([handle, action] {
    if (webkit_browser* b = find(handle)) b->clipboard(action);
  });
}

WEBKIT_PLUGIN_API int GetLoadProgress(int handle) {
  webkit_browser* b = find(handle);
  return b ? b->load_progress() : 0;
}

WEBKIT_PLUGIN_API void QueryPageSize(int handle, plugin_api::PageSizeCallback* callback) {
  webkit_browser* b = find(handle);
  if (!b || !callback) return;
  b->query_page_size(*callback);
}

WEBKIT_PLUGIN_API bool PreTranslateMessage(_GdkEvent*) {
  return false;
}

WEBKIT_PLUGIN_API void EnableBrowserFocus(int handle, bool enable) {
  on_gtk_thread([handle, enable] {
    if (webkit_browser* b = find(handle)) b->enable_focus(enable);
  });
}

WEBKIT_PLUGIN_API bool QGetBool(unsigned key, bool* ok) {
  return query_bool(key, ok);
}

WEBKIT_PLUGIN_API int QGetInt(unsigned key, bool* ok) {
  return query_int(key, ok);
}

WEBKIT_PLUGIN_API float QGetFloat(unsigned key, bool* ok) {
  return query_float(key, ok);
}

// The entry returns a module string, a C++ type: its C linkage only gives it
// the unmangled name plugrun binds by, and both sides are C++ of one compiler.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
WEBKIT_PLUGIN_API tools::module_wstring QGetString(unsigned, bool* ok) {
  *ok = false;
  return tools::module_wstring();
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

WEBKIT_PLUGIN_API void* QGetPtr(unsigned, bool* ok) {
  *ok = false;
  return nullptr;
}

WEBKIT_PLUGIN_API void QSetBool(unsigned, bool, bool* ok) {
  *ok = false;
}

WEBKIT_PLUGIN_API void QSetInt(unsigned, int, bool* ok) {
  *ok = false;
}

WEBKIT_PLUGIN_API void QSetFloat(unsigned, float, bool* ok) {
  *ok = false;
}

WEBKIT_PLUGIN_API void QSetString(unsigned, tools::module_wstring, bool* ok) {
  *ok = false;
}

WEBKIT_PLUGIN_API void QSetPtr(unsigned, void*, bool* ok) {
  *ok = false;
}

// The definitions must match the interface's declared types.
#define WEBKIT_PLUGIN_CHECK(name) \
  static_assert(std::is_same<decltype(&name), plugin_api::name##_fn>::value, #name)
WEBKIT_PLUGIN_CHECK(SetEnvironmentVariables);
WEBKIT_PLUGIN_CHECK(InitializePlugin);
WEBKIT_PLUGIN_CHECK(DeinitializePlugin);
WEBKIT_PLUGIN_CHECK(LoadPluginVersionSummary);
WEBKIT_PLUGIN_CHECK(CreateBrowser);
WEBKIT_PLUGIN_CHECK(DestroyBrowser);
WEBKIT_PLUGIN_CHECK(LoadUri);
WEBKIT_PLUGIN_CHECK(Reload);
WEBKIT_PLUGIN_CHECK(Stop);
WEBKIT_PLUGIN_CHECK(SetPositionAndSize);
WEBKIT_PLUGIN_CHECK(Redraw);
WEBKIT_PLUGIN_CHECK(SetZoomLevel);
WEBKIT_PLUGIN_CHECK(RunJavaScript);
WEBKIT_PLUGIN_CHECK(ClipboardAction);
WEBKIT_PLUGIN_CHECK(GetLoadProgress);
WEBKIT_PLUGIN_CHECK(QueryPageSize);
WEBKIT_PLUGIN_CHECK(PreTranslateMessage);
WEBKIT_PLUGIN_CHECK(EnableBrowserFocus);
WEBKIT_PLUGIN_CHECK(QGetBool);
WEBKIT_PLUGIN_CHECK(QGetInt);
WEBKIT_PLUGIN_CHECK(QGetFloat);
WEBKIT_PLUGIN_CHECK(QGetString);
WEBKIT_PLUGIN_CHECK(QGetPtr);
WEBKIT_PLUGIN_CHECK(QSetBool);
WEBKIT_PLUGIN_CHECK(QSetInt);
WEBKIT_PLUGIN_CHECK(QSetFloat);
WEBKIT_PLUGIN_CHECK(QSetString);
WEBKIT_PLUGIN_CHECK(QSetPtr);
