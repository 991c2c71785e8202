// A plugin that offers two engines and sets every field of its description.
// Its texts are long enough to live on the heap, so they are allocated by
// this library's own allocate-or-free function.
#include "engine/catalogue/plugin_ipc_info.h"

extern "C" __attribute__((visibility("default"))) void LoadPluginIpcInfo(qvengine::plugin_ipc_info* info) {
  info->name = u"Two engines plugin with a name longer than any short-string buffer";
  info->description = u"Offers a first and a second engine, in that order";
  info->process_per_browser = true;
  info->folder_mode = 1;

  qvengine::browser_entry first;
  first.init_parameters = "mode=first;bytes=\xc3\xa9\xff;and enough text to need the heap";
  info->browsers.push_back(first);

  qvengine::browser_entry second;
  second.init_parameters = "mode=second";
  info->browsers.push_back(second);
}
