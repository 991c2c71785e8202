// A plugin that initialises but lacks most entry points.
#include <istream>

#include "plugin_api/plugin_interface.h"

extern "C" __attribute__((visibility("default"))) bool InitializePlugin(std::istream&,
                                                                        tools::module_wstring&) {
  return true;
}
extern "C" __attribute__((visibility("default"))) void LoadPluginVersionSummary(
    plugin_api::PluginVersionSummary*) {}
