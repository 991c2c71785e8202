#include "app/workspaces/workspace_compare_standin.h"

#include "app/utl/string_table.h"
#include "app/workspaces/context.h"

CQVWorkspaceCompare::CQVWorkspaceCompare(wxWindow* parent) : CQVWorkspace(parent) {}

void CQVWorkspaceCompare::ToggleEngine(int engineIndex) {
  std::map<std::int32_t, std::int32_t>& shown = GetContextData(key_)->settings->engineShown;
  for (auto& engine : shown) engine.second = 0;
  shown[engineIndex] = 1;
  Refresh();
}

void CQVWorkspaceCompare::ImportDesignPage() {
  calls.Add("ImportDesignPage");
}

wxString CQVWorkspaceCompare::GetModeName() const {
  return utl::LoadString(543);
}
