#include "app/controls/ex_property_grid_ctrl.h"

#include <wx/propgrid/editors.h>

#include "app/controls/control_ids.h"
#include "app/controls/control_notify.h"

CExMFCPropertyGridCtrl::CExMFCPropertyGridCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style)
    : wxPropertyGrid(parent, id, pos, size, style) {
  Bind(wxEVT_PG_CHANGED, &CExMFCPropertyGridCtrl::OnChanged, this);
}

void CExMFCPropertyGridCtrl::OnChanged(wxPropertyGridEvent& event) {
  // The grid has stored the value by now.
  event.Skip();
  wxPGProperty* property = event.GetProperty();
  if (property == nullptr) return;
  // Only a drop-down list's choice (the choice editor and its kin, which
  // commit when an item is picked).
  if (wxDynamicCast(property->GetEditorClass(), wxPGChoiceEditor) == nullptr) return;
  if (wxDynamicCast(property->GetEditorClass(), wxPGComboBoxEditor) != nullptr) {
    // An editable combo commits typed text too; only a picked item counts.
    if (property->GetChoiceSelection() == wxNOT_FOUND) return;
  }
  SendControlNotify(this, EXPGN_OPTIONSELECTED);
}
