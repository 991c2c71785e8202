/*
 * Presents the engine's debug entries as rows of a property grid and takes the chosen texts back
 * to them. InitPage appends one property per entry, and position alone links the two afterwards:
 * WriteBack collects the grid's texts in order and the static overload matches each against the
 * entry at the same index. Until then a choice changes only the grid and is announced through
 * NotifyChanged.
 */
#include "app/shell/qv_property_page_debug.h"

#include <wx/headerctrl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "app/controls/control_ids.h"
#include "app/controls/control_notify.h"
#include "app/controls/ex_property_grid_ctrl.h"
#include "app/utl/module_text.h"

namespace {

wxString Text(const tools::module_wstring& text) {
  return utl::ToWxString(text);
}

}  // namespace

void CQVPropertyPageDebug::InitPage() {
  auto* header = new wxHeaderCtrlSimple(this);
  header->AppendColumn(wxHeaderColumnSimple("Property", 200));
  header->AppendColumn(wxHeaderColumnSimple("Value", 240));
  grid_ = new CExMFCPropertyGridCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(440, 200),
                                     wxPG_DEFAULT_STYLE | wxBORDER_SUNKEN | wxTAB_TRAVERSAL);
  description_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
  // Five rows of the description's font.
  description_->SetMinSize(wxSize(-1, description_->GetCharHeight() * 5 + 8));
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(header, 0, wxEXPAND);
  column->Add(grid_, 1, wxEXPAND);
  column->Add(description_, 0, wxEXPAND | wxTOP, 2);
  SetSizer(column);

  for (const settings::DebugEntry& entry : debug_) {
    wxPGChoices choices;
    for (const settings::DebugValue& value : entry.values) choices.Add(Text(value.text));
    // A text property over the choices shows the current value even when
    // it is none of them; the plain choice editor allows no typing.
    auto* property = new wxEditEnumProperty(Text(entry.name), wxPG_LABEL, choices, Text(entry.value.text));
    // The property carries its own description, which the selection handler below reads back
    // without looking up the entry.
    property->SetHelpString(Text(entry.description));
    grid_->Append(property);
    grid_->SetPropertyEditor(property, wxPGEditor_Choice);
  }
  // The same 200 pixels as the header's "Property" column.
  grid_->SetSplitterPosition(200);

  grid_->Bind(wxEVT_PG_SELECTED, [this](wxPropertyGridEvent& event) {
    event.Skip();
    wxPGProperty* property = event.GetProperty();
    // A selection event without a property empties the description.
    description_->ChangeValue(property != nullptr ? property->GetHelpString() : wxString());
  });
  Bind(EVT_CONTROL_NOTIFY, [this](ControlNotifyEvent& note) {
    // Other notices travel on; only an option picked in this grid counts as a change.
    if (note.GetSender() != grid_ || note.GetCode() != EXPGN_OPTIONSELECTED) {
      note.Skip();
      return;
    }
    NotifyChanged();
  });
}

void CQVPropertyPageDebug::WriteBack() {
  std::vector<wxString> values;
  for (wxPropertyGridIterator it = grid_->GetIterator(); !it.AtEnd(); ++it)
    values.push_back((*it)->GetValueAsString());
  WriteBack(values, debug_);
}

void CQVPropertyPageDebug::WriteBack(const std::vector<wxString>& values, settings::DebugSettings& debug) {
  // Equal counts keep debug[i] in range below.
  if (values.size() != debug.size()) return;
  for (std::size_t i = 0; i < values.size(); ++i) {
    settings::DebugEntry& entry = debug[i];
    for (const settings::DebugValue& allowed : entry.values) {
      // With allowed texts "Off" and "On", the value "On" passes over the first and takes the
      // second; "on" matches neither.
      if (Text(allowed.text) != values[i]) continue;
      entry.value = allowed;
      // Runs after the value is stored, so the callback sees the new one. It also runs for a
      // matching entry whose value did not change.
      if (entry.on_change) entry.on_change(entry);
      break;
    }
  }
}
