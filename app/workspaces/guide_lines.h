#pragma once

// Where a view shows its workspace's guides: one line per guide that lies in
// the view's client area, at the workspace's zoom and the view's scroll
// position. The arithmetic of every road that draws guides over a page
// (CQVView::DrawGuides on a DC, CQVGuideOverlays over an engine's window)
// lives here.
//
//   std::vector<CQVGuideLine> lines =
//       CalculateGuideLines(GetContextData(key)->guides, zoom, view->GetScrollOrigin(), client);
//   for (const CQVGuideLine& line : lines) draw(line);
//   overlays.Update(GetGuideOverlayLines(*view), view->GetViewClientSize());
//
// A vertical line stands for a guide of the x list at client x
// trunc((position - trunc(scroll x / zoom)) * zoom); a horizontal one for a
// guide of the y list likewise on y. A zoom of 0 or below counts as 1. A
// line before the visible area (below 0) or past its end (at or beyond the
// client width or height) is left out, and with it its label. The selected
// guide of each list carries its page position as "%d".
//
// Threads: the user-interface thread (the workspace records are not locked).

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

#include "app/workspaces/guides_container.h"

class IQVView;

// The selected guide's label: "Arial" (the desktop's sans face) at 7.5
// points, this far beside its line and from the client area's edge, at
// (offset + gap, gap) for a vertical line and (gap, offset + gap) for a
// horizontal one.
constexpr int kGuideLabelPointTenths = 75;
constexpr const char* kGuideLabelFace = "Arial";
constexpr int kGuideLabelGap = 5;
struct CQVWorkspaceKey;

struct CQVGuideLine {
  // A vertical line (a guide of the x list) at client x = offset, or a
  // horizontal one (the y list) at client y = offset.
  bool vertical = true;
  int offset = 0;
  QVColorRef color = kGuideColorRest;
  // The list's selected guide, which shows its label.
  bool selected = false;
  // The guide's page position as "%d"; empty unless selected.
  wxString label;

  bool operator==(const CQVGuideLine& other) const {
    return vertical == other.vertical && offset == other.offset && color == other.color &&
           selected == other.selected && label == other.label;
  }
  bool operator!=(const CQVGuideLine& other) const { return !(*this == other); }
};

// The lines of the guides in a client area of clientSize whose drawing
// origin (the negated scroll position) is scrollOrigin: vertical lines
// first, in list order, then horizontal ones.
std::vector<CQVGuideLine> CalculateGuideLines(const CQVGuidesContainer& guides, float zoom,
                                              const wxPoint& scrollOrigin, const wxSize& clientSize);

// The lines a page view of the workspace shows over its page: those of
// CalculateGuideLines with the workspace's guides and zoom while the
// workspace's rulers and guides are shown; none otherwise, and none for a
// key without a workspace record.
std::vector<CQVGuideLine> GetGuideOverlayLines(const CQVWorkspaceKey& key, const wxPoint& scrollOrigin,
                                               const wxSize& clientSize);
// The same for a view's own key, scroll origin and client size.
std::vector<CQVGuideLine> GetGuideOverlayLines(const IQVView& view);
