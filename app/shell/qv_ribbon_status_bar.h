#pragma once

// The main window's status bar: the frame's text on the left, then, on the
// right, the validation pane (the result of validating the current page; a
// click runs the validate-page command 32813) and the load progress bar
// (id 32954, 150 x 22, range 0 to 100, hidden until its owner shows it).
//
//   auto* status = new CQVRibbonStatusBar(frame);
//   frame->SetStatusBar(status);
//   status->BuildElements();
//   status->ShowValidationState(0, 1, 0, 3);      // "0 error(s)" / "3 warning(s)", valid
//   status->GetProgressBar()->SetValue(40);
//   status->GetProgressBar()->SetShown(true);
//
// User-interface thread only.

#include <wx/statusbr.h>

#include "app/controls/ex_ribbon_progress_bar.h"
#include "app/controls/ex_ribbon_status_bar_pane.h"

class CQVRibbonStatusBar : public wxStatusBar {
 public:
  explicit CQVRibbonStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY);

  // Creates the validation pane and the progress bar; once, after the bar
  // was created.
  void BuildElements();

  // Shows a validation state: running not 0 shows "Not validated" with the
  // image of a page not validated; otherwise "<errors> error(s)" over
  // "<warnings> warning(s)" with the image of a valid page (valid not 0) or
  // of an invalid one. The bar repaints at once.
  void ShowValidationState(int running, int valid, int errorCount, int warningCount);

  CExMFCRibbonStatusBarPane* GetValidationPane() const { return validationPane_; }
  CExMFCRibbonProgressBar* GetProgressBar() const { return progressBar_; }

  // The pane's text for a state (what ShowValidationState shows).
  static wxString ValidationText(int running, int errorCount, int warningCount);

 private:
  void OnSize(wxSizeEvent& event);
  void LayoutElements();

  CExMFCRibbonStatusBarPane* validationPane_ = nullptr;
  CExMFCRibbonProgressBar* progressBar_ = nullptr;
};
