#include "app/workspaces/workspace_design_standin.h"

#include "app/utl/string_table.h"
#include "app/workspaces/context.h"

CQVWorkspaceDesign::CQVWorkspaceDesign(wxWindow* parent) : CQVWorkspace(parent) {}

void CQVWorkspaceDesign::ToggleEngine(int engineIndex) {
  std::int32_t& shown = GetContextData(key_)->settings->engineShown[engineIndex];
  shown = shown != 0 ? 0 : 1;
  Refresh();
}

void CQVWorkspaceDesign::ToggleImagePanel() {
  std::int32_t& shown = GetContextData(key_)->settings->imagePanelShown;
  shown = shown != 0 ? 0 : 1;
  Refresh();
}

int CQVWorkspaceDesign::GetPaneCount(bool enginesOnly) {
  const CQVContextData::Impl& settings = *GetContextData(key_)->settings;
  int count = 0;
  for (const auto& engine : settings.engineShown) {
    if (engine.second != 0) ++count;
  }
  if (!enginesOnly && settings.imagePanelShown != 0) ++count;
  return count;
}

wxString CQVWorkspaceDesign::GetModeName() const {
  return utl::LoadString(541);
}
