#pragma once

// Loading the engine's plugin library into the host (request load_plugin):
// the input hook library from the installation folder, then the plugin,
// its entry points and its initialisation.
//
//   pluginhost::plugin_loader loader;
//   tools::module_wstring why;
//   if (!loader.load(*data, why)) reply_not_ok(why);
//   register_embedder(browser, loader.hook());
//
// Threads: the main thread loads, with the plugin data lock held; the hook
// library's bindings and the plugin's PreTranslateMessage are then read on
// the main thread (the GDK event chain, browser embedding).

#include "plugin_api/plugin_interface.h"
#include "pluginhost/plugin_binding.h"
#include "pluginhost/plugin_data.h"
#include "tools/module_string.h"

namespace pluginhost {

class plugin_loader {
 public:
  // Loads the plugin that data's path, parameters and settings name. False,
  // with the reply's text, when the plugin cannot be used. Throws when the
  // hook library cannot be loaded.
  bool load(PluginData& data, tools::module_wstring& errorText);

  // The hook library's bindings; empty until a load reached it.
  const hook_library& hook() const { return hook_; }
  // The plugin's PreTranslateMessage; null until a plugin with one was bound.
  plugin_api::PreTranslateMessage_fn pre_translate() const { return preTranslate_; }

 private:
  hook_library hook_;
  plugin_api::PreTranslateMessage_fn preTranslate_ = nullptr;
};

}  // namespace pluginhost
