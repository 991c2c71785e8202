#pragma once

// A view whose whole area is one tab control (CExMFCTabCtrl), each tab
// holding one child view. It keeps the frame's active view in step with the
// active tab and turns every way of closing a tab (its close button, a double
// click or a middle-button press on it, the tab menu's "Close") into one call
// of CloseTab, which does nothing here: closing is the derived views' rule.
// Child views die with the tabbed view or by a derived view's CloseTab.
//
//   class CMyTabs : public CTabbedView {
//     wxDECLARE_DYNAMIC_CLASS(CMyTabs);
//    public:
//     CMyTabs() { m_bTabContextMenu = TRUE; }
//     void CloseTab(int tab) override { GetTabControl()->DeletePage(tab); }
//   };
//   int tab = tabs->AddView(wxCLASSINFO(CPageView), "Page");   // -1: not created
//
// User-interface thread only.

#include <wx/aui/auibook.h>

#include "app/controls/ex_tab_ctrl.h"
#include "app/controls/view.h"

class CTabbedView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CTabbedView);

 public:
  CTabbedView();

  // The view's window, then its tab control (id 1); false when either
  // cannot be created. Derived views call this first.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Creates a view of the class in a new last tab with the label; its index,
  // or -1 when the view's window could not be created (no tab is added).
  // Throws std::invalid_argument when the class is not a view.
  int AddView(const wxClassInfo* viewClass, const wxString& label);

  // Activates the tab after the active one, the first after the last;
  // nothing without tabs.
  void ActivateNextTab();

  CExMFCTabCtrl* GetTabControl() const { return tabs_; }

  // The view of a tab; null when the tab holds none or does not exist.
  CView* GetTabView(int tab) const;

  // Added operations, empty unless said otherwise.
  virtual void OnActiveTabChanged(int tab);   // after tab (or -1) became active
  virtual void OnActiveTabChanging(int tab);  // before; the old tab is still active
  virtual void CloseTab(int tab);             // the user asked to close the tab
  // The user released the right button over a tab (while m_bTabContextMenu
  // is set); point in screen coordinates. Shows the tab menu: "Close".
  virtual void OnTabContextMenu(const wxPoint* point, int tab);
  virtual void OnActiveViewChanged(CView* view);  // the frame's active view changed

  // Runs what a change of the active tab to tab (or -1) does: the frame's
  // active view follows it, then OnActiveViewChanged and OnActiveTabChanged.
  void ActiveTabChanged(int tab);

 protected:
  // When set (by derived constructors), a right-button release over a tab
  // opens the tab menu.
  bool m_bTabContextMenu = false;

 private:
  void OnSize(wxSizeEvent& event);
  void OnPageChanged(wxAuiNotebookEvent& event);
  void OnPageChanging(wxAuiNotebookEvent& event);
  void OnNotify(class ControlNotifyEvent& event);
  void OnChildFocus(wxChildFocusEvent& event);
  void OnStripMouse(wxAuiTabCtrl* strip, wxMouseEvent& event);
  void MouseActivate();

  CExMFCTabCtrl* tabs_ = nullptr;
};
