#pragma once

// The engine library's folders, language and page script: the record the
// engine start-up fills once and every plugin host receives (its first eight
// fields) as the first message on a new channel.
//
// This header is shared with the plugin host program, which reads the same
// record back from that message; it holds data only.

#include "tools/module_string.h"

namespace qvengine {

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

}  // namespace qvengine
