#pragma once

// What a tab frame restores of its web tool pane from the profile, decided
// from the texts as read:
//
// - the layout: the pane's own info text and the docking manager's
//   perspective text, applied only when both are whole and well formed
//   (every field known, numbers where numbers belong, within their ranges,
//   the pane named in both); a state that is missing, cut or garbage leaves
//   the default docking;
// - the depth its dock takes when shown (its height at the top or bottom,
//   its width at a side), only with the layout it belongs to: the depth
//   entry the program writes; a profile from before that entry has only
//   the perspective's size of the pane's dock (the pane's best size there
//   was never the user's), which counts when the pane was docked; none (-1)
//   otherwise;
// - the tool tab shown last, 0 to kToolTabs - 1; none (-1) for anything
//   else.
//
//   const WebToolDockingState state = WebToolDockingState::Read(
//       profile(kPaneEntry), profile(kDockingEntry), profile(kDepthEntry), profile(kTabEntry), "WebTool");
//   if (state.layoutWellFormed) { manager.LoadPaneInfo(...); manager.LoadPerspective(...); }
//   if (state.depth > 0) manager.SetPaneDepth(pane, state.depth);
//
// Any thread; no window is needed.

#include <wx/string.h>

struct WebToolDockingState {
  // The web tool's tools: HTML, CSS, Validator, Console.
  static constexpr int kToolTabs = 4;

  bool layoutWellFormed = false;
  int depth = -1;
  int tab = -1;

  static WebToolDockingState Read(const wxString& paneInfo, const wxString& perspective,
                                  const wxString& depth, const wxString& tab, const wxString& paneName);

  // Whether a pane info text and a perspective text are whole and well
  // formed, with the pane of that name in both.
  static bool IsLayoutWellFormed(const wxString& paneInfo, const wxString& perspective,
                                 const wxString& paneName);
};
