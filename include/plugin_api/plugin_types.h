#pragma once

// Plain records shared by plugrun and the engine plugins. Their field order is
// part of the plugin interface: a plugin is built against these declarations
// and the host reads and writes the same objects, so fields are never
// reordered.

#include "tools/module_string.h"

namespace plugin_api {

// A browser's rectangle in pixels: x and y relative to the embedding window
// (plus the host's base offset), width and height of the browser.
struct browser_rect {
  int x;
  int y;
  int width;
  int height;
};

// The action of ClipboardAction and of request clipboard_action.
struct clipboard_action {
  enum E { copy = 0, paste = 1, cut = 2 };
};

// Folders, language and page script of the engine library, handed to a plugin
// through SetEnvironmentVariables. The host fills the first seven texts and
// the flag from request set_application_settings and leaves the page script empty.
struct ApplicationSettings {
  // Folder of the running program, without a trailing separator.
  tools::module_wstring install_folder;
  // install_folder + "/plugins".
  tools::module_wstring plugins_folder;
  // The temporary folder given to the engine start-up.
  tools::module_wstring temp_folder;
  // The per-user data folder given to the engine start-up.
  tools::module_wstring user_folder;
  // install_folder + "/data".
  tools::module_wstring data_folder;
  // The document engine's localisation file in the data folder.
  tools::module_wstring localisation_file;
  // Language code, "EN".
  tools::module_wstring language;
  // Set by nothing in the system; travels to the hosts as false.
  bool flag = false;
  // The whole page script injected into every page. Never sent to a host.
  tools::module_wstring page_script;
};

// What LoadPluginVersionSummary fills in. The host presets the first three
// texts to "INVALID", the statistics name to empty, both icon ids to 0 and
// mobile to false before the call; a plugin overwrites what it knows.
struct PluginVersionSummary {
  tools::module_wstring browser_name;
  tools::module_wstring short_browser_name;
  tools::module_wstring third_name;  // kept by the engine library, not used
  tools::module_wstring statistics_name;
  bool mobile = false;
  int icon_id_16 = 0;  // resource ids inside the plugin library
  int icon_id_32 = 0;
};

}  // namespace plugin_api
