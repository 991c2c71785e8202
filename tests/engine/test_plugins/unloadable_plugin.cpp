// A library that cannot be loaded: it needs a function that no library
// provides, and plugins are bound completely when they load.
#include "engine/catalogue/plugin_ipc_info.h"

extern "C" void qv_test_function_nobody_defines();

extern "C" __attribute__((visibility("default"))) void LoadPluginIpcInfo(qvengine::plugin_ipc_info* info) {
  info->name = u"never seen";
  qv_test_function_nobody_defines();
}
