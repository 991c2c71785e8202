#include "app/workspaces/workspace.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspace, CView);

CQVWorkspace::CQVWorkspace() = default;

void CQVWorkspace::SetContext(const CQVWorkspaceKey& key) {
  key_ = key;
}

void CQVWorkspace::ToggleEngine(int) {}

void CQVWorkspace::ToggleImagePanel() {}

int CQVWorkspace::GetPaneCount(bool) {
  return 0;
}

void CQVWorkspace::ImportDesignPage() {}
