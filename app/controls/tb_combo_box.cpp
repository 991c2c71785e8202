#include "app/controls/tb_combo_box.h"

#include "app/controls/gdi_helpers.h"

CTBComboBox::CTBComboBox(wxWindow* parent, wxWindowID id, long style, int width)
    : wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), 0, nullptr, style) {
  SetFont(MakePointFont(75, "Arial"));
  Bind(wxEVT_KEY_DOWN, &CTBComboBox::OnKeyDown, this);
  if ((style & wxCB_READONLY) != 0) Bind(wxEVT_CONTEXT_MENU, &CTBComboBox::OnContextMenu, this);
}

void CTBComboBox::OnContextMenu(wxContextMenuEvent& event) {
  // Taken here, so that the toolkit never shows its field's menu (which it
  // does for a request no window takes); the parents get it as they would
  // from any other child.
  if (wxWindow* parent = GetParent()) {
    wxContextMenuEvent forward(event);
    forward.SetEventObject(this);
    parent->ProcessWindowEvent(forward);
  }
}

int CTBComboBox::SelectString(int after, const wxString& prefix) {
  const int count = static_cast<int>(GetCount());
  const wxString wanted = prefix.Lower();
  for (int step = 1; step <= count; ++step) {
    const int index = ((after < 0 ? -1 : after) + step) % count;
    if (GetString(static_cast<unsigned int>(index)).Lower().StartsWith(wanted)) {
      SetSelection(index);
      return index;
    }
  }
  return wxNOT_FOUND;
}

void CTBComboBox::OnKeyDown(wxKeyEvent& event) {
  if (!event.ControlDown() || event.AltDown()) {
    event.Skip();
    return;
  }
  switch (event.GetKeyCode()) {
    case 'A':
      SelectAll();
      return;
    case 'C':
      Copy();
      return;
    case 'V':
      Paste();
      return;
    case 'X':
      Cut();
      return;
    case 'Z':
      Undo();
      return;
    default:
      event.Skip();
  }
}
