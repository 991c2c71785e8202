/*
 * Holds the one workspace host pointer of the program, null until set and never deleted here, and
 * reaches the main window through it.
 */
#include "app/workspaces/workspace_host.h"

namespace {

CQVWorkspaceHost*& Installed() {
  static CQVWorkspaceHost* host = nullptr;
  return host;
}

}  // namespace

CQVWorkspaceHost* GetWorkspaceHost() {
  return Installed();
}

void SetWorkspaceHost(CQVWorkspaceHost* host) {
  Installed() = host;
}

wxWindow* GetWorkspaceMainWindow() {
  CQVWorkspaceHost* host = GetWorkspaceHost();
  return host != nullptr ? host->GetMainWindow() : nullptr;
}
