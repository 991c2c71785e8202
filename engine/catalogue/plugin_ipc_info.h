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

#include "tools/module_string.h"

namespace qvengine {

// One browser engine that a plugin library offers; each gets its own plugin
// host process.
struct browser_entry {
  // Bytes the plugin wants back when its host loads it (no charset of their
  // own); sent in the load request.
  tools::module_string init_parameters;
  // When not empty, the entry runs in the host program plugrun.<host_suffix>
  // instead of plugrun.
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
  std::int32_t folder_mode = 2;
  tools::module_vector<browser_entry> browsers;
};

// The name of the export, looked up exactly.
constexpr const char kLoadPluginIpcInfoExport[] = "LoadPluginIpcInfo";

// The export's type: C calling convention, one argument, no result.
extern "C" {
typedef void (*load_plugin_ipc_info_function)(plugin_ipc_info* info);
}

}  // namespace qvengine
