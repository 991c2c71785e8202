#pragma once

// Tool tips over rectangles of windows: while the pointer is inside a tool's
// rectangle, its window shows the tool's text as its tip; elsewhere in the
// window no tip of this control shows.
//
//   CExToolTipCtrl tips;
//   wxRect button(width - 16, 0, 16, 16);
//   AddCloseToolTip(titleBar, &button, &tips);     // "Close" over the button
//
// The control must outlive the windows it was given, or be destroyed first
// (it then lets go of them). User-interface thread only.

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <vector>

class CExToolTipCtrl : public wxEvtHandler {
 public:
  CExToolTipCtrl();
  ~CExToolTipCtrl() override;

  // Adds a tool: text over rect (client coordinates) of window; an empty
  // rectangle covers the whole window. A null window adds a tool that never
  // shows.
  void AddTool(wxWindow* window, int id, const wxRect& rect, const wxString& text);

  // The text of the tool at the point of the window; empty when none.
  wxString TextAt(wxWindow* window, const wxPoint& point) const;

  size_t GetToolCount() const { return tools_.size(); }

 private:
  struct Tool {
    wxWeakRef<wxWindow> window;
    int id;
    wxRect rect;
    wxString text;
  };
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);

  std::vector<Tool> tools_;
};

// Adds the tool IDCLOSE with the text "Close" over rect of window (the whole
// window when rect is null).
void AddCloseToolTip(wxWindow* window, const wxRect* rect, CExToolTipCtrl* tips);
