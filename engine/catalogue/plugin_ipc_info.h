#pragma once

// The record a browser-engine plugin library fills when the engine describes
// it. Every plugin library exports
//
//   extern "C" void LoadPluginIpcInfo(qvengine::plugin_ipc_info* info);
//
// The engine calls it once, in its own process, with a record holding the
// presets below. The plugin overwrites name and description, may set
// process_per_browser and folder_mode, and appends one browser_entry per
// engine it offers; fields it leaves alone keep their presets. The record
// crosses the library boundary, so the plugin is built against this header
// and the same module string and vector types: texts grow through the
// allocator objects already stored in them, and texts the plugin makes
// itself carry its own allocate-or-free function. The engine therefore keeps
// the plugin library loaded for as long as it keeps anything the plugin
// reported.
//
// This header holds data only and depends on nothing but the module strings,
// so plugin libraries can include it.

#include <cstdint>

#include "plugin_api/plugin_description.h"
#include "tools/module_string.h"

namespace qvengine {

// The plugin interface's records, so a plugin and the engine share one
// declaration.
using browser_entry = plugin_api::browser_entry;
using plugin_ipc_info = plugin_api::plugin_ipc_info;

// The name of the export, looked up exactly.
constexpr const char kLoadPluginIpcInfoExport[] = "LoadPluginIpcInfo";

// The export's type: C calling convention, one argument, no result.
extern "C" {
typedef void (*load_plugin_ipc_info_function)(plugin_ipc_info* info);
}

}  // namespace qvengine
