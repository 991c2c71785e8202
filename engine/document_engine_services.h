#pragma once

// What the engine host library needs of the document engine: its start and
// stop, the sink that joins threads the engine library hands over, and the
// registration of condition targets.
//
//   qvengine::document_engine::initialize(user_folder, temp_folder);   // throws on failure
//   qvengine::document_engine::hand_over_thread(false, sender);        // joined by deinitialize
//   auto target = qvengine::document_engine::register_condition_target(evaluate);
//   ...
//   qvengine::document_engine::unregister_condition_target(target);
//   qvengine::document_engine::deinitialize();
//
// This is a seam: when the document engine library is built into the engine
// library (document_engine_services_halcyne.cpp) the calls go to it;
// otherwise (document_engine_services_local.cpp) the engine library keeps a
// sink of its own, joined by deinitialize, and condition targets are only
// remembered.
//
// Threads: initialize and deinitialize on the thread that starts and stops
// the engine side; the others on any thread.

#include <memory>

#include <boost/function.hpp>

#include "tools/module_string.h"
#include "tools/thread_sink.h"

namespace html {
class ConditionTarget;
}

namespace qvengine {
namespace document_engine {

// Answers a condition name: writes its value and returns true, or returns
// false when the name means nothing to the target.
using condition_evaluator = boost::function<bool(const tools::module_wstring& name, float* value)>;

// A registered condition target; empty when nothing was registered.
using condition_target_handle = std::shared_ptr<void>;

void initialize(const tools::module_wstring& user_folder, const tools::module_wstring& temp_folder);
// Joins every thread handed over. Never throws.
void deinitialize();
// Whether initialize ran without deinitialize since.
bool running();

// Takes thread over; with interrupt set it is asked to stop now. It is joined
// by deinitialize at the latest.
void hand_over_thread(bool interrupt, tools::shared_thread thread);

// The sink itself, valid for the life of the process (the plugin manager's
// registry hands its watchdog thread to it).
tools::thread_sink& thread_sink();

condition_target_handle register_condition_target(condition_evaluator evaluate);
void unregister_condition_target(const condition_target_handle& target);
// The document engine's target behind a registered handle (the trees a page
// has for it), valid while the handle is held; null for an empty handle and
// when targets are only remembered.
const html::ConditionTarget* tree_target(const condition_target_handle& target);
// The number of registered targets, for diagnostics and tests.
std::size_t condition_target_count();

}  // namespace document_engine
}  // namespace qvengine
