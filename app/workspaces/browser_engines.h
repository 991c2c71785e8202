#pragma once

// The engines the browser views are created for, by engine index: the main
// frame's engine list (its browser command list), handed over once at start
// so the workspace windows can reach a provider without the shell. Their
// names and ribbon commands come from the workspace host.
//
//   SetBrowserEngines({providerA, providerB});      // the main frame, once
//   qvengine::PluginProvider* engine = GetBrowserEngine(view.GetEngineIndex());
//
// The providers belong to the plugin holder; the table only points to them
// and must not be used after the plugins are released. An entry may be
// null (an engine list without providers, in tests): a view of that index
// gets no engine browser.
//
// Threads: the user-interface thread.

#include <cstddef>
#include <vector>

namespace qvengine {
class PluginProvider;
}

void SetBrowserEngines(std::vector<qvengine::PluginProvider*> engines);
// The provider of an engine index; null outside the table.
qvengine::PluginProvider* GetBrowserEngine(int engineIndex);
std::size_t GetBrowserEngineCount();

// The ribbon command of an engine (engine index 0 is the first), as the
// workspace host names it; 0 for an index without one or without a host.
int GetEngineCommandId(int engineIndex);
// Posts the engine's ribbon command (its int value 0) to the main window
// through the workspace host, as the ribbon button would send it: the main
// frame turns the engine off (a pane's Close) or on. Nothing without a
// host or a command.
void PostEngineCommand(int engineIndex);
