#pragma once

// The load progress bar of a status bar: a gauge with a shown flag. While the
// flag is cleared the bar draws nothing but keeps its place, size, range and
// position; setting it shows the bar at its current position. Hidden after
// construction: its owner shows it while pages load.
//
// User-interface thread only.

#include <wx/gauge.h>

class CExMFCRibbonProgressBar : public wxGauge {
 public:
  // elementId: the element's id in the status bar (kept here; wx window
  // ids stop below 32767).
  CExMFCRibbonProgressBar(wxWindow* parent, int elementId, int width, int height, int range = 100);

  int GetElementId() const { return elementId_; }

  bool GetShown() const { return shown_; }
  void SetShown(bool shown);

 private:
  int elementId_;
  bool shown_ = false;
};
