// A plugin whose export runs but sets nothing.
#include "engine/catalogue/plugin_ipc_info.h"

extern "C" __attribute__((visibility("default"))) void LoadPluginIpcInfo(qvengine::plugin_ipc_info*) {}
