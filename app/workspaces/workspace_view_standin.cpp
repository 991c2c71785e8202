#include "app/workspaces/workspace_view_standin.h"

#include "app/utl/string_table.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_actions.h"

CQVWorkspaceView::CQVWorkspaceView(wxWindow* parent) : CQVWorkspace(parent) {}

void CQVWorkspaceView::ToggleEngine(int engineIndex) {
  std::int32_t& shown = GetContextData(key_)->settings->engineShown[engineIndex];
  shown = shown != 0 ? 0 : 1;
  Refresh();
}

void CQVWorkspaceView::ImportDesignPage() {
  SyncWorkspaceUrl();
  Refresh();
}

wxString CQVWorkspaceView::GetModeName() const {
  return utl::LoadString(542);
}
