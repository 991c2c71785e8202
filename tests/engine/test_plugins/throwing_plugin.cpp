// A plugin whose export throws.
#include <stdexcept>

#include "engine/catalogue/plugin_ipc_info.h"

extern "C" __attribute__((visibility("default"))) void LoadPluginIpcInfo(qvengine::plugin_ipc_info* info) {
  // The name is set before the throw, so the caller is left with a partly filled description.
  info->name = u"half described";
  throw std::runtime_error("plugin refused to describe itself");
}
