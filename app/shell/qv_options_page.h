#pragma once

// What every page of the Options dialog shares: a child panel of the dialog,
// made (its window created and its controls filled from the settings) the
// first time the dialog shows it; a change made by the user enables the
// dialog's Apply button, but only once the page finished filling itself, so
// its own filling never does. The dialog reads each page's controls back on
// OK and Apply (qv_options_dialog.h).
//
// User-interface thread only.

#include <wx/panel.h>

// The Options dialog's buttons.
constexpr int IDC_OPTIONS_OK = 1;
constexpr int IDC_OPTIONS_CANCEL = 2;
constexpr int IDC_OPTIONS_APPLY = 1002;

class CQVOptionsPage : public wxPanel {
 public:
  // The object only; CreatePage makes its window.
  CQVOptionsPage() = default;

  // Creates the page's window as a hidden child of the dialog at the page
  // area's size with its controls, fills them and marks the page
  // initialised. False when the window cannot be created.
  bool CreatePage(wxWindow* dialog, const wxSize& size);
  bool IsCreated() const { return GetHandle() != nullptr; }

  // 1 once the page filled its controls.
  int initialised = 0;

 protected:
  // Builds and fills the controls (the page's dialog initialisation).
  virtual void InitPage() = 0;
  // Enables the dialog's Apply button when the page is initialised.
  void NotifyChanged();
};
