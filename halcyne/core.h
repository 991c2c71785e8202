#pragma once

// Start and stop of the document engine.
//
//   halcyne::core::HalcyneInitializationSettings start{user_folder, temp_folder};
//   halcyne::core::initialize_engine(start);      // throws on failure
//   ...
//   halcyne::core::deinitialize_engine();
//
// Both run on the thread that starts and stops the engine side. Documents
// may be made and loaded before the start as well; stopping the engine
// stops every load in progress and joins the threads of the engine's thread
// sink, including those that documents gone meanwhile handed to it.

#include "halcyne/halcyne_export.h"
#include "tools/module_string.h"
#include "tools/thread_sink.h"

namespace halcyne {
namespace core {

struct HalcyneInitializationSettings {
  tools::module_wstring user_folder;
  tools::module_wstring temp_folder;
};

// Puts the debug settings to their defaults, reads HALCYNE_DEBUG_SETTINGS
// and starts the network library. Throws std::runtime_error when the network
// library cannot start.
HALCYNE_API void initialize_engine(const HalcyneInitializationSettings& settings);
// Stops every load, joins the sink's threads and forgets unregistered
// targets. Never throws.
HALCYNE_API void deinitialize_engine();
// Whether initialize_engine ran without deinitialize_engine since.
HALCYNE_API bool engine_running();
// The folders given at start (empty before).
HALCYNE_API HalcyneInitializationSettings engine_settings();

// The engine's thread sink: valid for the life of the process; everything
// handed to it is joined by the end of deinitialize_engine.
HALCYNE_API tools::thread_sink& halcyne_thread_sink();

}  // namespace core
}  // namespace halcyne
