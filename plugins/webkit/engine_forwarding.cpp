// The plugin's entry points as webkit.so exports them: each hands its call
// to the same entry point of the engine, webkit.engine beside this library,
// which is loaded on the first call. webkit.so itself links neither WebKit
// nor GTK, so loading it only to read its description (the program does
// that for every plugin while it starts) costs no more than a small
// library; the engine's libraries are loaded by its host alone.
//
// The engine is looked for beside this file as it was opened, then beside
// the file a link of that name points to. When it cannot be loaded,
// InitializePlugin fails with the loader's reason and the other entry
// points do nothing and answer zero values. The engine is never unloaded.

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <type_traits>
#include <utility>

#include "plugin_api/plugin_entries.h"
#include "plugin_api/plugin_interface.h"
#include "plugins/webkit/plugin_export.h"

namespace webkit_plugin {
namespace {

const char kEngineFile[] = "webkit.engine";

struct loaded_engine {
  plugin_api::PluginApi api{};
  tools::module_wstring error;
};

std::string folder_of(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

tools::module_wstring widen(const std::string& text) {
  return tools::module_wstring(text.begin(), text.end());
}

// Where the engine is: beside this library, or beside what a link to it
// points to. Empty when neither holds it.
std::string engine_path() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&engine_path), &self) == 0 || self.dli_fname == nullptr) return {};
  const std::string beside = folder_of(self.dli_fname) + "/" + kEngineFile;
  if (::access(beside.c_str(), R_OK) == 0) return beside;
  char real[PATH_MAX];
  if (::realpath(self.dli_fname, real) == nullptr) return {};
  const std::string resolved = folder_of(real) + "/" + kEngineFile;
  return ::access(resolved.c_str(), R_OK) == 0 ? resolved : std::string();
}

loaded_engine load_engine() {
  loaded_engine engine;
  const std::string path = engine_path();
  if (path.empty()) {
    engine.error = widen(std::string("The WebKit engine (") + kEngineFile + ") is missing beside webkit.so");
    return engine;
  }
  dlerror();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (module == nullptr) {
    const char* reason = dlerror();
    engine.error = widen(std::string("The WebKit engine could not be loaded: ") + (reason ? reason : path));
    return engine;
  }
  plugin_api::bind_plugin_entries(module, engine.api);
  if (engine.api.InitializePlugin == nullptr)
    engine.error = widen("The WebKit engine has no InitializePlugin");
  return engine;
}

// Loaded once, by whichever thread calls first.
const loaded_engine& engine() {
  static const loaded_engine loaded = load_engine();
  return loaded;
}

// Calls the engine's entry point; without it, answers the zero value of
// the entry point's result.
template <auto Entry, class... Args>
auto forward(Args&&... args) {
  const auto entry = engine().api.*Entry;
  using Result = decltype(entry(std::forward<Args>(args)...));
  if (entry == nullptr) return Result();
  return entry(std::forward<Args>(args)...);
}

}  // namespace
}  // namespace webkit_plugin

using plugin_api::PluginApi;
using webkit_plugin::forward;

WEBKIT_PLUGIN_API void SetEnvironmentVariables(const plugin_api::ApplicationSettings* settings) {
  forward<&PluginApi::SetEnvironmentVariables>(settings);
}

WEBKIT_PLUGIN_API bool InitializePlugin(std::istream& parameters, tools::module_wstring& errorText) {
  const webkit_plugin::loaded_engine& engine = webkit_plugin::engine();
  if (engine.api.InitializePlugin == nullptr) {
    errorText = engine.error;
    return false;
  }
  return engine.api.InitializePlugin(parameters, errorText);
}

WEBKIT_PLUGIN_API void DeinitializePlugin() {
  forward<&PluginApi::DeinitializePlugin>();
}

WEBKIT_PLUGIN_API void LoadPluginVersionSummary(plugin_api::PluginVersionSummary* summary) {
  forward<&PluginApi::LoadPluginVersionSummary>(summary);
}

WEBKIT_PLUGIN_API bool CreateBrowser(_GtkWidget* embedder, plugin_api::browser_rect rect,
                                     plugin_api::IPluginListenerApi* listener,
                                     plugin_api::IBrowserIdListener* idListener) {
  return forward<&PluginApi::CreateBrowser>(embedder, rect, listener, idListener);
}

WEBKIT_PLUGIN_API void DestroyBrowser(int handle) {
  forward<&PluginApi::DestroyBrowser>(handle);
}

WEBKIT_PLUGIN_API void LoadUri(int handle, const char16_t* url) {
  forward<&PluginApi::LoadUri>(handle, url);
}

WEBKIT_PLUGIN_API void Reload(int handle, bool flag) {
  forward<&PluginApi::Reload>(handle, flag);
}

WEBKIT_PLUGIN_API void Stop(int handle) {
  forward<&PluginApi::Stop>(handle);
}

WEBKIT_PLUGIN_API void SetPositionAndSize(int handle, plugin_api::browser_rect rect, int reserved) {
  forward<&PluginApi::SetPositionAndSize>(handle, rect, reserved);
}

