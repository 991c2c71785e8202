#pragma once

// The main window's ribbon. A right click on the ribbon (its tab row, its
// pages and panels; not inside text fields) shows the shell's short menu:
// "Show Below the Ribbon" while the quick-access row stands above the
// ribbon, else "Show Above the Ribbon" (-107, moves the row); a separator;
// "Minimize the Ribbon" (-108, checked while minimised, toggles).
//
// The quick-access row is a window of the main frame's (a row of commands),
// standing next to the ribbon in the same sizer; the ribbon moves it above
// or below itself and lays its parent out again.
//
//   auto* ribbon = new CQVRibbonBar(frame, wxID_ANY);
//   sizer->Add(quickAccess, 0, wxEXPAND);
//   sizer->Add(ribbon, 0, wxEXPAND);
//   ribbon->SetQuickAccessBar(quickAccess);
//
// Commands other than the two above go on to the frame. User-interface
// thread only.

#include <wx/menu.h>
#include <wx/ribbon/bar.h>

#include <wx/weakref.h>

class CQVRibbonBar : public wxRibbonBar {
 public:
  CQVRibbonBar(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxRIBBON_BAR_DEFAULT_STYLE);

  // The quick-access row (null: none); it is taken as standing above.
  void SetQuickAccessBar(wxWindow* row);
  wxWindow* GetQuickAccessBar() const { return quickAccess_.get(); }

  bool IsQuickAccessToolbarOnTop() const { return quickAccessOnTop_; }
  // Places the row above (true) or below the ribbon and lays the parent out.
  void SetQuickAccessToolbarOnTop(bool onTop);

  // The tab of the page at index in the ribbon's client area; empty when
  // the tab row does not show it.
  wxRect GetPageTabRect(size_t index) const;

  // Whether the panels are hidden (the ribbon shows its tabs only, or shows
  // a page for the moment).
  bool IsMinimized() const;
  // Minimised to pinned and back; the parent is laid out again.
  void ToggleMinimize();

  // Builds the menu the right click shows (its entries follow the current
  // state).
  void BuildContextMenu(wxMenu& menu) const;
  // Shows the menu at a point in screen coordinates; returns once it closed.
  virtual void OnShowRibbonContextMenu(const wxPoint& screen);

 private:
  void OnRightUp(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnCommand(wxCommandEvent& event);

  wxWeakRef<wxWindow> quickAccess_;
  bool quickAccessOnTop_ = true;
};
