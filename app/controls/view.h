#pragma once

// The base of the program's views: a window that lives inside a frame (a
// window that mixes in CFrameWnd), learns when it becomes or stops being the
// frame's active view, and gets its initial update once its frame is ready.
// Views are created by run-time class:
//
//   class CMyView : public CView {
//     wxDECLARE_DYNAMIC_CLASS(CMyView);
//    public:
//     bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
//                 const wxString& name) override {
//       if (!CView::Create(parent, id, pos, size, style, name)) return false;
//       ...                                   // the view's own children
//       return true;
//     }
//   };
//   wxIMPLEMENT_DYNAMIC_CLASS(CMyView, CView);
//
//   CView* view = CView::CreateByClass(wxCLASSINFO(CMyView));   // not yet a window
//
// A view holds no document: the program's views keep their data themselves.
// User-interface thread only.

#include <wx/window.h>

class CFrameWnd;

class CView : public wxWindow {
  wxDECLARE_DYNAMIC_CLASS(CView);

 public:
  CView();

  // Creates the window; false when it cannot be created. Derived views add
  // their own creation steps after this one (and fail the same way).
  virtual bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0,
                      const wxString& name = wxASCII_STR(wxPanelNameStr));

  // Called once a view is shown in its frame for the first time, and by
  // SwitchView whenever it becomes the shown view. Empty by default.
  virtual void OnInitialUpdate() {}

  // Told by the frame: activate is true for the view that became active,
  // false for the one that stopped being it; the other two name both views
  // (either may be null). Empty by default.
  virtual void OnActivateView(bool activate, CView* activated, CView* deactivated);

  // The nearest enclosing window that is a frame (CFrameWnd); null without.
  CFrameWnd* GetParentFrame() const;

  // A new, not yet created object of the class. Throws
  // std::invalid_argument when the class is missing, cannot be created
  // dynamically or is not a view.
  static CView* CreateByClass(const wxClassInfo* viewClass);
};
