#pragma once

// The plugin libraries' descriptions, read ahead by a helper process while
// the program starts its windows.
//
//   int main(int argc, char** argv) {
//     qvengine::prefetch_plugin_descriptions();   // before the toolkit starts
//     StartToolkitAndWindows();
//     manager.DescribePlugins(switched_off);      // takes what the helper read
//   }
//
// Describing a plugin loads its library, and a real engine's library pulls
// in the engine and everything it links: ~100 ms of dynamic loading on the
// thread that will run the windows. prefetch_plugin_descriptions lists the
// plugins folder as the plugin manager does and starts the describer
// (plugdesc, in the installation folder) on those libraries; it loads and
// describes each (BasicIpcPlugin) and writes the descriptions to a pipe,
// then ends. IpPluginManager takes a plugin's description from there instead
// of loading the library itself; this process then never loads the plugin
// libraries the describer described (their hosts do). The answers are the
// same either way.
//
// Whatever the describer did not describe is described in this process as
// before: a path it did not list, a library that does not load or lacks the
// export, one whose export threw, everything after a crash of the
// describer, all of it when the describer is missing or did not finish
// within the bound (it is killed then). The descriptions are taken once; a
// second manager, or a later DescribePlugins, loads the libraries itself.
//
// Threads: any thread; one lock of their own. The first take waits for the
// describer (bounded).

#include <chrono>
#include <memory>

#include "engine/catalogue/plugin_ipc_info.h"
#include "engine/engine_export.h"
#include "engine/plugin_description_record.h"
#include "tools/module_string.h"

namespace qvengine {

// Starts the describer of install_folder (empty: the folder of this
// program's file) on the plugins there. False when the plugins folder does not exist or
// holds no plugin, or the describer could not be started; nothing is read
// ahead then. A second call while descriptions wait does nothing and answers
// false.
QVENGINE_API bool prefetch_plugin_descriptions(const tools::module_wstring& install_folder = {});

namespace detail {

// The plugin libraries of a plugins folder, in the manager's order: the
// folder's ".so" files, then the ".qvplugin" files one folder down (letter
// case not compared in the extensions). False when the folder does not exist;
// a file-system error leaves as boost::filesystem::filesystem_error.
QVENGINE_API bool list_plugin_libraries(const tools::module_wstring& plugins_folder,
                                        tools::module_vector<tools::module_wstring>& out);

// The describer's description of the library at path, taken out of the
// store, or null when there is none (nothing read ahead, another folder, a
// library it did not describe). The first call waits up to wait for the
// describer to finish.
QVENGINE_API std::unique_ptr<plugin_api::plugin_ipc_info> take_prefetched_description(
    const tools::module_wstring& path, std::chrono::milliseconds wait = std::chrono::seconds(20));

}  // namespace detail
}  // namespace qvengine
