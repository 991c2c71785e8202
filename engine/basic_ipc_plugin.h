#pragma once

// The description of one browser-engine plugin library.
//
//   qvengine::BasicIpcPlugin plugin(u"/opt/quenvar/plugins/testengine.so");
//   if (plugin.info().loaded == 1)
//     for (const auto& entry : plugin.info().browsers) start_host_for(entry);
//
// The constructor loads the library into the engine's own process, calls its
// export "LoadPluginIpcInfo" once (engine/catalogue/plugin_ipc_info.h) and
// keeps what it reported. It never reports failure itself: a missing file, a
// file that is not a loadable library, or a library without the export gives
// loaded 0 and empty name and description. An exception thrown by the
// plugin's export, or by an allocation, leaves the constructor.
//
// The library stays loaded as long as any copy of the object exists: texts
// and entries in the description may have been allocated by the library's own
// code, so the description is destroyed before the library is unloaded.
//
// Threads: constructed and read on the user-interface thread during plugin
// loading; afterwards only read (providers on their start-up threads), except
// that the plugin manager sets enabled before any provider of the plugin
// exists. No locks.
//
// A plugin library finds its own dependencies through its run path; the
// process's library search path is not changed.

#include <cstdint>
#include <memory>

#include "engine/catalogue/plugin_ipc_info.h"
#include "engine/engine_export.h"
#include "tools/module_string.h"

namespace qvengine {

struct plugin_info {
  // Copied from the plugin's record; empty when the export never ran.
  tools::module_wstring name;
  tools::module_wstring description;
  // 1 once the export has run, otherwise 0.
  std::int32_t loaded = 0;
  // False after loading; the plugin manager sets it for a plugin it loads
  // enabled.
  bool enabled = false;
  bool process_per_browser = false;
  std::int32_t folder_mode = 0;
  tools::module_vector<browser_entry> browsers;
};

struct plugin_file_info {
  // The last component of the library path.
  tools::module_wstring file_name;
  // The library path as the constructor received it.
  tools::module_wstring path;
};

class QVENGINE_API BasicIpcPlugin {
 public:
  explicit BasicIpcPlugin(const tools::module_wstring& path);
  // The library at path as another process described it (loaded 1); the
  // library is not loaded into this one.
  BasicIpcPlugin(const tools::module_wstring& path, const plugin_api::plugin_ipc_info& described);
  ~BasicIpcPlugin();

  const plugin_info& info() const;
  plugin_info& info();
  const plugin_file_info& file_info() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace qvengine
