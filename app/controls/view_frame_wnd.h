#pragma once

// A view that hosts a whole frame: when the view is created it creates one
// frame of the class its derived view names (a CChildFrameWnd) and keeps
// the frame over its whole client area. The workspace container and the
// tool tabs are built this way, so a frame with bars and views of its own
// can sit wherever a view can.
//
//   class CToolTab : public CViewFrameWnd {
//     wxDECLARE_DYNAMIC_CLASS(CToolTab);
//    public:
//     CToolTab() { m_pFrameClass = wxCLASSINFO(CToolFrame); }
//   };
//
// The frame dies with the view (it is the view's child window).
//
// User-interface thread only.

#include <wx/weakref.h>

#include "app/controls/child_frame_wnd.h"
#include "app/controls/view.h"

class wxSizeEvent;

class CViewFrameWnd : public CView {
  wxDECLARE_DYNAMIC_CLASS(CViewFrameWnd);

 public:
  CViewFrameWnd();

  // The view's window (a borderless child, whatever style is asked), then
  // the frame of m_pFrameClass over it. The view stands also when the frame
  // cannot be made (no class, or its window failed): it then holds none.
  // Throws std::invalid_argument when the class is not a CChildFrameWnd.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The hosted frame; null until the view is created, or without one.
  CChildFrameWnd* GetFrame() const { return m_pFrame.get(); }

 protected:
  // The class of the hosted frame, set by derived views before Create.
  const wxClassInfo* m_pFrameClass = nullptr;

 private:
  void OnSize(wxSizeEvent& event);

  wxWeakRef<CChildFrameWnd> m_pFrame;
};
