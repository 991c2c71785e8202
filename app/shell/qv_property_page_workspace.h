#pragma once

// The Workspace page of the Options dialog: whether a switch from Design to
// View takes the page over ("SameUri", check box 1100) and the workspace of
// new tabs ("Design", "View", "Compare"). A click on a workspace enables
// Apply; the check box does not by itself, and its state is still applied
// on OK.
//
// User-interface thread only.

#include <cstdint>

#include "app/shell/qv_options_page.h"

class wxCheckBox;
class wxRadioButton;
struct GeneralSettings;

constexpr int IDC_WORKSPACE_SAME_URI = 1100;
constexpr int IDC_WORKSPACE_DESIGN = 1150;
constexpr int IDC_WORKSPACE_VIEW = 1151;
constexpr int IDC_WORKSPACE_COMPARE = 1328;

class CQVPropertyPageWorkspace : public CQVOptionsPage {
 public:
  explicit CQVPropertyPageWorkspace(const GeneralSettings& settings) : settings_(settings) {}

  // 1 when the check box is checked, else 0.
  std::int32_t GetSameUri() const;
  // 0 Design, 1 View, 2 Compare; current when none is checked (a stored
  // value outside 0 to 2 that no click replaced).
  std::int32_t GetDefaultWorkspace(std::int32_t current) const;

  wxCheckBox* GetSameUriBox() const { return sameUri_; }
  wxRadioButton* GetWorkspaceButton(int index) const { return modes_[index]; }

 protected:
  void InitPage() override;

 private:
  const GeneralSettings& settings_;
  wxCheckBox* sameUri_ = nullptr;
  wxRadioButton* modes_[3] = {nullptr, nullptr, nullptr};
  // A workspace is checked by the settings or a click.
  bool chosen_ = false;
};
