#pragma once

// The frame side of the program's views: mixed into a window that holds
// views (the main frame, the frames inside workspaces and tools). The frame
// keeps its active view and tells the old and the new view when it changes,
// offers the commands it gets to the active view before its own handlers, and lays out its main
// pane (the child with the id AFX_IDW_PANE_FIRST) over its client area.
//
//   class CMyFrame : public wxFrame, public CFrameWnd {
//    public:
//     CMyFrame() : wxFrame(nullptr, wxID_ANY, "t"), CFrameWnd(this) {}
//   };
//   frame->SetActiveView(view);          // view->OnActivateView(true, view, old)
//
// User-interface thread only.

#include <wx/weakref.h>

#include "app/controls/view.h"

class wxCommandEvent;
class wxEvtHandler;
class wxSizeEvent;

class CFrameWnd {
 public:
  // self: the window this object is mixed into; it must outlive nothing
  // here (the frame object is part of it).
  explicit CFrameWnd(wxWindow* self);
  virtual ~CFrameWnd();

  CFrameWnd(const CFrameWnd&) = delete;
  CFrameWnd& operator=(const CFrameWnd&) = delete;

  wxWindow* GetFrameWindow() const { return self_; }

  // The active view; null when none, or when it was destroyed.
  CView* GetActiveView() const { return activeView_.get(); }

  // Makes view (or null) the active view. Nothing when it already is.
  // With notify the old view hears OnActivateView(false, view, old) and the
  // new one OnActivateView(true, view, old).
  void SetActiveView(CView* view, bool notify = true);

  // Lays the frame out again: its sizer when it has one, else the main pane
  // (AFX_IDW_PANE_FIRST) over the whole client area.
  virtual void RecalcLayout(bool notify = true);

 private:
  class CommandRouter;
  bool RouteCommand(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);

  wxWindow* self_;
  // Pushed onto the window's handlers, so the active view sees a command
  // before any handler of the frame does.
  CommandRouter* router_;
  wxWeakRef<CView> activeView_;
  // True while a command is being routed to the active view, so that a
  // command the view passes upwards does not come back to it.
  bool routing_ = false;
};
