#pragma once

// The plugin C interface: the 28 entry points that plugrun binds by name in a
// plugin library, in table order, and the table that holds them.
//
// Window handles that stay in the process are GtkWidget pointers (the
// embedder of CreateBrowser, null when there is no display); window messages
// are GDK events. Strings are zero-terminated UTF-16 or module strings of
// char16_t, released through the allocator stored in them, so either module
// may free what the other made.
//
// Which entries a plugin must export: InitializePlugin and entries 3 to 13
// (LoadPluginVersionSummary to ClipboardAction). plugrun refuses a plugin
// that lacks one of them at load, with the text "Plugin does not export
// required functions, or function lookup failed", and never calls an absent
// entry. All other entries are optional: absent query getters answer "not
// found", absent setters "not accepted", an absent QueryPageSize answers 0
// and 0.
//
// Threads: plugrun calls every entry on its main thread (the GTK thread),
// except that ClipboardAction, SetPositionAndSize and EnableBrowserFocus may
// come from input handling. The plugin's callbacks (plugin_listener.h,
// answer_callbacks.h) may be made from any thread.

#include <istream>

#include "plugin_api/answer_callbacks.h"
#include "plugin_api/plugin_listener.h"
#include "plugin_api/plugin_types.h"
#include "tools/module_string.h"

struct _GtkWidget;
union _GdkEvent;

namespace plugin_api {

extern "C" {
using SetEnvironmentVariables_fn = void (*)(const ApplicationSettings* settings);
// Reads the plugin's initialisation parameters (the bytes of its browser
// entry) from parameters; false with a reason in errorText on failure.
using InitializePlugin_fn = bool (*)(std::istream& parameters, tools::module_wstring& errorText);
using DeinitializePlugin_fn = void (*)();
using LoadPluginVersionSummary_fn = void (*)(PluginVersionSummary* summary);
// Creates a browser inside embedder (null without a display). The plugin calls
// idListener->set_instance_id with its handle before it returns or reports
// anything else, and listener->OnBrowserReady once the browser is usable.
using CreateBrowser_fn = bool (*)(_GtkWidget* embedder, browser_rect rect, IPluginListenerApi* listener,
                                  IBrowserIdListener* idListener);
// Ends the browser. The plugin calls OnBrowserDestroyed before it returns and
// never calls the browser's listener afterwards.
using DestroyBrowser_fn = void (*)(int handle);
using LoadUri_fn = void (*)(int handle, const char16_t* url);
using Reload_fn = void (*)(int handle, bool flag);
using Stop_fn = void (*)(int handle);
using SetPositionAndSize_fn = void (*)(int handle, browser_rect rect, int reserved);
using Redraw_fn = void (*)(int handle);
using SetZoomLevel_fn = void (*)(int handle, float zoom);
using RunJavaScript_fn = void (*)(int handle, const char16_t* script, ScriptResultCallback* callback);
using ClipboardAction_fn = void (*)(int handle, int action);
using GetLoadProgress_fn = int (*)(int handle);
using QueryPageSize_fn = void (*)(int handle, PageSizeCallback* callback);
// True when the plugin consumed the event.
using PreTranslateMessage_fn = bool (*)(_GdkEvent* event);
using EnableBrowserFocus_fn = void (*)(int handle, bool enable);
using QGetBool_fn = bool (*)(unsigned key, bool* ok);
using QGetInt_fn = int (*)(unsigned key, bool* ok);
using QGetFloat_fn = float (*)(unsigned key, bool* ok);
using QGetString_fn = tools::module_wstring (*)(unsigned key, bool* ok);
using QGetPtr_fn = void* (*)(unsigned key, bool* ok);
using QSetBool_fn = void (*)(unsigned key, bool value, bool* ok);
using QSetInt_fn = void (*)(unsigned key, int value, bool* ok);
using QSetFloat_fn = void (*)(unsigned key, float value, bool* ok);
using QSetString_fn = void (*)(unsigned key, tools::module_wstring value, bool* ok);
using QSetPtr_fn = void (*)(unsigned key, void* value, bool* ok);
}

// The bound entry points, in table order, then the library's handle.
struct PluginApi {
  SetEnvironmentVariables_fn SetEnvironmentVariables;
  InitializePlugin_fn InitializePlugin;
  DeinitializePlugin_fn DeinitializePlugin;
  LoadPluginVersionSummary_fn LoadPluginVersionSummary;
  CreateBrowser_fn CreateBrowser;
  DestroyBrowser_fn DestroyBrowser;
  LoadUri_fn LoadUri;
  Reload_fn Reload;
  Stop_fn Stop;
  SetPositionAndSize_fn SetPositionAndSize;
  Redraw_fn Redraw;
  SetZoomLevel_fn SetZoomLevel;
  RunJavaScript_fn RunJavaScript;
  ClipboardAction_fn ClipboardAction;
  GetLoadProgress_fn GetLoadProgress;
  QueryPageSize_fn QueryPageSize;
  PreTranslateMessage_fn PreTranslateMessage;
  EnableBrowserFocus_fn EnableBrowserFocus;
  QGetBool_fn QGetBool;
  QGetInt_fn QGetInt;
  QGetFloat_fn QGetFloat;
  QGetString_fn QGetString;
  QGetPtr_fn QGetPtr;
  QSetBool_fn QSetBool;
  QSetInt_fn QSetInt;
  QSetFloat_fn QSetFloat;
  QSetString_fn QSetString;
  QSetPtr_fn QSetPtr;
  void* module;
};

// Number of entry points of the interface.
constexpr int plugin_entry_count = 28;

// Exported symbol names in table order.
constexpr const char* plugin_entry_names[plugin_entry_count] = {"SetEnvironmentVariables",
                                                                "InitializePlugin",
                                                                "DeinitializePlugin",
                                                                "LoadPluginVersionSummary",
                                                                "CreateBrowser",
                                                                "DestroyBrowser",
                                                                "LoadUri",
                                                                "Reload",
                                                                "Stop",
                                                                "SetPositionAndSize",
                                                                "Redraw",
                                                                "SetZoomLevel",
                                                                "RunJavaScript",
                                                                "ClipboardAction",
                                                                "GetLoadProgress",
                                                                "QueryPageSize",
                                                                "PreTranslateMessage",
                                                                "EnableBrowserFocus",
                                                                "QGetBool",
                                                                "QGetInt",
                                                                "QGetFloat",
                                                                "QGetString",
                                                                "QGetPtr",
                                                                "QSetBool",
                                                                "QSetInt",
                                                                "QSetFloat",
                                                                "QSetString",
                                                                "QSetPtr"};

// Table positions of the entries a usable plugin must export besides
// InitializePlugin: LoadPluginVersionSummary (3) to ClipboardAction (13).
constexpr int first_required_entry = 3;
constexpr int last_required_entry = 13;

}  // namespace plugin_api
