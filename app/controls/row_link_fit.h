#pragma once

// Where a tree row's link (a right-aligned text, such as a rule's style
// sheet and line) stands and what of it shows, so that it never covers the
// row's label: the label, with a suffix after it, keeps its room, and the
// link takes what is left at the row's right end. A link too long for that
// room gives way first: its middle is cut out and "…" stands in its place
// (the start of an address and its file name with the line stay), and with
// no room even for "…" it is not shown. A shortened link shows its whole
// text as the row's tool tip.
//
//   const RowLinkFit fit = FitRowLink(link, labelRight, row.GetRight() + 1, measure);
//   if (!fit.shown.empty()) draw(fit.shown, fit.x);
//
// Pure; any thread (measure is the caller's).

#include <wx/string.h>

#include <functional>

struct RowLinkFit {
  int x = 0;       // the shown text's left edge
  int width = 0;   // its width; 0 with nothing shown
  wxString shown;  // the link, or the link shortened, or empty
  bool shortened = false;
};

// The gap kept between the label's end and the link, and at the row's end.
constexpr int kRowLinkGap = 8;
constexpr int kRowLinkEndGap = 2;

// link: the whole link text; labelRight: where the label (and a suffix
// following it) ends; rowRight: the row's right edge (one past its last
// pixel); measure: a text's width in the link's font.
RowLinkFit FitRowLink(const wxString& link, int labelRight, int rowRight,
                      const std::function<int(const wxString&)>& measure);

// The link with its middle cut out: its first keep / 2 characters, "…",
// its last keep - keep / 2.
wxString ShortenMiddle(const wxString& text, std::size_t keep);
