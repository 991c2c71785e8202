/*
 * Draws one line of text, the mode name and the address read from the workspace's record, and
 * leaves the other workspace operations empty; a new key repaints the panel so that the text
 * follows it.
 */
#include "app/workspaces/workspace_standin.h"

#include <wx/dcclient.h>

#include "app/workspaces/context.h"

CQVWorkspace::CQVWorkspace(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  Bind(wxEVT_PAINT, &CQVWorkspace::OnPaint, this);
}

void CQVWorkspace::SetContext(const CQVWorkspaceKey& key) {
  key_ = key;
  Refresh();
}

void CQVWorkspace::ToggleEngine(int) {}

void CQVWorkspace::ToggleImagePanel() {}

int CQVWorkspace::GetPaneCount(bool) {
  return 0;
}

void CQVWorkspace::ImportDesignPage() {}

wxString CQVWorkspace::GetCaption() const {
  // While no tab is set (-1) the registry is not asked and the address stays empty.
  const wxString url = key_.tab >= 0 ? GetContextData(key_)->settings.GetUrl() : wxString();
  return GetModeName() + ": " + url;
}

void CQVWorkspace::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetTextForeground(GetForegroundColour());
  dc.DrawText(GetCaption(), 12, 12);
}
