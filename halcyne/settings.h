#pragma once

// The document engine's settings: the registered condition targets and the
// debug settings the options dialog shows.
//
//   settings::add_html_tree_target(target);
//   auto range = settings::get_registered_css_targets();
//   for (; range->has_current(); range->advance()) list.add(range->current().description());
//
// Targets may be added and removed on any thread. The debug settings belong
// to the user-interface thread; their change callbacks pass the values on to
// the loading threads.
//
// Debug settings (name: allowed values, default first marked *):
//   "Download size limit": "2 MiB", "8 MiB"*, "32 MiB" (number: bytes). A
//       page or style sheet larger than this fails to load.
//   "Download time limit": "10 s", "30 s"*, "120 s" (number: milliseconds).
//       The whole transfer, redirects included, must end within it; making
//       the connection may take at most 10 seconds of it.
//   "Conditional comments": "Evaluate"*, "Ignore" (number 1, 0). Ignore: every
//       target sees the page as the universal target does and no target is
//       asked anything.
//   "Load log": "Off"*, "On" (number 0, 1). On: every load writes its
//       address, outcome, charset and duration to the standard error stream.
// show_debug_settings is false unless the environment variable
// HALCYNE_DEBUG_SETTINGS is "1" when the engine starts.

#include <cstdint>
#include <memory>

#include <boost/function.hpp>

#include "halcyne/halcyne_export.h"
#include "halcyne/html/condition_target.h"
#include "tools/module_string.h"
#include "tools/virtual_range_iterator.h"

namespace settings {

// Registers a target; a target already registered or an invalid one is
// ignored. Loads started from now on build a tree for it.
HALCYNE_API void add_html_tree_target(const html::ConditionTarget& target);
// Unregisters a target; an unknown one is ignored.
HALCYNE_API void remove_html_tree_target(const html::ConditionTarget& target);

// The universal target first, then the registered targets in the order of
// registration, as they were at the call. The targets reached through the
// range stay at their addresses until the engine is deinitialised, even when
// they are unregistered meanwhile, so callers may keep their addresses.
HALCYNE_API std::unique_ptr<tools::virtual_range_iterator<const html::ConditionTarget>>
get_registered_css_targets();

// One value of a debug setting.
struct DebugValue {
  tools::module_wstring text;  // shown to the user
  tools::module_wstring data;  // second text, free for the setting's use
  std::int64_t number = 0;
};

struct DebugEntry {
  tools::module_wstring name;
  tools::module_wstring description;
  boost::function<void(DebugEntry&)> on_change;  // called after value changed; may be empty
  tools::module_vector<DebugValue> values;       // the allowed values
  DebugValue value;                              // the current value
};

using DebugSettings = tools::module_vector<DebugEntry>;

HALCYNE_API extern bool show_debug_settings;
// The engine's debug settings, in the order the options dialog shows them.
HALCYNE_API DebugSettings& get_debug_settings();

}  // namespace settings

namespace halcyne {
namespace detail {

// The values the debug settings stand for, readable on any thread.
struct EngineLimits {
  std::uint64_t max_bytes;
  std::uint32_t total_ms;
  std::uint32_t connect_ms;
  bool evaluate_conditions;
  bool log_loads;
};
EngineLimits current_limits();
// Puts the debug settings back to their defaults.
void reset_debug_settings();
// The registered targets, in order of registration.
std::vector<html::ConditionTarget> registered_targets();
// Forgets the targets kept for addresses handed out (at engine shut-down).
void release_retired_targets();

}  // namespace detail
}  // namespace halcyne
