#pragma once

// The description a plugin library gives of itself through its export
// "LoadPluginIpcInfo", called once by the engine library in its own process:
//
//   extern "C" PLUGIN_EXPORT void LoadPluginIpcInfo(plugin_api::plugin_ipc_info* info) {
//     info->name = u"My engine";
//     info->description = u"...";
//     info->browsers.emplace_back();
//     info->browsers.back().init_parameters = "mode=fast";
//   }
//
// The record crosses the library boundary: texts and lists grow through the
// allocators already stored in them, so the engine library can release what
// the plugin appended. Fields the plugin leaves alone keep their presets.

#include "tools/module_string.h"

namespace plugin_api {

// One browser engine that a plugin library offers; each gets its own plugin
// host process.
struct browser_entry {
  // Bytes handed back to the plugin's InitializePlugin when a host loads it
  // (no charset of their own); sent in the load request.
  tools::module_string init_parameters;
  // When not empty, the entry runs in plugrun.<suffix> instead of plugrun.
  tools::module_wstring host_suffix;
};

struct plugin_ipc_info {
  tools::module_wstring name = u"UNINITIALIZED";
  tools::module_wstring description = u"UNINITIALIZED";
  // When true and there is more than one entry, the hosts of the entries are
  // started one after another instead of all at once.
  bool process_per_browser = false;
  // Chooses the plugin library folder sent in the load request: 0 and 2 the
  // installation folder, 1 the folder that holds the plugin file, any other
  // value no folder.
  int folder_mode = 2;
  tools::module_vector<browser_entry> browsers;
};

extern "C" {
using LoadPluginIpcInfo_fn = void (*)(plugin_ipc_info* info);
}

constexpr const char* load_plugin_ipc_info_name = "LoadPluginIpcInfo";

}  // namespace plugin_api
