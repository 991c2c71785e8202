/*
 * Builds the guide dialog, turns its fields into two numbers on OK and remembers the orientation
 * for the next time. The constructor reads the profile value that OnOK writes, so both must keep
 * the same section, entry and coding. Nothing typed is refused here: ParsePosition makes a number
 * of whatever it gets, and the caller judges it.
 */
#include "app/shell/qv_add_guide_dialog.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <climits>

#include "app/shell/app_singletons.h"
#include "app/shell/dialog_buttons.h"
#include "app/shell/qv_profile.h"

namespace {

constexpr int IDC_POSITION = 1200;
constexpr int IDC_HORIZONTAL = 1150;
constexpr int IDC_VERTICAL = 1151;

}  // namespace

CQVAddGuideDialog::CQVAddGuideDialog(wxWindow* owner) : wxDialog(owner, wxID_ANY, "Insert Guide") {
  auto* position = new wxStaticBoxSizer(wxHORIZONTAL, this, "Position");
  wxStaticBox* positionBox = position->GetStaticBox();
  position->Add(new wxStaticText(positionBox, wxID_ANY, "Position:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  position_edit_ =
      new wxTextCtrl(positionBox, IDC_POSITION, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
  position->Add(position_edit_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  position->Add(new wxStaticText(positionBox, wxID_ANY, "px"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  auto* orientation = new wxStaticBoxSizer(wxVERTICAL, this, "Orientation");
  wxStaticBox* orientationBox = orientation->GetStaticBox();
  // wxRB_GROUP starts the group and the next button joins it by lacking the flag, so checking one
  // clears the other.
  horizontal_ = new wxRadioButton(orientationBox, IDC_HORIZONTAL, "Horizontal", wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
  vertical_ = new wxRadioButton(orientationBox, IDC_VERTICAL, "Vertical");
  orientation->Add(horizontal_, 0, wxALL, 5);
  orientation->Add(vertical_, 0, wxALL, 5);

  wxButton* ok = nullptr;
  wxSizer* buttons = MakeOkCancelRow(this, ok);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(position, 0, wxEXPAND | wxALL, 8);
  column->Add(orientation, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  column->Add(buttons, 0, wxEXPAND | wxALL, 5);
  SetSizerAndFit(column);

  ok->Bind(wxEVT_BUTTON, &CQVAddGuideDialog::OnOK, this);

  // The orientation chosen last; the position starts empty.
  const bool verticalLast = GetAppProfile().GetProfileInt("Settings", "AddGuideOrientation", 0) != 0;
  (verticalLast ? vertical_ : horizontal_)->SetValue(true);
  position_edit_->SetFocus();
  CentreOnParent();
}

// For example "  12px" gives 12, "-7" gives -7 and "abc" gives 0. A typed "-1" gives the same
// result as an empty field.
int CQVAddGuideDialog::ParsePosition(const wxString& text) {
  wxString trimmed = text;
  trimmed.Trim(true).Trim(false);
  if (trimmed.empty()) return -1;
  size_t at = 0;
  bool negative = false;
  if (trimmed[0] == '+' || trimmed[0] == '-') {
    negative = trimmed[0] == '-';
    ++at;
  }
  long long value = 0;
  for (; at < trimmed.size() && trimmed[at] >= '0' && trimmed[at] <= '9'; ++at) {
    value = value * 10 + (trimmed[at] - '0');
    // Held at 2147483648 after each digit, so a long run of digits cannot overflow. The one beyond
    // INT_MAX lets "-2147483648" come out exactly; a positive value is cut to 2147483647 below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

void CQVAddGuideDialog::OnOK(wxCommandEvent&) {
  orientation_ = horizontal_->GetValue() ? 0 : 1;
  position_ = ParsePosition(position_edit_->GetValue());
  GetAppProfile().WriteProfileInt("Settings", "AddGuideOrientation", orientation_);
  EndModal(wxID_OK);
}
