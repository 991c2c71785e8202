/*
 * Turns window positions into frame coordinates and formats them, with escaped captions, as single
 * report lines.
 */
#include "app/controls/layout_report.h"

#include <wx/window.h>

namespace layout_report {

wxPoint InFrame(const wxWindow* window, wxPoint point, const wxWindow* frame) {
  const wxWindow* w = window;
  for (; w != nullptr && w != frame && !w->IsTopLevel(); w = w->GetParent()) {
    point += w->GetPosition();
    // Positions are kept relative to the parent's client origin, so that offset is added at every
    // step.
    if (w->GetParent() != nullptr) point += w->GetParent()->GetClientAreaOrigin();
  }
  // The walk stopped at another top-level window, so point is now in that window's client
  // coordinates.
  if (w != nullptr && w != frame) point = frame->ScreenToClient(w->ClientToScreen(point));
  return point;
}

void AddLine(wxString& text, const char* kind, int id, const wxPoint& at, const wxSize& size,
             const wxString& caption) {
  if (size.GetWidth() <= 0 || size.GetHeight() <= 0) return;
  text << kind << ' ' << id << ' ' << at.x << ' ' << at.y << ' ' << size.GetWidth() << ' ' << size.GetHeight()
       << ' ' << caption << '\n';
}

wxString OneLine(const wxString& text) {
  wxString line;
  for (const wxUniChar c : text) {
    if (c == '\\')
      line << "\\\\";
    else if (c == '\n')
      line << "\\n";
    else
      line << c;
  }
  return line;
}

}  // namespace layout_report
