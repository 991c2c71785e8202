/*
 * Fits a link into the room right of a label by measuring candidate strings, then works out the
 * left edge from the width that was found.
 */
#include "app/controls/row_link_fit.h"

#include <algorithm>

wxString ShortenMiddle(const wxString& text, std::size_t keep) {
  if (keep >= text.length()) return text;
  // An odd keep gives its extra character to the tail: 5 leaves 2 at the start and 3 at the end.
  const std::size_t head = keep / 2;
  return text.Left(head) + wxString(wxUniChar(0x2026)) + text.Right(keep - head);
}

RowLinkFit FitRowLink(const wxString& link, int labelRight, int rowRight,
                      const std::function<int(const wxString&)>& measure) {
  RowLinkFit fit;
  fit.x = rowRight;
  if (link.empty()) return fit;
  const int room = rowRight - kRowLinkEndGap - (labelRight + kRowLinkGap);
  const int whole = measure(link);
  if (whole <= room) {
    fit.shown = link;
    fit.width = whole;
  } else {
    fit.shortened = true;
    // The most characters kept whose shortened text fits; widths grow with
    // what is kept, so the search halves.
    std::size_t low = 0, high = link.length() - 1;
    bool any = false;
    while (low <= high) {
      const std::size_t keep = low + (high - low) / 2;
      const wxString candidate = ShortenMiddle(link, keep);
      const int width = measure(candidate);
      if (width <= room) {
        fit.shown = candidate;
        fit.width = width;
        any = true;
        low = keep + 1;
      } else {
        // keep is unsigned: at 0, keep - 1 would wrap to a huge high and the search would run on.
        if (keep == 0) break;
        high = keep - 1;
      }
    }
    // Not even the bare "…" fitted: x stays at rowRight and shortened stays true.
    if (!any) {
      fit.shown.clear();
      fit.width = 0;
      return fit;
    }
  }
  fit.x = rowRight - kRowLinkEndGap - fit.width;
  return fit;
}
