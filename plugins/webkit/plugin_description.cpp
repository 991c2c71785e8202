// The plugin's description. The engine library loads the plugin into its own
// process only to call this export, so it touches neither WebKit nor GTK:
// it fills the record and returns. The library is linked with "nodelete",
// so closing it in that process never unloads WebKit's libraries.

#include "plugin_api/plugin_description.h"
#include "plugins/webkit/plugin_export.h"

WEBKIT_PLUGIN_API void LoadPluginIpcInfo(plugin_api::plugin_ipc_info* info) {
  info->name = u"WebKit";
  info->description = u"The WebKitGTK browser engine";
  info->process_per_browser = false;
  info->folder_mode = 1;
  info->browsers.emplace_back();
}

static_assert(std::is_same<decltype(&LoadPluginIpcInfo), plugin_api::LoadPluginIpcInfo_fn>::value,
              "LoadPluginIpcInfo");
