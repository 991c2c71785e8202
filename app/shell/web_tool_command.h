#pragma once

// What the WebTool command (F12, the ribbon's WebTool button) does to the
// current tab's web tool pane as it stands. It toggles the tools on the
// screen: an open pane closes; a folded one, which counts as shown but
// shows only its strip, opens from its strip; a hidden one is turned on
// and shows open, whether or not it was folded when it was hidden.
//
//   switch (WebToolCommandFor(pane->IsPaneShown(), pane->IsFolded())) { ... }
//
// No windows: the main frame acts on the answer (main_frame_commands.cpp).

enum class WebToolCommand {
  kClose,   // hidden as its close button hides it, not to come back
  kUnfold,  // opened from its strip, the tools brought up to the page
  kTurnOn,  // shown open, the tools brought up to the page
};

// shown: the pane counts as shown (open or folded); folded: it is folded.
WebToolCommand WebToolCommandFor(bool shown, bool folded);
