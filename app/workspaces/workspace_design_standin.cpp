/*
 * Keeps the Design mode's pane switches in the tab's context record and paints a one-line caption.
 * The toggles write straight into the record and ask for a repaint, and the count is worked out
 * from the same record at each call, so this class holds no second copy to keep in step.
 */
#include "app/workspaces/workspace_design_standin.h"

#include <wx/dcclient.h>

#include "app/utl/string_table.h"
#include "app/workspaces/context.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceDesign, CQVWorkspace);

CQVWorkspaceDesign::CQVWorkspaceDesign() = default;

bool CQVWorkspaceDesign::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                long style, const wxString& name) {
  if (!CQVWorkspace::Create(parent, id, pos, size, style, name)) return false;
  Bind(wxEVT_PAINT, &CQVWorkspaceDesign::OnPaint, this);
  return true;
}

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
  // With two engines and the image pane on, the answer is 3, or 2 when enginesOnly is true.
  if (!enginesOnly && settings.imagePanelShown != 0) ++count;
  return count;
}

wxString CQVWorkspaceDesign::GetCaption() const {
  // A negative tab has no record to ask, so the caption then ends after the colon.
  const wxString url = key_.tab >= 0 ? GetContextData(key_)->settings.GetUrl() : wxString();
  return utl::LoadString(541) + ": " + url;
}

void CQVWorkspaceDesign::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetTextForeground(GetForegroundColour());
  dc.DrawText(GetCaption(), 12, 12);
}
