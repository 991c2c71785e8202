/*
 * Builds the workspace options from two sources and reports the answers through getters. The
 * import box and the default workspace come from settings_; the validator address, the local-pages
 * box and the size limit come from the profile, or keep their defaults when there is none. The
 * getters tidy what they read: a blank address becomes the default, the size is clamped, and
 * without a valid workspace choice the caller's own value is returned. chosen_ carries that last
 * distinction from InitPage and the radio handler to GetDefaultWorkspace. Nothing is saved here.
 */
#include "app/shell/qv_property_page_workspace.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include "app/shell/general_settings.h"
#include "app/shell/qv_profile.h"
#include "app/webtools/document_size_limit.h"
#include "app/webtools/page_validation.h"

namespace {

// The check box's text runs over several lines at the page's width.
void WrapLabel(wxCheckBox* box, int widthChars) {
  // Wrapping is set on the GTK label inside the check box's widget. If the widget is missing or
  // built differently, the box is left as it is.
  GtkWidget* widget = box->GetHandle();
  if (widget == nullptr || !GTK_IS_BIN(widget)) return;
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
  if (label == nullptr || !GTK_IS_LABEL(label)) return;
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), widthChars);
  // Drops the cached best size, which may have been measured for the text on a single line.
  box->InvalidateBestSize();
}

}  // namespace

void CQVPropertyPageWorkspace::InitPage() {
  sameUri_ = new wxCheckBox(this, IDC_WORKSPACE_SAME_URI,
                            "Automatically import the modified page when switching from the Website Design "
                            "Mode to the Website Viewing Mode.");
  WrapLabel(sameUri_, 60);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "Default workspace in new tab:"), 0,
           wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  // The index into both arrays is also the stored workspace number: 0 Design, 1 View, 2 Compare.
  const int ids[3] = {IDC_WORKSPACE_DESIGN, IDC_WORKSPACE_VIEW, IDC_WORKSPACE_COMPARE};
  const char* labels[3] = {"Design", "View", "Compare"};
  for (int i = 0; i < 3; ++i) {
    // Only the first button starts a group; the next two join it, which makes the three exclude
    // each other.
    modes_[i] =
        new wxRadioButton(this, ids[i], labels[i], wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    row->Add(modes_[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  }
  validatorAddress_ = new wxTextCtrl(this, IDC_WORKSPACE_VALIDATOR_ADDRESS);
  auto* addressRow = new wxBoxSizer(wxHORIZONTAL);
  addressRow->Add(new wxStaticText(this, wxID_ANY, "Markup validation service:"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  addressRow->Add(validatorAddress_, 1, wxALIGN_CENTER_VERTICAL);
  validateLocal_ = new wxCheckBox(this, IDC_WORKSPACE_VALIDATE_LOCAL,
                                  "Also validate pages of this computer and of private networks (files and "
                                  "intranet pages are then sent to the validation service).");
  WrapLabel(validateLocal_, 60);
  documentSize_ = new wxSpinCtrl(this, IDC_WORKSPACE_DOCUMENT_SIZE, wxString(), wxDefaultPosition,
                                 wxDefaultSize, wxSP_ARROW_KEYS, DocumentSizeLimit::kMinimumMiB,
                                 DocumentSizeLimit::kMaximumMiB, DocumentSizeLimit::kDefaultMiB);
  auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
  sizeRow->Add(new wxStaticText(this, wxID_ANY, wxString(kDocumentSizeLimitLabel) + ":"), 0,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  sizeRow->Add(documentSize_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  sizeRow->Add(new wxStaticText(this, wxID_ANY, "MiB"), 0, wxALIGN_CENTER_VERTICAL);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(sameUri_, 0, wxEXPAND | wxALL, 6);
  column->Add(row, 0, wxALL, 6);
  column->Add(addressRow, 0, wxEXPAND | wxALL, 6);
  column->Add(validateLocal_, 0, wxEXPAND | wxALL, 6);
  column->Add(sizeRow, 0, wxALL, 6);
  SetSizer(column);

  wxString address = kDefaultValidatorAddress;
  if (profile_ != nullptr) {
    address = profile_->GetProfileString(kValidatorSettingsSection, kValidatorAddressEntry, address);
    // A missing entry reads as 0, so local pages are sent to the service only once the user has
    // switched that on.
    validateLocal_->SetValue(
        profile_->GetProfileInt(kValidatorSettingsSection, kValidateLocalPagesEntry, 0) != 0);
    // The stored number is clamped first, so one outside the limits shows as the nearest allowed
    // size.
    documentSize_->SetValue(DocumentSizeLimit::Clamp(profile_->GetProfileInt(
        kValidatorSettingsSection, kDocumentSizeLimitEntry, DocumentSizeLimit::kDefaultMiB)));
  }
  // The default passed to GetProfileString covers a missing entry; this covers one that is present
  // but empty.
  validatorAddress_->ChangeValue(address.empty() ? wxString(kDefaultValidatorAddress) : address);
  // These handlers are bound after the controls are filled, so loading stored values does not
  // enable Apply.
  validatorAddress_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { NotifyChanged(); });
  validateLocal_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { NotifyChanged(); });
  documentSize_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { NotifyChanged(); });
  // Together with the spin event this catches typed digits as well as the arrows.
  documentSize_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { NotifyChanged(); });

  sameUri_->SetValue(settings_.SameUri != 0);
  // GTK keeps one button of a group checked: for a value outside 0 to 2
  // the first shows checked, but only a click makes the page's answer.
  for (int i = 0; i < 3; ++i)
    if (settings_.DefaultWorkspace == i) modes_[i]->SetValue(true);
  // A stored 1 checks View and counts as chosen; a stored 7 checks nothing in the loop and leaves
  // chosen_ false.
  chosen_ = settings_.DefaultWorkspace >= 0 && settings_.DefaultWorkspace <= 2;

  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
    chosen_ = true;
    NotifyChanged();
  });
}

std::int32_t CQVPropertyPageWorkspace::GetSameUri() const {
  return sameUri_->GetValue() ? 1 : 0;
}

wxString CQVPropertyPageWorkspace::GetValidatorAddress() const {
  wxString address = validatorAddress_->GetValue();
  // Trims the end, then the start, of a copy, so an address of nothing but spaces becomes the
  // default while the field keeps what was typed.
  address.Trim(true).Trim(false);
  return address.empty() ? wxString(kDefaultValidatorAddress) : address;
}

std::int32_t CQVPropertyPageWorkspace::GetValidateLocalPages() const {
  return validateLocal_->GetValue() ? 1 : 0;
}

std::int32_t CQVPropertyPageWorkspace::GetDocumentSizeLimit() const {
  // Clamped again on the way out, so the caller gets a size within the limits whatever the control
  // reports.
  return DocumentSizeLimit::Clamp(documentSize_->GetValue());
}

std::int32_t CQVPropertyPageWorkspace::GetDefaultWorkspace(std::int32_t current) const {
  // If current is 7 and no button was clicked, 7 comes back although the first button shows
  // checked; after a click on Compare the result is 2.
  if (!chosen_) return current;
  for (int i = 0; i < 3; ++i)
    if (modes_[i]->GetValue()) return i;
  return current;
}
