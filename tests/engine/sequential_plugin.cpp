// A plugin that offers three engines to be started one after another. It
// describes itself and takes every other entry point from the test engine,
// which it links: the host finds them through this library's dependencies.
#include "engine/catalogue/plugin_ipc_info.h"

extern "C" __attribute__((visibility("default"))) void LoadPluginIpcInfo(qvengine::plugin_ipc_info* info) {
  info->name = u"Sequential";
  info->description = u"Three test engines, one host at a time";
  info->process_per_browser = true;
  info->folder_mode = 1;
  for (const char* name : {"name=One\n", "name=Two\n", "name=Three\n"}) {
    qvengine::browser_entry entry;
    entry.init_parameters = name;
    info->browsers.push_back(entry);
  }
}
