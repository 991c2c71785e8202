/*
 * Resolves the plugin's and the hook library's functions by name and words the errors of a failed
 * load. A plugin is bound first and judged afterwards, when has_required_entries looks for slots
 * left null. The hook library is loaded, bound and checked in one call, which throws on failure.
 */
#include "pluginhost/plugin_binding.h"

#include <dlfcn.h>

#include "plugin_api/plugin_entries.h"
#include "tools/utf_conversion.h"

namespace pluginhost {

const char16_t* const missing_entries_text =
    u"Plugin does not export required functions, or function lookup failed";
const char16_t* const unknown_init_error_text = u"Plugin initialization signaled an unknown error";

void bind_plugin_api(void* module, plugin_api::PluginApi& api) {
  plugin_api::bind_plugin_entries(module, api);
}

bool has_required_entries(const plugin_api::PluginApi& api) {
  if (api.InitializePlugin == nullptr) return false;
  // Reads the table as an array of pointers: the entry numbers are pointer-sized slots counted
  // from the start of PluginApi, so a field inserted before them would shift which functions are
  // checked.
  void* const* slots = reinterpret_cast<void* const*>(&api);
  for (int i = plugin_api::first_required_entry; i <= plugin_api::last_required_entry; ++i) {
    if (slots[i] == nullptr) return false;
  }
  return true;
}

std::string hook_library_path(const tools::module_wstring& folder) {
  tools::module_wstring trimmed = folder;
  // Only one separator goes: "/opt/host/" gives "/opt/host/libqvinputhook.so", while an empty
  // folder gives "/libqvinputhook.so" in the root directory.
  if (!trimmed.empty() && (trimmed.back() == u'\\' || trimmed.back() == u'/')) trimmed.pop_back();
  return std::string(tools::windows::utf16_to_utf8(trimmed).c_str()) + "/libqvinputhook.so";
}

hook_library load_hook_library(const tools::module_wstring& folder, std::uint32_t threadId) {
  hook_library hook;
  // The path contains a slash, so dlopen opens that very file and does not search the library
  // directories.
  hook.module = dlopen(hook_library_path(folder).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (hook.module == nullptr) throw std::runtime_error("Failed to load hook library dll!");
  hook.register_embedder = reinterpret_cast<plugin_api::register_embedder_fn>(
      dlsym(hook.module, plugin_api::register_embedder_name));
  hook.unregister_embedder = reinterpret_cast<plugin_api::unregister_embedder_fn>(
      dlsym(hook.module, plugin_api::unregister_embedder_name));
  hook.set_input_thread_id = reinterpret_cast<plugin_api::set_input_thread_id_fn>(
      dlsym(hook.module, plugin_api::set_input_thread_id_name));
  hook.filter_input_event = reinterpret_cast<plugin_api::filter_input_event_fn>(
      dlsym(hook.module, plugin_api::filter_input_event_name));
  if (hook.set_input_thread_id) hook.set_input_thread_id(threadId);
  if (!hook.register_embedder || !hook.unregister_embedder || !hook.set_input_thread_id ||
      !hook.filter_input_event) {
    throw std::runtime_error("Hook dll error - API functions not found");
  }
  return hook;
}

tools::module_wstring load_failure_text(const std::string& reason) {
  tools::module_wstring text = u"Failed to load plugin dll file, error message: \"";
  // The reason is converted from UTF-8 and placed between the quotes unescaped.
  text += tools::windows::utf8_to_utf16(reason);
  text += u"\"";
  return text;
}

}  // namespace pluginhost
