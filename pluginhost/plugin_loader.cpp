/*
 * Brings a plugin up in a fixed order: hook library, dlopen, entry points, settings,
 * initialisation, ending at the first step that fails. data.loaded is cleared on entry and set
 * only once InitializePlugin accepts, so a failure after dlopen leaves the module and its entry
 * points in data with loaded still false.
 */
#include "pluginhost/plugin_loader.h"

#include <dlfcn.h>

#include <sstream>
#include <string>

#include "tools/utf_conversion.h"

namespace pluginhost {

bool plugin_loader::load(PluginData& data, tools::module_wstring& errorText) {
  data.loaded = false;
  // The plugin finds its own libraries through its run path; the hook
  // library comes from the installation folder.
  hook_ = load_hook_library(data.settings.install_folder, 0);

  const std::string path = tools::windows::narrow(data.pluginPath);
  // Clears any earlier error, so that the text read below belongs to this dlopen.
  dlerror();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    errorText = load_failure_text(reason ? reason : "");
    return false;
  }
  data.pluginModule = module;
  bind_plugin_api(module, data.api);
  preTranslate_ = data.api.PreTranslateMessage;
  if (!has_required_entries(data.api)) {
    errorText = missing_entries_text;
    return false;
  }
  // An optional entry, called before InitializePlugin so that the settings are there when
  // initialisation starts.
  if (data.api.SetEnvironmentVariables) data.api.SetEnvironmentVariables(&data.settings);
  std::istringstream parameters(std::string(data.initParameters.data(), data.initParameters.size()));
  tools::module_wstring pluginError;
  if (data.api.InitializePlugin(parameters, pluginError)) {
    data.loaded = true;
    return true;
  }
  errorText = pluginError.empty() ? tools::module_wstring(unknown_init_error_text) : pluginError;
  return false;
}

}  // namespace pluginhost
