#include "app/controls/ex_ribbon_progress_bar.h"

CExMFCRibbonProgressBar::CExMFCRibbonProgressBar(wxWindow* parent, int elementId, int width, int height,
                                                 int range)
    : wxGauge(parent, wxID_ANY, range, wxDefaultPosition, wxSize(width, height),
              wxGA_HORIZONTAL | wxGA_SMOOTH),
      elementId_(elementId) {
  SetMinSize(wxSize(width, height));
  Hide();
}

void CExMFCRibbonProgressBar::SetShown(bool shown) {
  shown_ = shown;
  // The status bar keeps the bar's field whether or not it shows.
  Show(shown);
}
