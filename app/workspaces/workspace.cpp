#include "app/workspaces/workspace.h"

#include "app/workspaces/context.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspace, CView);

CQVWorkspace::CQVWorkspace() {
  Bind(wxEVT_CHILD_FOCUS, &CQVWorkspace::OnChildFocus, this);
}

void CQVWorkspace::SetContext(const CQVWorkspaceKey& key) {
  key_ = key;
}

void CQVWorkspace::ToggleEngine(int) {}

void CQVWorkspace::ToggleImagePanel() {}

int CQVWorkspace::GetPaneCount(bool) {
  return 0;
}

void CQVWorkspace::ImportDesignPage() {}

void CQVWorkspace::OnChildFocus(wxChildFocusEvent& event) {
  event.Skip();
  if (key_.mode == kWorkspaceModeNone || !CQVContext::Instance().HasTab(key_.tab)) return;
  // The window that took the keyboard itself; the event names the child of
  // this view that holds it.
  wxWindow* focus = wxWindow::FindFocus();
  if (focus == nullptr || !IsDescendant(focus)) focus = event.GetWindow();
  if (focus == nullptr || (focus != this && !IsDescendant(focus))) return;
  GetContextData(key_)->settings->focusWindow = focus;
}
