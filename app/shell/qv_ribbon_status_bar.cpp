/*
 * Keeps a validation pane and a progress bar aligned with the second and third fields of a
 * three-field status bar. BuildElements has to run first; until then the layout and the state
 * update return without doing anything. Afterwards each size event and each new validation state
 * lead to LayoutElements, which derives the field widths from the pane's best size and then places
 * both windows.
 */
#include "app/shell/qv_ribbon_status_bar.h"

#include <wx/settings.h>

#include "app/controls/resource_images.h"
#include "app/shell/shell_ids.h"
#include "app/utl/string_table.h"

namespace {

constexpr unsigned int IDS_VALIDATOR = 624;
constexpr unsigned int IDS_LOADING_BAR = 625;
constexpr unsigned int IDS_ERRORS = 626;
constexpr unsigned int IDS_WARNINGS = 627;

constexpr int kProgressWidth = 150;
constexpr int kProgressHeight = 22;
// Room around each right-hand element inside its field.
constexpr int kFieldPadding = 4;

}  // namespace

CQVRibbonStatusBar::CQVRibbonStatusBar(wxWindow* parent, wxWindowID id)
    : wxStatusBar(parent, id, wxSTB_DEFAULT_STYLE) {
  Bind(wxEVT_SIZE, &CQVRibbonStatusBar::OnSize, this);
}

void CQVRibbonStatusBar::BuildElements() {
  if (validationPane_ != nullptr) return;
  // The pictures at the small-icon size less one pixel each way.
  int iconSize = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X, this);
  // The metric is -1 where the platform has none; 16 keeps the image size positive.
  if (iconSize <= 0) iconSize = 16;
  const wxSize imageSize(iconSize - 1, iconSize - 1);
  std::vector<wxBitmap> images;
  // The order fixes the image indexes ShowValidationState uses: 0 not validated, 1 valid, 2
  // invalid.
  for (unsigned int id : {IDI_NOT_VALIDATED, IDI_VALID, IDI_INVALID})
    images.push_back(LoadResourceBitmap(id, imageSize));

  validationPane_ = new CExMFCRibbonStatusBarPane(this, ID_VALIDATE_PAGE);
  validationPane_->SetName(utl::LoadString(IDS_VALIDATOR));
  validationPane_->SetImages(std::move(images));
  validationPane_->SetImageIndex(0);
  validationPane_->SetShown(true);

  progressBar_ = new CExMFCRibbonProgressBar(this, ID_LOAD_PROGRESS, kProgressWidth, kProgressHeight, 100);
  progressBar_->SetName(utl::LoadString(IDS_LOADING_BAR));

  // Two lines of text, and the progress bar, fit the bar's height.
  const int textHeight = 2 * GetCharHeight() + 2;
  // With a character height of 16 the text needs 34 pixels, more than the progress bar's 22, so
  // the minimum height is 34 + 8 = 42.
  SetMinHeight(std::max(textHeight, kProgressHeight) + 2 * kFieldPadding);
  LayoutElements();
}

wxString CQVRibbonStatusBar::ValidationText(int running, int errorCount, int warningCount) {
  if (running != 0) return "Not validated";
  return wxString::Format("%d %s\n%d %s", errorCount, utl::LoadString(IDS_ERRORS), warningCount,
                          utl::LoadString(IDS_WARNINGS));
}

void CQVRibbonStatusBar::ShowValidationState(int running, int valid, int errorCount, int warningCount) {
  if (validationPane_ == nullptr) return;
  validationPane_->SetText(ValidationText(running, errorCount, warningCount));
  validationPane_->SetImageIndex(running != 0 ? 0 : (valid != 0 ? 1 : 2));
  // The new text can change the pane's best width, so the fields are measured again.
  LayoutElements();
  // Painted at the main loop's next idle time: a navigation shows its
  // state after the engines were asked for the page, not before.
  validationPane_->Refresh();
  Refresh(true);
}

void CQVRibbonStatusBar::OnSize(wxSizeEvent& event) {
  event.Skip();
  LayoutElements();
}

void CQVRibbonStatusBar::LayoutElements() {
  if (validationPane_ == nullptr) return;
  const int paneWidth = validationPane_->GetBestSize().GetWidth() + 2 * kFieldPadding;
  // The first field is variable (-1) and takes what the others leave; a best width of 100 gives
  // fields of 108 and 158 pixels.
  const int widths[] = {-1, paneWidth, kProgressWidth + 2 * kFieldPadding};
  if (GetFieldsCount() != 3) {
    SetFieldsCount(3, widths);
  } else if (GetStatusWidth(1) != widths[1]) {
    SetStatusWidths(3, widths);
  }
  wxRect field;
  if (GetFieldRect(1, field)) validationPane_->SetSize(field);
  if (GetFieldRect(2, field)) {
    // The progress bar keeps its fixed size and is centred: in a field 158 pixels wide it starts 4
    // pixels in.
    progressBar_->SetSize(field.x + (field.width - kProgressWidth) / 2,
                          field.y + (field.height - kProgressHeight) / 2, kProgressWidth, kProgressHeight);
  }
}
