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
// - the depths the pane keeps at each side, also only with the layout:
//   the side entry's (SideDepthsText: "top=300;bottom=436", each side
//   that has one; a side whose field is no depth has none), and at the
//   pane's own side the depth above, which a profile from before the side
//   entry has alone (and a program from before it reads alone);
// - the tool tab shown last, 0 to kToolTabs - 1; none (-1) for anything
//   else.
//
//   const WebToolDockingState state = WebToolDockingState::Read(
//       profile(kPaneEntry), profile(kDockingEntry), profile(kDepthEntry), profile(kSideDepthsEntry),
//       profile(kTabEntry), "WebTool");
//   if (state.layoutWellFormed) { manager.LoadPaneInfo(...); manager.LoadPerspective(...); }
//   manager.SetPaneSideDepths(pane, state.sideDepths);
//
// Any thread; no window is needed.

#include <wx/string.h>

#include "app/controls/pane_docking.h"

struct WebToolDockingState {
  // The web tool's tools: HTML, CSS, Validator, Console.
  static constexpr int kToolTabs = 4;

  bool layoutWellFormed = false;
  int depth = -1;
  PaneDocking::SideDepths sideDepths;
  int tab = -1;

  static WebToolDockingState Read(const wxString& paneInfo, const wxString& perspective,
                                  const wxString& depth, const wxString& sideDepths, const wxString& tab,
                                  const wxString& paneName);

  // The side entry's text of the depths kept: "side=depth" for each side
  // that has one, top, right, bottom, left, separated by ";".
  static wxString SideDepthsText(const PaneDocking::SideDepths& depths);

  // Whether a pane info text and a perspective text are whole and well
  // formed, with the pane of that name in both.
  static bool IsLayoutWellFormed(const wxString& paneInfo, const wxString& perspective,
                                 const wxString& paneName);
};
