#pragma once

// A frame that lives inside another window (never a top-level window) and
// shows one view of a class its derived frame names; the base of the tool
// frames and of the workspace frames (CQVFrame). The frame is a panel with a
// vertical sizer: bars that derived frames add go above or below, and the
// main pane (the child with the id AFX_IDW_PANE_FIRST) takes the rest.
//
//   class CToolFrame : public CChildFrameWnd {
//     wxDECLARE_DYNAMIC_CLASS(CToolFrame);
//    public:
//     CToolFrame() { m_pViewClass = wxCLASSINFO(CToolView); }    // made in Create
//   };
//   frame->Create(parent, wxID_ANY);
//   frame->CreateChildView(wxCLASSINFO(COtherView), true);        // false: a view exists
//
// When SwitchView (gui_helpers.h) hands the pane id to another child view,
// the frame's layout puts that view in the main pane's place.
//
// User-interface thread only.

#include <wx/panel.h>
#include <wx/weakref.h>

#include "app/controls/frame_wnd.h"

class wxBoxSizer;

class CChildFrameWnd : public wxPanel, public CFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CChildFrameWnd);

 public:
  CChildFrameWnd();

  // Creates the window as a borderless child panel, whatever style is
  // asked, then OnCreateClient. False when the window cannot be made.
  virtual bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0,
                      const wxString& name = wxASCII_STR(wxPanelNameStr));

  // Creates the frame's view of the class, in the main pane, and makes it
  // the active view (told), when no view exists yet and the class is not
  // null; with recalcLayout the frame then lays itself out. True when this
  // call made the view; false when none was made (also when one existed
  // already, which stays). Throws std::invalid_argument for a class that is
  // not a view.
  bool CreateChildView(const wxClassInfo* viewClass, bool recalcLayout);

  // The view CreateChildView made; null before, or once it is destroyed.
  CView* GetChildView() const { return m_pView.get(); }

  // Lays the frame out again (Layout).
  void RecalcLayout(bool notify = true) override;
  // Puts the frame's windows in their places in the sizer (PlaceWindows),
  // then lays the sizer out.
  bool Layout() override;

  // A new, not yet created frame of the class. Throws std::invalid_argument
  // when the class is missing, cannot be created dynamically or is not a
  // CChildFrameWnd.
  static CChildFrameWnd* CreateByClass(const wxClassInfo* frameClass);

 protected:
  // Runs once the window exists: creates the view of m_pViewClass when it
  // is set and no view exists (without laying out). Never fails creation.
  virtual bool OnCreateClient();

  // Before every layout: the child that holds the main pane id takes the
  // main pane's place in the sizer. Derived frames put their bars in too.
  virtual void PlaceWindows();

  // The class of the frame's view, set by derived frames before Create.
  const wxClassInfo* m_pViewClass = nullptr;
  // The frame's sizer: bars and the main pane, top to bottom.
  wxBoxSizer* GetFrameSizer() const { return sizer_; }

 private:
  wxWeakRef<CView> m_pView;
  wxBoxSizer* sizer_ = nullptr;
  // The window in the main pane's place in the sizer.
  wxWeakRef<wxWindow> pane_;
};
