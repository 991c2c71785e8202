/*
 * Keeps a list of texts with their rectangles and, as the pointer moves, gives the window under it
 * the matching text as its own tip or takes the tip away. AddTool hooks a window's mouse events,
 * OnMotion looks the text up with TextAt, and the destructor unhooks the windows that still exist.
 */
#include "app/controls/ex_tool_tip_ctrl.h"

#include "app/controls/control_ids.h"

CExToolTipCtrl::CExToolTipCtrl() = default;

CExToolTipCtrl::~CExToolTipCtrl() {
  for (const Tool& tool : tools_) {
    if (!tool.window) continue;
    tool.window->Unbind(wxEVT_ENTER_WINDOW, &CExToolTipCtrl::OnMotion, this);
    tool.window->Unbind(wxEVT_MOTION, &CExToolTipCtrl::OnMotion, this);
    tool.window->Unbind(wxEVT_LEAVE_WINDOW, &CExToolTipCtrl::OnLeave, this);
  }
}

void CExToolTipCtrl::AddTool(wxWindow* window, int id, const wxRect& rect, const wxString& text) {
  bool known = false;
  // A window is bound just once, however many tools it has; otherwise one move would run OnMotion
  // several times.
  for (const Tool& tool : tools_) known = known || (window != nullptr && tool.window.get() == window);
  tools_.push_back(Tool{window, id, rect, text});
  if (window == nullptr || known) return;
  window->Bind(wxEVT_ENTER_WINDOW, &CExToolTipCtrl::OnMotion, this);
  window->Bind(wxEVT_MOTION, &CExToolTipCtrl::OnMotion, this);
  window->Bind(wxEVT_LEAVE_WINDOW, &CExToolTipCtrl::OnLeave, this);
}

wxString CExToolTipCtrl::TextAt(wxWindow* window, const wxPoint& point) const {
  // Where rectangles overlap, the tool added first wins.
  for (const Tool& tool : tools_) {
    if (!tool.window || tool.window.get() != window) continue;
    // The whole-window area is read at each lookup, so it follows a resize.
    const wxRect area = tool.rect.IsEmpty() ? wxRect(window->GetClientSize()) : tool.rect;
    if (area.Contains(point)) return tool.text;
  }
  return wxString();
}

void CExToolTipCtrl::OnMotion(wxMouseEvent& event) {
  event.Skip();
  auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
  if (window == nullptr) return;
  const wxString text = TextAt(window, event.GetPosition());
  // Only a change touches the window's tip, so a tip that shows stays.
  if (text != window->GetToolTipText()) {
    if (text.empty()) {
      window->UnsetToolTip();
    } else {
      window->SetToolTip(text);
    }
  }
}

void CExToolTipCtrl::OnLeave(wxMouseEvent& event) {
  event.Skip();
  if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow)) window->UnsetToolTip();
}

void AddCloseToolTip(wxWindow* window, const wxRect* rect, CExToolTipCtrl* tips) {
  if (tips == nullptr) return;
  tips->AddTool(window, IDCLOSE, rect != nullptr ? *rect : wxRect(), "Close");
}
