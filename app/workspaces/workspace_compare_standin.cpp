/*
 * Paints a line of text where the compare panes would be. ToggleEngine still rewrites the engine
 * marks in the workspace's settings, and ImportDesignPage only leaves an entry in the call record.
 */
#include "app/workspaces/workspace_compare_standin.h"

#include <wx/dcclient.h>

#include "app/utl/string_table.h"
#include "app/workspaces/context.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceCompare, CQVWorkspace);

CQVWorkspaceCompare::CQVWorkspaceCompare() = default;

bool CQVWorkspaceCompare::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 long style, const wxString& name) {
  if (!CQVWorkspace::Create(parent, id, pos, size, style, name)) return false;
  Bind(wxEVT_PAINT, &CQVWorkspaceCompare::OnPaint, this);
  return true;
}

void CQVWorkspaceCompare::ToggleEngine(int engineIndex) {
  std::map<std::int32_t, std::int32_t>& shown = GetContextData(key_)->settings->engineShown;
  for (auto& engine : shown) engine.second = 0;
  // Set after the loop, which would otherwise clear it again; an engine without an entry gains one
  // here.
  shown[engineIndex] = 1;
  Refresh();
}

void CQVWorkspaceCompare::ImportDesignPage() {
  calls.Add("ImportDesignPage");
}

wxString CQVWorkspaceCompare::GetCaption() const {
  // A negative tab names no workspace, so no record is looked up and the address part stays empty.
  const wxString url = key_.tab >= 0 ? GetContextData(key_)->settings.GetUrl() : wxString();
  return utl::LoadString(543) + ": " + url;
}

void CQVWorkspaceCompare::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetTextForeground(GetForegroundColour());
  dc.DrawText(GetCaption(), 12, 12);
}
