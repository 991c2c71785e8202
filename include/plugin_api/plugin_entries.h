#pragma once

// Binds a plugin library's entry points by name into the interface's table,
// for whoever calls a plugin: plugrun, and a plugin library that hands its
// calls on to another.
//
//   plugin_api::PluginApi api;
//   plugin_api::bind_plugin_entries(dlopen(path, RTLD_NOW | RTLD_LOCAL), api);
//   if (api.InitializePlugin == nullptr) refuse();

#include <dlfcn.h>

#include <cstring>

#include "plugin_api/plugin_interface.h"

namespace plugin_api {

// Zeroes the table, stores the module and looks every entry up by name in
// table order; a missing name, or a null module, leaves its slot null.
inline void bind_plugin_entries(void* module, PluginApi& api) {
  std::memset(&api, 0, sizeof api);
  api.module = module;
  void** slots = reinterpret_cast<void**>(&api);
  for (int i = 0; i < plugin_entry_count; ++i)
    slots[i] = module ? dlsym(module, plugin_entry_names[i]) : nullptr;
}

}  // namespace plugin_api
