/*
 * Keeps one table of provider pointers, replaced whole by each SetBrowserEngines call, and looks
 * up providers by index. Ribbon commands come from the workspace host, not the table, so an index
 * may have one without the other.
 */
#include "app/workspaces/browser_engines.h"

#include "app/workspaces/workspace_host.h"

namespace {

std::vector<qvengine::PluginProvider*>& Engines() {
  static std::vector<qvengine::PluginProvider*> engines;
  return engines;
}

}  // namespace

void SetBrowserEngines(std::vector<qvengine::PluginProvider*> engines) {
  Engines() = std::move(engines);
}

qvengine::PluginProvider* GetBrowserEngine(int engineIndex) {
  const std::vector<qvengine::PluginProvider*>& engines = Engines();
  if (engineIndex < 0 || static_cast<std::size_t>(engineIndex) >= engines.size()) return nullptr;
  return engines[static_cast<std::size_t>(engineIndex)];
}

std::size_t GetBrowserEngineCount() {
  return Engines().size();
}

int GetEngineCommandId(int engineIndex) {
  CQVWorkspaceHost* host = GetWorkspaceHost();
  if (engineIndex < 0 || host == nullptr) return 0;
  return host->GetEngineCommandId(engineIndex);
}

void PostEngineCommand(int engineIndex) {
  const int id = GetEngineCommandId(engineIndex);
  // A nonzero id means GetEngineCommandId found a host, hence no second null test.
  if (id != 0) GetWorkspaceHost()->PostCommand(id, 0);
}
