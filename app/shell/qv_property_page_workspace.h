#pragma once

// The Workspace page of the Options dialog: whether a switch from Design to
// View takes the page over ("SameUri", check box 1100), the workspace of
// new tabs ("Design", "View", "Compare"), and the page validation's
// service: its address (edit 1160, "ValidatorAddress"; the public service
// when the profile has none or the edit is left empty) and whether pages of
// this computer and private networks are validated too (check box 1161,
// "ValidateLocalPages"), both in the profile's "Settings\WebTool", and the
// largest page the web tools read (spin control 1162, in MiB,
// "DocumentSizeLimit" there too: document_size_limit.h). A click on a
// workspace, an edit of the address or the size or a click on the
// validation's check box enables Apply; the SameUri check box does not by
// itself, and its state is still applied on OK.
//
// User-interface thread only.

#include <cstdint>

#include "app/shell/qv_options_page.h"

class CQVProfile;
class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;
struct GeneralSettings;

constexpr int IDC_WORKSPACE_SAME_URI = 1100;
constexpr int IDC_WORKSPACE_DESIGN = 1150;
constexpr int IDC_WORKSPACE_VIEW = 1151;
constexpr int IDC_WORKSPACE_COMPARE = 1328;
constexpr int IDC_WORKSPACE_VALIDATOR_ADDRESS = 1160;
constexpr int IDC_WORKSPACE_VALIDATE_LOCAL = 1161;
constexpr int IDC_WORKSPACE_DOCUMENT_SIZE = 1162;

class CQVPropertyPageWorkspace : public CQVOptionsPage {
 public:
  // profile: where the validation's settings are read; null shows the
  // defaults.
  explicit CQVPropertyPageWorkspace(const GeneralSettings& settings, const CQVProfile* profile = nullptr)
      : settings_(settings), profile_(profile) {}

  // 1 when the check box is checked, else 0.
  std::int32_t GetSameUri() const;
  // 0 Design, 1 View, 2 Compare; current when none is checked (a stored
  // value outside 0 to 2 that no click replaced).
  std::int32_t GetDefaultWorkspace(std::int32_t current) const;

  // The edit's address without spaces at its ends; the public service's
  // when that is empty.
  wxString GetValidatorAddress() const;
  // 1 when the check box is checked, else 0.
  std::int32_t GetValidateLocalPages() const;
  // The largest page the web tools read, in MiB.
  std::int32_t GetDocumentSizeLimit() const;

  wxCheckBox* GetSameUriBox() const { return sameUri_; }
  wxTextCtrl* GetValidatorAddressEdit() const { return validatorAddress_; }
  wxCheckBox* GetValidateLocalBox() const { return validateLocal_; }
  wxSpinCtrl* GetDocumentSizeSpin() const { return documentSize_; }
  wxRadioButton* GetWorkspaceButton(int index) const { return modes_[index]; }

 protected:
  void InitPage() override;

 private:
  const GeneralSettings& settings_;
  const CQVProfile* profile_;
  wxCheckBox* sameUri_ = nullptr;
  wxTextCtrl* validatorAddress_ = nullptr;
  wxCheckBox* validateLocal_ = nullptr;
  wxSpinCtrl* documentSize_ = nullptr;
  wxRadioButton* modes_[3] = {nullptr, nullptr, nullptr};
  // A workspace is checked by the settings or a click.
  bool chosen_ = false;
};
