#include "app/workspaces/workspace.h"

#include "app/controls/focus_return.h"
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

void CQVWorkspace::TakeKeyboard() {
  if (key_.mode == kWorkspaceModeNone || !CQVContext::Instance().HasTab(key_.tab)) return;
  wxWindow* focus = GetContextData(key_)->settings->focusWindow.get();
  if (focus != nullptr) focus->SetFocus();
  // A window hidden with the keyboard in it (the workspace's, when the
  // workspace was left; a pane beside it) let go of the keyboard: in no
  // widget, no key reaches a shortcut. A keyboard in a shown widget (the
  // address bar) stays there.
  if (IsShownOnScreen() && !KeyboardInShownWidget(this)) SetFocus();
}
