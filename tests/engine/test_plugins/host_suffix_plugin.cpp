// A plugin whose one engine runs in its own host program, plugrun.alt.
#include "engine/catalogue/plugin_ipc_info.h"

extern "C" __attribute__((visibility("default"))) void LoadPluginIpcInfo(qvengine::plugin_ipc_info* info) {
  info->name = u"Suffixed";
  info->description = u"Runs in plugrun.alt";
  qvengine::browser_entry entry;
  entry.host_suffix = u"alt";
  info->browsers.push_back(entry);
}
