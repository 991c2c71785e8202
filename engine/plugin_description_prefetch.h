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
// plugins folder as the plugin manager does and starts a describer
// (plugdesc, in the installation folder) for each library, all at once; each
// loads and describes its library (BasicIpcPlugin), writes the description
// to a pipe and ends. IpPluginManager takes a plugin's description from
// there instead of loading the library itself, as soon as that description
// has come; this process then never loads the plugin libraries that were
// described (their hosts do). The answers are the same either way.
//
// Whatever no describer described is described in this process as before:
// a path that was not listed, a library that does not load or lacks the
// export, one whose export threw or whose describer crashed, all of them
// when the describer program is missing, and every one whose describer did
// not finish within the bound (it is killed then). The descriptions are taken once; a
// second manager, or a later DescribePlugins, loads the libraries itself.
//
// Threads: any thread; one lock of their own. A take waits for its own
// description (bounded, the bound counted from the first take).

#include <chrono>
#include <memory>

#include "engine/catalogue/plugin_ipc_info.h"
#include "engine/engine_export.h"
#include "engine/plugin_description_record.h"
#include "tools/module_string.h"

namespace qvengine {

// Starts the describers of install_folder (empty: the folder of this
// program's file) on the plugins there. False when the plugins folder does
// not exist or holds no plugin, or no describer could be started; nothing is
// read ahead then. Each call first lets go of the describers of the one
// before (those still at work are killed) and of what it left untaken.
QVENGINE_API bool prefetch_plugin_descriptions(const tools::module_wstring& install_folder = {});

namespace detail {

// The plugin libraries of a plugins folder, in the manager's order: the
// folder's ".so" files, then the ".qvplugin" files one folder down (letter
// case not compared in the extensions). False when the folder does not exist;
// a file-system error leaves as boost::filesystem::filesystem_error.
QVENGINE_API bool list_plugin_libraries(const tools::module_wstring& plugins_folder,
                                        tools::module_vector<tools::module_wstring>& out);

// The description of the library at path, taken out of the store, or null
// when there is none (nothing read ahead, another folder, a library its
// describer did not describe). Waits for it while its describer works, at
// most until wait after the first take.
QVENGINE_API std::unique_ptr<plugin_api::plugin_ipc_info> take_prefetched_description(
    const tools::module_wstring& path, std::chrono::milliseconds wait = std::chrono::seconds(20));

}  // namespace detail
}  // namespace qvengine
