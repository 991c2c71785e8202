#pragma once

// Binding a plugin library's entry points and the input hook library's
// exports by name.
//
//   plugin_api::PluginApi api;
//   void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
//   pluginhost::bind_plugin_api(module, api);
//   if (!pluginhost::has_required_entries(api)) refuse();
//
// Libraries are never closed: a plugin may keep threads and registered
// toolkit types until the process ends, and the hook library's focus hooks
// stay installed, so unloading either while the process runs is unsafe.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "plugin_api/input_hook.h"
#include "plugin_api/plugin_interface.h"
#include "tools/module_string.h"

namespace pluginhost {

// Zeroes the table, stores the module and looks every entry up by name; a
// missing name leaves its slot null.
void bind_plugin_api(void* module, plugin_api::PluginApi& api);

// InitializePlugin and entries 3 to 13 are all present.
bool has_required_entries(const plugin_api::PluginApi& api);

// The bound exports of the input hook library.
struct hook_library {
  void* module = nullptr;
  plugin_api::register_embedder_fn register_embedder = nullptr;
  plugin_api::unregister_embedder_fn unregister_embedder = nullptr;
  plugin_api::set_input_thread_id_fn set_input_thread_id = nullptr;
  plugin_api::filter_input_event_fn filter_input_event = nullptr;
};

// The hook library's path: the folder with one trailing "\" or "/" removed,
// then "/libqvinputhook.so".
std::string hook_library_path(const tools::module_wstring& folder);

// Loads the hook library from folder, calls set_input_thread_id(threadId)
// and binds its exports. Throws std::runtime_error "Failed to load hook
// library dll!" when it cannot be loaded, and "Hook dll error - API functions
// not found" when an export is missing.
hook_library load_hook_library(const tools::module_wstring& folder, std::uint32_t threadId);

// The reply texts of a failed plugin load.
extern const char16_t* const missing_entries_text;     // "Plugin does not export required functions, ..."
extern const char16_t* const unknown_init_error_text;  // "Plugin initialization signaled an unknown error"
// "Failed to load plugin dll file, error message: " + quoted reason.
tools::module_wstring load_failure_text(const std::string& reason);

}  // namespace pluginhost