WEBKIT_PLUGIN_API void Redraw(int handle) {
  forward<&PluginApi::Redraw>(handle);
}

WEBKIT_PLUGIN_API void SetZoomLevel(int handle, float zoom) {
  forward<&PluginApi::SetZoomLevel>(handle, zoom);
}

WEBKIT_PLUGIN_API void RunJavaScript(int handle, const char16_t* script,
                                     plugin_api::ScriptResultCallback* callback) {
  forward<&PluginApi::RunJavaScript>(handle, script, callback);
}

WEBKIT_PLUGIN_API void ClipboardAction(int handle, int action) {
  forward<&PluginApi::ClipboardAction>(handle, action);
}

WEBKIT_PLUGIN_API int GetLoadProgress(int handle) {
  return forward<&PluginApi::GetLoadProgress>(handle);
}

WEBKIT_PLUGIN_API void QueryPageSize(int handle, plugin_api::PageSizeCallback* callback) {
  forward<&PluginApi::QueryPageSize>(handle, callback);
}

WEBKIT_PLUGIN_API bool PreTranslateMessage(_GdkEvent* event) {
  return forward<&PluginApi::PreTranslateMessage>(event);
}

WEBKIT_PLUGIN_API void EnableBrowserFocus(int handle, bool enable) {
  forward<&PluginApi::EnableBrowserFocus>(handle, enable);
}

WEBKIT_PLUGIN_API bool QGetBool(unsigned key, bool* ok) {
  return forward<&PluginApi::QGetBool>(key, ok);
}

WEBKIT_PLUGIN_API int QGetInt(unsigned key, bool* ok) {
  return forward<&PluginApi::QGetInt>(key, ok);
}

WEBKIT_PLUGIN_API float QGetFloat(unsigned key, bool* ok) {
  return forward<&PluginApi::QGetFloat>(key, ok);
}

// A module string, a C++ type: the C linkage only gives the entry point the
// unmangled name plugrun binds by.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
WEBKIT_PLUGIN_API tools::module_wstring QGetString(unsigned key, bool* ok) {
  return forward<&PluginApi::QGetString>(key, ok);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

WEBKIT_PLUGIN_API void* QGetPtr(unsigned key, bool* ok) {
  return forward<&PluginApi::QGetPtr>(key, ok);
}

WEBKIT_PLUGIN_API void QSetBool(unsigned key, bool value, bool* ok) {
  forward<&PluginApi::QSetBool>(key, value, ok);
}

WEBKIT_PLUGIN_API void QSetInt(unsigned key, int value, bool* ok) {
  forward<&PluginApi::QSetInt>(key, value, ok);
}

WEBKIT_PLUGIN_API void QSetFloat(unsigned key, float value, bool* ok) {
  forward<&PluginApi::QSetFloat>(key, value, ok);
}

WEBKIT_PLUGIN_API void QSetString(unsigned key, tools::module_wstring value, bool* ok) {
  forward<&PluginApi::QSetString>(key, std::move(value), ok);
}

WEBKIT_PLUGIN_API void QSetPtr(unsigned key, void* value, bool* ok) {
  forward<&PluginApi::QSetPtr>(key, value, ok);
}

#define WEBKIT_SAME_TYPE(name) \
  static_assert(std::is_same<decltype(&name), decltype(std::declval<PluginApi>().name)>::value, #name);
WEBKIT_SAME_TYPE(SetEnvironmentVariables)
WEBKIT_SAME_TYPE(InitializePlugin)
WEBKIT_SAME_TYPE(DeinitializePlugin)
WEBKIT_SAME_TYPE(LoadPluginVersionSummary)
WEBKIT_SAME_TYPE(CreateBrowser)
WEBKIT_SAME_TYPE(DestroyBrowser)
WEBKIT_SAME_TYPE(LoadUri)
WEBKIT_SAME_TYPE(Reload)
WEBKIT_SAME_TYPE(Stop)
WEBKIT_SAME_TYPE(SetPositionAndSize)
WEBKIT_SAME_TYPE(Redraw)
WEBKIT_SAME_TYPE(SetZoomLevel)
WEBKIT_SAME_TYPE(RunJavaScript)
WEBKIT_SAME_TYPE(ClipboardAction)
WEBKIT_SAME_TYPE(GetLoadProgress)
WEBKIT_SAME_TYPE(QueryPageSize)
WEBKIT_SAME_TYPE(PreTranslateMessage)
WEBKIT_SAME_TYPE(EnableBrowserFocus)
WEBKIT_SAME_TYPE(QGetBool)
WEBKIT_SAME_TYPE(QGetInt)
WEBKIT_SAME_TYPE(QGetFloat)
WEBKIT_SAME_TYPE(QGetString)
WEBKIT_SAME_TYPE(QGetPtr)
WEBKIT_SAME_TYPE(QSetBool)
WEBKIT_SAME_TYPE(QSetInt)
WEBKIT_SAME_TYPE(QSetFloat)
WEBKIT_SAME_TYPE(QSetString)
WEBKIT_SAME_TYPE(QSetPtr)
#undef WEBKIT_SAME_TYPE
